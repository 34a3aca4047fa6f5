/*
 * Plays whole stages headlessly and checks the popups that hand out rewards: which game events
 * open them, what a claim pays, and which counters last through a restart. Claims go through
 * injected touches, so the input and interface path is tested as well as the payout. Stages save
 * into a temporary folder, and opening a second one on the same folder stands for a restart.
 * Popups and managers are reached through static `instance` pointers, so a run is closed before
 * the next one begins.
 */
#include "engine/backend/HeadlessHost.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/car/CarController.h"
#include "game/collect/ExchangeManager.h"
#include "game/demolition/CoinBreakableObject.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/persistence/SaveUtility.h"
#include "game/popups/FreeVehiclePopup.h"
#include "game/popups/MergePopUp.h"
#include "game/popups/NewMapUnlockPopUp.h"
#include "game/popups/PiggyBankPopUp.h"
#include "game/popups/PopupManager.h"
#include "game/popups/PopupsContent.h"
#include "game/popups/ProgressBarManager.h"
#include "game/popups/ProgressRewardPopup.h"
#include "game/roads/RoadManager.h"
#include "tests/game/scenes/StageFixtures.h"
#include "tests/support/StageHarness.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace game;

namespace {

// With this much health the breakables don't break during the seconds a test steps through, so no
// stray gold gets into the exact amounts compared below.
BreakableCatalog SturdyCatalog() {
    BreakableCatalog catalog = game::test::SmallCatalog();
    for (BreakableKindDef& kind : catalog.kinds) {
        kind.maxHealth = 1e9f;
    }
    return catalog;
}

// Sets the numbers that the tests calculate with: targets of 100 and 250 pay 50 and 120, the bank
// takes 10 percent into capacities of 500 and then 800, and the free vehicle needs 2 merges.
// Values left alone, such as the multiplier and the map's gold, stay built in, so tests read those
// from the popup.
PopupsContent SmallValues() {
    PopupsContent values = BuiltInPopupsContent();
    values.progressPairs = {{100, 50}, {250, 120}};
    values.percent = 10;
    values.levelConditions = {{500}, {800}};
    values.requiredMergeLevel = 2;
    values.progressTickets = 1;
    return values;
}

/// A whole stage with the game's installers, saving into `folder`.
struct PopupStage {
    // The folder has to outlive the stage, so tests declare it first. A stage that doesn't get
    // ready is recorded as a failure here but doesn't stop the test.
    explicit PopupStage(const std::string& folder, PopupsContent values = SmallValues())
        : s(game::test::SmallStage(), SturdyCatalog(), GameStageInstallers(),
            {.dataFolder = folder, .popups = std::move(values)}) {
        EXPECT_TRUE(s.StepUntilReady());
        s.host.StepFrames(3);
    }
    game::test::StageHarness s;

