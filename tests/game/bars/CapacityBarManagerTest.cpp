/*
 * Drives the capacity bar on a full rewarded stage, first by setting its numbers directly, then
 * through the car's pile, the capacity button and the mass buff. The tests read the bar's public
 * state right after a call where the change must be immediate, and step the host where it takes
 * game time.
 */
#include "game/bars/CapacityBarManager.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/car/CarController.h"
#include "game/collect/CollectableHandler.h"
#include "game/collect/StackController.h"
#include "game/upgrades/CapacityButtonManager.h"
#include "tests/game/rewarded/RewardedFixture.h"

#include <gtest/gtest.h>

using namespace game;
using game::test::RewardedStage;

namespace {

struct CapacityBarTest : ::testing::Test {
    RewardedStage s;
    // Must stay below `s`: members initialise in declaration order, and the stage has to exist
    // before the instance is dereferenced.
    CapacityBarManager& bar = *CapacityBarManager::instance;

    // Both halves must hold, so a false result alone does not prove that the numbers are visible.
    bool ShowsMax() const {
        return bar.maxCapacityTextRect->sceneObject().activeSelf() && !bar.textHolder->activeSelf();
    }
    bool ShowsUnlimited() const { return bar.maxHolder->activeSelf(); }
};

TEST_F(CapacityBarTest, FullPileShowsTheMaxLabelInsteadOfTheNumbers) {
    bar.SetTotalCapacityText(20);
    bar.SetCurrentCapacityText(19);
    EXPECT_FALSE(ShowsMax());
    EXPECT_EQ(bar.currentCapacityText->text(), "19");
    EXPECT_EQ(bar.totalCapacityText->text(), "20");
    // 19 of 20 is 0.95.
    EXPECT_FLOAT_EQ(bar.filledImage->fillAmount(), 0.95f);

    bar.SetCurrentCapacityText(20);
    EXPECT_TRUE(ShowsMax());
    bar.SetCurrentCapacityText(27); // over capacity, as during the capacity buff
    EXPECT_TRUE(ShowsMax());
    // 27 of 20 would be 1.35; the fill stops at 1.
    EXPECT_FLOAT_EQ(bar.filledImage->fillAmount(), 1);

    bar.SetTotalCapacityText(0);
    bar.SetCurrentCapacityText(0);
    EXPECT_FALSE(ShowsMax()) << "an empty pile of no capacity";
}

TEST_F(CapacityBarTest, FollowsThePileAndPulsesOnACapacityUpgrade) {
    const CollectableHandler* pile =
        CarController::instance->sceneObject().GetComponentInChildren<CollectableHandler>(true);
    ASSERT_NE(pile, nullptr);
    EXPECT_EQ(bar.maxCount, pile->stackController()->maxStackCount) << "read when the pile was restored";
    EXPECT_EQ(bar.currentCapacityText->text(), "0");

    s.Resource(ResourceType::Gold)->AddResource(1000);
    s.harness.host.StepFrames(2);
    CapacityButtonManager::instance->OnClickedButton();
    // No frame is stepped after the click, so the upgrade has to reach the bar within that call.
    EXPECT_EQ(bar.maxCount, pile->stackController()->maxStackCount);
    EXPECT_EQ(bar.totalCapacityText->text(), std::to_string(pile->stackController()->maxStackCount));
    s.harness.host.StepSeconds(0.1);
    EXPECT_GT(bar.barRect->transform().localScale().x, 1.02f);
    // By 0.5 s after the upgrade the pulse is over and the scale is back at 1.
    s.harness.host.StepSeconds(0.4);
    EXPECT_FLOAT_EQ(bar.barRect->transform().localScale().x, 1);
}

TEST_F(CapacityBarTest, CapacityBuffShowsTheUnlimitedSignUntilItEnds) {
    RewardedBuffButton* mass = s.manager->massBuffButton.Get();
    // Set before the grant, so that the 3.2 s stepped below outlast the buff.
    mass->buffDuration = 3;
    EXPECT_FALSE(ShowsUnlimited());
    mass->Show();
    mass->GrantBuff();
    EXPECT_TRUE(ShowsUnlimited());
    EXPECT_TRUE(bar.rewardedBuffActive);
    // The capacity button's own updates keep the sign while the buff runs.
    CapacityButtonManager::instance->UpdateVisualState();
    EXPECT_TRUE(ShowsUnlimited());

    s.harness.host.StepSeconds(3.2);
    EXPECT_FALSE(ShowsUnlimited());
    EXPECT_FALSE(bar.rewardedBuffActive);
}

} // namespace
