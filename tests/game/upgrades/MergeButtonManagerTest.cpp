/*
 * Checks that the merge button depends on the car's levels as well as on gold: without two equal
 * levels it shows its not-available marker and a press spends nothing, and with a pair a press
 * merges it.
 */
#include "game/upgrades/MergeButtonManager.h"
#include "engine/log/LogCapture.h"
#include "tests/game/upgrades/UpgradeFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using game::UpgradeButtonData;
using game::test::SoundRequests;
using game::test::UpgradeStage;

namespace {

TEST(MergeButtonManager, ShowsNotAvailableUntilTheCarHasAnEqualPairAndThenMergesIt) {
    UpgradeStage s;
    s.WaitUntilReady();
    game::MergeButtonManager& merge = *s.merge;
    int relayed = 0;
    merge.UpgradePerformedEvent.Subscribe([&relayed] { ++relayed; });
    // Gold is plentiful, so the missing pair alone keeps the button passive.
    s.SetGold(1000);
    s.SetCarLevels({1, 0});
    s.host.StepFrames(3);
    EXPECT_FALSE(merge.buttonIsAvailable());
    EXPECT_FALSE(merge.adsState());
    EXPECT_TRUE(merge.naHolder->activeSelf());
    EXPECT_FALSE(merge.costIconHolder->activeSelf());

    LogCapture log;
    UpgradeStage::Press(merge);
    EXPECT_EQ(s.gold->GetResource(), 1000);
    EXPECT_EQ(relayed, 0);
    EXPECT_EQ(SoundRequests(log, "InvalidUpgrade"), 1u);

    s.SetCarLevels({1, 0, 0});
    s.host.StepFrames(3);
    EXPECT_TRUE(merge.buttonIsAvailable());
    EXPECT_FALSE(merge.naHolder->activeSelf());
    EXPECT_TRUE(merge.costIconHolder->activeSelf());

    UpgradeStage::Press(merge);
    EXPECT_EQ(s.gold->GetResource(), 1000 - 30);
    EXPECT_EQ(relayed, 1);
    // The two zeros became one 1, which pairs with the 1 already there, so the button stays
    // available without another step.
    EXPECT_EQ(s.CarLevels(), (std::vector<int32_t>{1, 1})) << "the new pair is the next merge";
    EXPECT_EQ(merge.data(), (UpgradeButtonData{{}, 2, 2}));
    EXPECT_TRUE(merge.buttonIsAvailable());
    EXPECT_EQ(merge.costText->text(), "45");
}

} // namespace
