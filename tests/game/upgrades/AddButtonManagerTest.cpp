#include "game/upgrades/AddButtonManager.h"
#include "engine/log/LogCapture.h"
#include "tests/game/upgrades/UpgradeFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using game::UpgradeButtonData;
using game::test::SoundRequests;
using game::test::UpgradeStage;

namespace {

TEST(AddButtonManager, AFullCarShowsTheMaxMarkerAndRefusesEvenWithGoldWithoutAskingForTheOffer) {
    UpgradeStage s;
    s.WaitUntilReady();
    game::AddButtonManager& add = *s.add;
    int relayed = 0;
    add.UpgradePerformedEvent.Subscribe([&relayed] { ++relayed; });
    int pressed = 0;
    add.PressedEvent.Subscribe([&pressed] { ++pressed; });

    // Room but no gold: passive, and the rewarded offer is wanted.
    s.host.StepFrames(3);
    EXPECT_FALSE(add.buttonIsAvailable());
    EXPECT_TRUE(add.adsState());
    EXPECT_TRUE(add.costIconHolder->activeSelf());
    EXPECT_FALSE(add.maxHolder->activeSelf());

    const size_t parts = s.car->GetCarParts().size();
    s.car->maxCarParts = static_cast<int32_t>(parts);
    s.SetGold(1000);
    s.host.StepFrames(3); // the car's room is asked in every fixed step
    EXPECT_FALSE(add.buttonIsAvailable());
    EXPECT_FALSE(add.adsState()) << "no offer for an upgrade that cannot happen";
    EXPECT_TRUE(add.maxHolder->activeSelf());
    EXPECT_FALSE(add.costIconHolder->activeSelf());

    LogCapture log;
    UpgradeStage::Press(add);
    EXPECT_EQ(s.gold->GetResource(), 1000);
    EXPECT_EQ(s.car->GetCarParts().size(), parts);
    EXPECT_EQ(relayed, 0);
    EXPECT_EQ(pressed, 1) << "raised after every press";
    EXPECT_TRUE(add.passiveAnimationPlaying());
    EXPECT_EQ(SoundRequests(log, "InvalidUpgrade"), 1u);
    EXPECT_EQ(add.data(), (UpgradeButtonData{{}, 1, 1}));

    // Room again: the price is back and a press adds a part.
    s.car->maxCarParts = static_cast<int32_t>(parts) + 1;
    s.host.StepFrames(3);
    EXPECT_TRUE(add.buttonIsAvailable());
    EXPECT_TRUE(add.costIconHolder->activeSelf());
    EXPECT_FALSE(add.maxHolder->activeSelf());
    UpgradeStage::Press(add);
    EXPECT_EQ(s.gold->GetResource(), 1000 - 20);
    EXPECT_EQ(s.car->GetCarParts().size(), parts + 1);
    EXPECT_EQ(relayed, 1);
    EXPECT_EQ(pressed, 2);
    // That part filled the car: the state follows at once, not only at the next fixed step.
    EXPECT_FALSE(add.buttonIsAvailable());
    EXPECT_TRUE(add.maxHolder->activeSelf());
}

} // namespace
