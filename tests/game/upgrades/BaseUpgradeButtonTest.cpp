/*
 * Drives the upgrade buttons on a test stage to check what they share: prices, availability, free
 * levels, press feedback and saving. Each test builds a stage and waits until it is ready before
 * it touches a button. The stage's gold decides whether a button can be paid for; a paid press
 * spends it, raises the levels and refreshes the texts. Two levels are kept apart, the shown one
 * and the cost one that sets the price, and `UpgradeButtonData{{}, 4, 3}` gives them in that
 * order.
 */
#include "game/upgrades/BaseUpgradeButton.h"
#include "engine/log/LogCapture.h"
#include "engine/math/Quaternion.h"
#include "engine/tween/Tween.h"
#include "tests/game/upgrades/UpgradeFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace engine;
using game::EconomyContent;
using game::UpgradeButtonData;
namespace UpgradeSprites = game::UpgradeSprites;
using game::test::SoundRequests;
using game::test::UpgradeStage;
using game::test::UpgradeStageOptions;

namespace {

/// Built-in content with the speed record at cost 10, multiplier 1.5 (prices 30, 45, 60...).
EconomyContent SpeedAtTenTimesOneAndAHalf() {
    EconomyContent content = game::test::TestEconomy();
    for (game::UpgradeEconomyDataSO& record : content.records) {
        if (record.name == "SpeedEconomy") {
            record.cost = 10;
            record.multiplier = 1.5f;
        }
    }
    return content;
}

// --- Prices and state ---

TEST(BaseUpgradeButton, PaidLevelsCostThirtyFortyFiveSixtyAtCostTenTimesOneAndAHalf) {
    // The prices fit cost times multiplier times (cost level + 1): 10 * 1.5 * 2 = 30 at level 1,
    // then 45 and 60, with 75 shown for the fourth.
    UpgradeStage s({.content = SpeedAtTenTimesOneAndAHalf()});
    s.WaitUntilReady();
    game::SpeedButtonManager& speed = *s.speed;
    s.SetGold(30 + 45 + 60);

    std::vector<int32_t> paid;
    for (int i = 0; i < 3; ++i) {
        const int32_t before = s.gold->GetResource();
        ASSERT_TRUE(speed.buttonIsAvailable());
        UpgradeStage::Press(speed);
        paid.push_back(before - s.gold->GetResource());
    }
    EXPECT_EQ(paid, (std::vector<int32_t>{30, 45, 60}));
    EXPECT_EQ(s.gold->GetResource(), 0);
    EXPECT_EQ(speed.data().costLevel, 4);
    EXPECT_EQ(speed.costText->text(), "75");
    EXPECT_FALSE(speed.buttonIsAvailable());
}

// The limit is inclusive: 30 gold pays a price of 30, while 29 changes sprite, text colour and
// offer together. No frame is stepped after `SetGold`, so the button must react to the change of
// gold itself.
TEST(BaseUpgradeButton, ExactlyThePriceIsAvailableAndOneLessIsPassiveAndWantsTheOffer) {
    UpgradeStage s({.content = SpeedAtTenTimesOneAndAHalf()});
    s.WaitUntilReady();
    game::SpeedButtonManager& speed = *s.speed;
    ASSERT_EQ(speed.CurrentPrice(), 30);

    s.SetGold(30);
    EXPECT_TRUE(speed.buttonIsAvailable());
    EXPECT_EQ(s.speed->sceneObject().GetComponent<Image>()->sprite, UpgradeSprites::ACTIVE);
    EXPECT_EQ(speed.costText->color(), Color::White());
    EXPECT_FALSE(speed.adsState());

    s.SetGold(29);
    EXPECT_FALSE(speed.buttonIsAvailable());
    EXPECT_EQ(s.speed->sceneObject().GetComponent<Image>()->sprite, UpgradeSprites::PASSIVE);
    EXPECT_EQ(speed.costText->color(), (Color{1, 0, 0, 1}));
    EXPECT_TRUE(speed.adsState());
}

TEST(BaseUpgradeButton, WithoutATutorialInTheSceneTheOfferIsWantedWheneverThePlayerCannotPay) {
    UpgradeStage s;
    s.WaitUntilReady();
    EXPECT_FALSE(s.capacity->buttonIsAvailable());
    EXPECT_TRUE(s.capacity->adsState());
}

// One rewarded level and three bonus levels take the shown level from 1 to 5, while the cost level
// stays at 1 and the price at 30.
TEST(BaseUpgradeButton, FreeLevelsRaiseTheShownLevelButNotThePrice) {
    UpgradeStage s({.content = SpeedAtTenTimesOneAndAHalf()});
    s.WaitUntilReady();
    game::SpeedButtonManager& speed = *s.speed;
    int relayed = 0;
    speed.UpgradePerformedEvent.Subscribe([&relayed] { ++relayed; });
    const float speedBefore = s.car->moveSpeed;

    speed.AfterRewarded();
    speed.BonusClaimedEvent(3);
    EXPECT_EQ(relayed, 4) << "one raise per level gained";
    EXPECT_GT(s.car->moveSpeed, speedBefore);
    EXPECT_EQ(speed.data(), (UpgradeButtonData{{}, 5, 1}));
    EXPECT_EQ(speed.levelText->text(), "Lvl 5");
    EXPECT_EQ(speed.CurrentPrice(), 30);
    EXPECT_EQ(speed.costText->text(), "30");
    std::optional<UpgradeButtonData> saved = s.saver->LoadLevelData<UpgradeButtonData>("LevelSpeedButton");
    EXPECT_FALSE(saved.has_value()) << "no data folder: nothing written";
}

// --- Pressing ---

TEST(BaseUpgradeButton, APaidPressSpendsRaisesTheCostLevelSavesAndRaisesTheRelayOnce) {
    // Declared before the stage so that it is destroyed after it; the folder must outlast the
    // stage that saves into it.
    test::TempFolder folder;
    UpgradeStage s({.dataFolder = folder.Path()});
    s.WaitUntilReady();
    game::CapacityButtonManager& capacity = *s.capacity;
    int relayed = 0;
    capacity.UpgradePerformedEvent.Subscribe([&relayed] { ++relayed; });
    s.SetGold(50);
    ASSERT_EQ(capacity.CurrentPrice(), 20);
    LogCapture log;

    UpgradeStage::Press(capacity);
    EXPECT_EQ(s.gold->GetResource(), 30);
    EXPECT_EQ(relayed, 1);
    EXPECT_EQ(capacity.data(), (UpgradeButtonData{{}, 2, 2}));
    // An empty optional never equals a value, so this also proves that the record was written.
    EXPECT_EQ(s.saver->LoadLevelData<UpgradeButtonData>("LevelCapacityButton"), capacity.data());
    EXPECT_EQ(capacity.costText->text(), "30");
    EXPECT_EQ(capacity.levelText->text(), "Lvl 2");
    EXPECT_EQ(SoundRequests(log, "Upgrade"), 1u);
    EXPECT_EQ(SoundRequests(log, "InvalidUpgrade"), 0u);

    // The success pulse swells the button and brings it back to rest.
    const Transform& t = capacity.transform();
    float widest = 1;
    // The scale is sampled once per step, which can miss the exact peak, hence the tolerance
    // below. The pulse must also end within these 20 steps, or the check for scale 1 fails.
    for (int i = 0; i < 20; ++i) {
        s.host.Step();
        widest = std::max(widest, t.localScale().x);
    }
    EXPECT_NEAR(widest, capacity.buttonValueSO.activeButtonScale, 0.02f);
    EXPECT_FLOAT_EQ(t.localScale().x, 1.0f);
}

TEST(BaseUpgradeButton, TenQuickPressesOnAnUnaffordableButtonPlayOneShakeAtATimeAndTenSounds) {
    UpgradeStage s;
    s.WaitUntilReady();
    game::SpeedButtonManager& speed = *s.speed;
    s.SetGold(speed.CurrentPrice() - 1);
    LogCapture log;

    int frames = 0;
    // The presses come one step apart, so all ten fall within the one shake of about 60 frames.
    for (int i = 0; i < 10; ++i) {
        UpgradeStage::Press(speed);
        EXPECT_TRUE(speed.passiveAnimationPlaying());
        s.host.Step();
        ++frames;
    }
    EXPECT_EQ(SoundRequests(log, "InvalidUpgrade"), 10u);
    EXPECT_EQ(s.gold->GetResource(), speed.CurrentPrice() - 1) << "nothing spent";
    EXPECT_EQ(speed.data(), (UpgradeButtonData{{}, 1, 1}));

    // One shake, started by the first press: squash and punch (0.3 s), return (0.1 s), pause (0.6 s).
    // Presses during it did not restart it.
    ASSERT_TRUE(s.host.StepUntil(
        [&] {
            ++frames;
            return !speed.passiveAnimationPlaying();
        },
        120));
    // The count includes the 10 steps above. A restart by the tenth press, after 9 steps, would
    // end the shake near frame 69, outside the tolerance of 2.
    EXPECT_NEAR(frames, 60, 2);
    EXPECT_FALSE(Tween::IsTweening(speed.transform())) << "no later shake still running";
    EXPECT_FLOAT_EQ(speed.transform().localScale().x, 1.0f);
    EXPECT_LT(Quaternion::Angle(speed.transform().localRotation(), Quaternion::Identity()), 0.01f);

    // The next press after the shake shakes again.
    UpgradeStage::Press(speed);
    EXPECT_TRUE(speed.passiveAnimationPlaying());
}

TEST(BaseUpgradeButton, ForcedPassiveIgnoresTapsUntilReleased) {
    UpgradeStage s;
    s.WaitUntilReady();
    game::SpeedButtonManager& speed = *s.speed;
    s.SetGold(1000);
    ASSERT_TRUE(speed.buttonIsAvailable());

    // 1000 gold covers the price, so the forced state alone is what blocks the tap.
    speed.ForceButtonState(true);
    EXPECT_FALSE(speed.buttonIsAvailable());
    s.Tap(speed);
    EXPECT_EQ(s.gold->GetResource(), 1000);

    speed.ForceButtonState(false);
    EXPECT_TRUE(speed.buttonIsAvailable());
    s.Tap(speed);
    EXPECT_EQ(s.gold->GetResource(), 1000 - 24);
    EXPECT_EQ(speed.data().visibleLevel, 2);
}

// --- Saving ---

TEST(BaseUpgradeButton, LevelsComeBackFromTheSavedRecordAfterARestartAndDamagedOnesAreRepaired) {
    test::TempFolder folder;
    {
        // The inner scope destroys this stage, so the second one starts up from what is in the
        // folder.
        UpgradeStage s({.dataFolder = folder.Path()});
        s.WaitUntilReady();
        s.SetGold(100);
        UpgradeStage::Press(*s.speed); // 24
        UpgradeStage::Press(*s.speed); // 36
        s.speed->AfterRewarded();
        // Two paid levels and one free one: shown 1 + 2 + 1 = 4, cost 1 + 2 = 3. The price after
        // the restart follows the cost level, so it is 48 and not 60.
        ASSERT_EQ(s.speed->data(), (UpgradeButtonData{{}, 4, 3}));
        ASSERT_TRUE(s.saver->SaveLevelData(UpgradeButtonData{{}, 0, -2}, "LevelMergeButton"));
    }
    // Captures from before the stage exists, because the repair warning is logged during start-up.
    LogCapture log;
    UpgradeStage s({.dataFolder = folder.Path()});
    s.WaitUntilReady();
    EXPECT_EQ(s.speed->data(), (UpgradeButtonData{{}, 4, 3}));
    EXPECT_EQ(s.speed->levelText->text(), "Lvl 4");
    EXPECT_EQ(s.speed->costText->text(), "48");
    EXPECT_EQ(s.merge->data(), (UpgradeButtonData{{}, 1, 1}));
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "'LevelMergeButton' record has levels 0 / -2 below 1; repaired"));
    EXPECT_EQ(s.add->data(), (UpgradeButtonData{{}, 1, 1})) << "no record: a fresh one";
}

} // namespace