    ResourceController& Currency(ResourceType type) { return *ResourceManager::instance->GetResource(type); }
    /// A tap on the button's centre through input and the interface, once its popup has faded in.
    void Tap(const Button& button) {
        // The rectangle is read only after this wait, since popup content scales in for about half
        // a second and would have a different size before then. Press and release share one touch
        // id and fall on separate frames, so that they are seen as one tap.
        s.host.StepSeconds(0.6);
        const Rect rect = RectTransform::Of(button.sceneObject()).ScreenRect();
        const Vector2 centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
        Input::InjectTouch(4, TouchPhase::Began, centre);
        s.host.Step();
        Input::InjectTouch(4, TouchPhase::Ended, centre);
        s.host.StepFrames(2);
    }
};

TEST(MergePopUp, ShowsTheNewLevelAndTheDamageBeforeAndAfter) {
    engine::test::TempFolder folder;
    PopupStage stage(folder.Path());
    MergePopUp& popup = *MergePopUp::instance;
    // Level 4 gives an ad offer one level lower, 3, and the sprite at index 2. The two damages are
    // printed as before and after.
    popup.ShowPanel(4, 9, 27);
    EXPECT_TRUE(popup.isShown);
    EXPECT_EQ(popup.levelText->text(), "LEVEL 4");
    EXPECT_EQ(popup.vehicleLevelText->text(), "4");
    EXPECT_EQ(popup.adButtonText->text(), "GET\nLEVEL:3\nVEHICLE");
    EXPECT_EQ(popup.damageText->text(), "DAMAGE: 9  <sprite index=0><color=#40FF21>27");
    EXPECT_EQ(popup.currentWagonSprite->sprite, popup.wagonSprite[2]);
    // Below 1000 the number is printed as it is, with a decimal if it has one. From 1000 on it is
    // divided by 1000 and kept to one decimal: 2187 becomes 2.187 and prints as 2.2k, and 1234567
    // becomes 1,234.6k with a thousands separator.
    for (const auto& [value, text] : std::vector<std::pair<float, std::string>>{
             {729, "729"}, {2187, "2.2k"}, {1000, "1.0k"}, {999.5f, "999.5"}, {1234567, "1,234.6k"}}) {
        EXPECT_EQ(MergePopUp::FormatDamage(value), text) << value;
    }
}

TEST(MergePopUp, AMergeThatRaisesTheLeadOpensItAndItsClaimAddsAPartOneLevelBelowTheBest) {
    engine::test::TempFolder folder;
    PopupStage stage(folder.Path());
    CarController& car = *CarController::instance;
    car.AddNewCarPart(CarController::AUTO_LEVEL);
    ASSERT_TRUE(car.IsCarPartsMergable());
    car.MergeCarParts();
    MergePopUp& popup = *MergePopUp::instance;
    ASSERT_TRUE(popup.isShown);
    // The car counts part levels from 0 and the popup shows them from 1, hence the added 1.
    EXPECT_EQ(popup.levelText->text(), "LEVEL " + std::to_string(car.GetMaxMergeableCarPartLevel() + 1));
    // A lead merge first takes one off the count, then its event adds one. From 0 there is nothing
    // to take off, so this merge ends at 1; from 1 it would go to 0 and back to 1.
    EXPECT_EQ(FreeVehiclePopup::instance->saveData.mergeLevel, 1) << "a lead merge counts only from 0";
    const size_t parts = car.GetCarParts().size();
    // No ads manager in this stage: the rewarded ad counts as watched.
    stage.Tap(*popup.vehicleAdvertbutton);
    EXPECT_FALSE(popup.isShown);
    ASSERT_EQ(car.GetCarParts().size(), parts + 1);
}

TEST(FreeVehiclePopup, OpensAfterItsMergesAndClosingRestartsTheCount) {
    engine::test::TempFolder folder;
    PopupStage stage(folder.Path());
    FreeVehiclePopup& popup = *FreeVehiclePopup::instance;
    CarController& car = *CarController::instance;
    // Two merges are required. The count goes 1, back to 0, 1 again, and the last event brings it
    // to 2, which opens the popup.
    car.CarPartsMergedEvent.Invoke();
    EXPECT_FALSE(popup.isShown);
    popup.DecreaseMergeLevel(); // a lead merge: the count goes back before the event
    car.CarPartsMergedEvent.Invoke();
    EXPECT_EQ(popup.saveData.mergeLevel, 1);
    EXPECT_FALSE(popup.isShown);
    car.CarPartsMergedEvent.Invoke();
    EXPECT_TRUE(popup.isShown);
    stage.Tap(*popup.closeButton);
    EXPECT_FALSE(popup.isShown);
    EXPECT_EQ(popup.saveData.mergeLevel, 0);
    // Read back through the saver, so the restarted count must be on disk and not just in memory.
    EXPECT_EQ(
        LevelProgressSaver::instance->LoadLevelData<FreeVehicleData>(FreeVehiclePopup::SAVE_NAME)->mergeLevel,
        0);
}

TEST(FreeVehiclePopup, AClaimAddsTheCarsRewardedPartsThroughTheRewardedOffers) {
    engine::test::TempFolder folder;
    PopupStage stage(folder.Path());
    FreeVehiclePopup& popup = *FreeVehiclePopup::instance;
    CarController& car = *CarController::instance;
    const size_t parts = car.GetCarParts().size();
    // With no room on the car the count below couldn't rise, so the test stops here instead of
    // blaming the claim.
    ASSERT_TRUE(car.IsNewCarPartAddable());
    stage.Currency(ResourceType::Ticket).AddResource(1); // paid with a ticket: no ad to wait for
    popup.Show();
    stage.Tap(*popup.addButton);
    stage.s.host.StepFrames(3);
    EXPECT_FALSE(popup.isShown);
    EXPECT_EQ(car.GetCarParts().size(), parts + static_cast<size_t>(car.rewardedCarPartCount));
}

TEST(ProgressBar, ReachingTheTargetOpensTheRewardAndClosingItMovesToTheNextTargetThenStaysOnTheLast) {
    engine::test::TempFolder folder;
    PopupStage stage(folder.Path());
    ProgressBarManager& bar = *ProgressBarManager::instance;
    ProgressRewardPopup& popup = *ProgressRewardPopup::instance;
    EXPECT_EQ(bar.targetText->text(), "Target: 100");
    // Exchanged gold and coins from breakables feed the same bar through two events: 60 of 100
    // fills it to 0.6, and the 40 further down reaches the target.
    ExchangeManager::instance->AddedResourceAmountEvent.Invoke(60);
    EXPECT_FLOAT_EQ(bar.fillImage->fillAmount(), 0.6f);
    EXPECT_FALSE(popup.isShown);
    // Closing every popup while this one is closed skips no target.
    PopupManager::instance->HideAllPopups();
    // HideAllPopups signals the hidden event for closed popups too. If the bar moved on at each
    // such signal, the level would already be 1.
    EXPECT_EQ(bar.saveData.level, 0);
    CoinBreakableObject::AddedResourceAmountEvent.Invoke(40);
    ASSERT_TRUE(popup.isShown);
    EXPECT_EQ(popup.rewardText->text(), "50");

    // Both balances are read after the popup opens and before the tap, so the differences below
    // are the claim's alone: 50 gold from the first pair and 1 ticket.
    const int32_t gold = stage.Currency(ResourceType::Gold).GetResource();
    const int32_t tickets = stage.Currency(ResourceType::Ticket).GetResource();
    stage.Tap(*popup.collectButton);
    stage.s.host.StepSeconds(3); // the coins fly into the counter
    EXPECT_EQ(stage.Currency(ResourceType::Gold).GetResource(), gold + 50);
    EXPECT_EQ(stage.Currency(ResourceType::Ticket).GetResource(), tickets + 1);
    EXPECT_FALSE(popup.isShown);
    EXPECT_EQ(bar.saveData.receivedGold, 0);
    EXPECT_FLOAT_EQ(bar.fillImage->fillAmount(), 0);
    EXPECT_EQ(bar.targetText->text(), "Target: 250");

    // Both rounds use the second pair, index 1. Closing without a claim is enough to restart the
    // bar, and as there is no index 2 the level stays at 1.
    for (int reward = 0; reward < 2; ++reward) {
        bar.GetGoldAmount(250);
        ASSERT_TRUE(popup.isShown);
        EXPECT_EQ(popup.rewardText->text(), "120");
        popup.Hide();
        EXPECT_EQ(bar.saveData.level, 1);
        EXPECT_EQ(bar.targetText->text(), "Target: 250") << "the last target repeats";
    }
}

TEST(ProgressBar, AnAdClaimPaysTheMultipliedReward) {
    engine::test::TempFolder folder;
    PopupStage stage(folder.Path());
    ProgressRewardPopup& popup = *ProgressRewardPopup::instance;
    const int32_t gold = stage.Currency(ResourceType::Gold).GetResource();
    // Reaches the first target, whose reward is 50. The stage has no ads manager, so the ad counts
    // as watched, and a multiplier of 4, for example, would pay 200.
    ProgressBarManager::instance->GetGoldAmount(100);
    stage.Tap(*popup.adButton);
    stage.s.host.StepSeconds(3);
    EXPECT_EQ(stage.Currency(ResourceType::Gold).GetResource(), gold + 50 * popup.multiplier);
}

TEST(PiggyBank, FillsByItsShareAndPaysItsCapacityOnlyWhenFull) {
    engine::test::TempFolder folder;
    PopupStage stage(folder.Path());
    PiggyBankPopUp& bank = *PiggyBankPopUp::instance;
    // Ten percent of 95 is 9.5, and the bank keeps 9: the fraction is dropped.
    bank.AddGoldPiggyBank(95);
    EXPECT_EQ(bank.saveData.currentGold, 9);
    EXPECT_EQ(bank.goldCountText->text(), "9/500");
    EXPECT_FALSE(bank.adsButton->interactable);
    const int32_t gold = stage.Currency(ResourceType::Gold).GetResource();
    bank.Show();
    // The button isn't interactable yet, so the touch reaches it without starting a claim. The 3 s
    // leave time for coins to arrive if one had started.
    stage.Tap(*bank.adsButton);
    stage.s.host.StepSeconds(3);
    EXPECT_EQ(stage.Currency(ResourceType::Gold).GetResource(), gold)
        << "a bank that is not full pays nothing";

    // The share is 1000, and 9 + 1000 is cut to the capacity of 500. The surplus is not carried
    // over to the next level.
    bank.AddGoldPiggyBank(10'000);
    EXPECT_EQ(bank.saveData.currentGold, 500);
    EXPECT_TRUE(bank.adsButton->interactable);
    bank.AddGoldPiggyBank(1000);
    EXPECT_EQ(bank.saveData.currentGold, 500) << "a full bank takes nothing more";

    const int32_t beforeClaim = stage.Currency(ResourceType::Gold).GetResource();
    stage.Tap(*bank.adsButton);
    stage.s.host.StepSeconds(3);
    // The payout is one capacity, 500. The claim also empties the bank and moves it to level 1,
    // where it holds 800.
    EXPECT_EQ(stage.Currency(ResourceType::Gold).GetResource(), beforeClaim + 500);
    EXPECT_FALSE(bank.isShown);
    EXPECT_EQ(bank.saveData.currentGold, 0);
    EXPECT_EQ(bank.saveData.level, 1);
    EXPECT_EQ(bank.MaxGold(), 800);

    // On the last level it refills to the same capacity after each pay-out.
    bank.AddGoldPiggyBank(8000);
    // The share of 8000 is 800, just enough to fill the second level. No third capacity exists, so
    // the claim leaves the level at 1.
    bank.Show();
    stage.Tap(*bank.adsButton);
    EXPECT_EQ(bank.saveData.level, 1);
    EXPECT_EQ(bank.MaxGold(), 800);
}

TEST(PopupRecords, SurviveARestartAndDamagedOnesAreClamped) {
    engine::test::TempFolder folder;
    {
        PopupStage stage(folder.Path());
        // 70 stays below the target of 100, so no reward opens. The 1230 on the next line puts 123
        // in the bank.
        ProgressBarManager::instance->GetGoldAmount(70);
        PiggyBankPopUp::instance->AddGoldPiggyBank(1230);
    }
    {
        PopupStage stage(folder.Path());
        EXPECT_EQ(ProgressBarManager::instance->saveData.receivedGold, 70);
        EXPECT_EQ(PiggyBankPopUp::instance->saveData.currentGold, 123);
        // Damage the records on disk for the next start.
        ProgressBarData progress;
        // Each value lies outside its valid range: a level past the last target, negative counts,
        // and far more gold than a bank holds. The bank's record is written through SaveUtility,
        // the other two through LevelProgressSaver.
        progress.level = 99;
        progress.receivedGold = -5;
        LevelProgressSaver::instance->SaveLevelData(progress, ProgressBarManager::SAVE_NAME);
        FreeVehicleData merges;
        merges.mergeLevel = -7;
        LevelProgressSaver::instance->SaveLevelData(merges, FreeVehiclePopup::SAVE_NAME);
        PiggyBankData bank;
        bank.currentGold = 2'000'000'000;
        bank.level = -3;
        SaveUtility::SaveToDisk(bank, PiggyBankPopUp::SAVE_NAME);
    }
    PopupStage stage(folder.Path());
    // Level 99 falls to the last index, 1, and the negative values rise to 0.
    EXPECT_EQ(ProgressBarManager::instance->saveData.level, 1);
    EXPECT_EQ(ProgressBarManager::instance->saveData.receivedGold, 0);
    EXPECT_EQ(FreeVehiclePopup::instance->saveData.mergeLevel, 0);
    EXPECT_EQ(PiggyBankPopUp::instance->saveData.level, 0);
    // The limit comes from the corrected level: -3 becomes 0, whose capacity is 500. The level
    // therefore has to be put right before the gold is cut.
    EXPECT_EQ(PiggyBankPopUp::instance->saveData.currentGold, 500) << "at most one capacity, never more";
}

/// The game's build list of three small stages, played in one headless context saving into `folder`.
struct BuildListRun {
    // The scene builders capture `this`, so the object must stay where it is for as long as scenes
    // can be loaded.
    explicit BuildListRun(const std::string& folder)
        : host(HeadlessHostConfig{.seed = 1, .dataFolder = folder}) {
        std::vector<SceneBuilder> builds;
        for (int i = 0; i < 3; ++i) {
            // Every entry builds the same stage and only the name differs, so the index in the
            // build list is what decides whether the popup greets.
            builds.push_back({"Stage" + std::to_string(i), [this](Scene& scene) {
                                  BuildStage(scene, stage, catalog, GameStageInstallers(), nullptr, {},
                                             &values);
                              }});
        }
        SceneManager::SetBuildList(std::move(builds));
    }
    // Returns false if the stage doesn't get ready in time, so callers assert on it before they
    // use an `instance`. They also fetch each `instance` anew after a load.
    bool Open(int index) {
        SceneManager::LoadScene(index);
        host.StepFrames(2);
        return host.StepUntil(&RoadManager::IsStageReady, 30);
    }
    // The stage, catalog and values are declared before `host`, so they are built first and
    // destroyed last. The builders read them whenever a scene loads.
    StageDef stage = game::test::SmallStage();
    BreakableCatalog catalog = SturdyCatalog();
    PopupsContent values = SmallValues();
    HeadlessHost host;
};

TEST(NewMapUnlockPopUp, GreetsOnceOnEachMapFromTheThirdSceneAndARestartDoesNotReopenIt) {
    engine::test::TempFolder folder;
    {
        BuildListRun run(folder.Path());
        // Index 1 is the second scene and must not greet; index 2 is the third and does.
        ASSERT_TRUE(run.Open(1));
        EXPECT_FALSE(NewMapUnlockPopUp::instance->isShown) << "not on the first map";
        ASSERT_TRUE(run.Open(2));
        NewMapUnlockPopUp& popup = *NewMapUnlockPopUp::instance;
        ASSERT_TRUE(popup.isShown);
        EXPECT_EQ(popup.costText->text(), std::to_string(popup.goldCost));
        ResourceController& gold = *ResourceManager::instance->GetResource(ResourceType::Gold);
        const int32_t before = gold.GetResource();
        // The popup is already open; showing it again must not pay anything or pay twice later, as
        // the balance taken just before has to grow by one `goldCost` only.
        popup.Show();
        run.host.StepSeconds(0.6);
        const Rect rect = RectTransform::Of(popup.adsButton->sceneObject()).ScreenRect();
        Input::InjectTouch(4, TouchPhase::Began, {rect.x + rect.width / 2, rect.y + rect.height / 2});
        run.host.Step();
        Input::InjectTouch(4, TouchPhase::Ended, {rect.x + rect.width / 2, rect.y + rect.height / 2});
        run.host.StepFrames(2);
        EXPECT_EQ(gold.GetResource(), before + popup.goldCost);
        EXPECT_FALSE(popup.isShown);
    }
    {
        // Opens the third scene directly on the same folder. Only the saved record can tell this
        // run that the map has been answered.
        BuildListRun restarted(folder.Path());
        ASSERT_TRUE(restarted.Open(2));
        EXPECT_FALSE(NewMapUnlockPopUp::instance->isShown);
    }
    // A damaged record is taken as answered: it must not pay the map's gold twice.
    std::ofstream(folder / "LevelProgressSave_NewMapUnlockedPopUp.pelko") << "{\"rewardReceived\": 7";
    // The text written above lacks its closing brace, so it is not valid JSON. The temporary
    // stream closes at the end of its statement, so the file is complete before this run loads it.
    BuildListRun damaged(folder.Path());
    ASSERT_TRUE(damaged.Open(2));
    EXPECT_FALSE(NewMapUnlockPopUp::instance->isShown);
}

} // namespace
