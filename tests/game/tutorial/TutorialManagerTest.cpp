/*
 * Walks the tutorial through a small stage with the game's own installers: two laps, a stop at the
 * station, buying a part, merging, and then removal of the tutorial. Progress lives in stored
 * settings as a step index and a lap count, with 5 meaning finished, so a test can resume anywhere
 * by writing both before the stage opens the same folder. Each test first waits until the tutorial
 * has entered its step or gone, then drives the car, buttons, gold or markers and steps the host.
 * Once the tutorial has ended its object is gone, so only static queries may follow.
 */
#include "game/tutorial/TutorialManager.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/log/LogCapture.h"
#include "engine/settings/StoredSettings.h"
#include "engine/ui/Button.h"
#include "game/car/CarController.h"
#include "game/car/MergeableCarPart.h"
#include "game/collect/ExchangeManager.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/flow/GameManager.h"
#include "game/upgrades/AddButtonManager.h"
#include "game/upgrades/CapacityButtonManager.h"
#include "game/upgrades/MergeButtonManager.h"
#include "game/upgrades/SpeedButtonManager.h"
#include "tests/game/scenes/StageFixtures.h"
#include "tests/support/StageHarness.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace engine;
using game::TutorialManager;

namespace {

/// The small stage built through the game's installers, the tutorial among them, saving into `folder`.
/// A second one over the same folder is the game restarted.
struct TutorialStage {
    explicit TutorialStage(const std::string& folder)
        : stage(game::test::SmallStage(), game::test::SmallCatalog(), game::GameStageInstallers(),
                {.dataFolder = folder}) {}

    game::test::StageHarness stage;

    static StoredSettings& Settings() { return Engine::Current().settings(); }
    static TutorialManager* Tutorial() { return TutorialManager::instance.Get(); }
    static game::CarController& Car() { return *game::CarController::instance; }

    /// Steps until the tutorial has entered its stored step (or removed itself).
    void WaitForTutorial() {
        // The ended check comes first because Tutorial() is null once the tutorial has removed
        // itself, and the short circuit keeps it from being dereferenced.
        ASSERT_TRUE(stage.host.StepUntil(
            [] { return TutorialManager::IsTutorialEnded() || Tutorial()->isRunning(); }, 120));
    }
    void StartLevel() { game::GameManager::instance->StartGame(); }
    void SetGold(int32_t amount) {
        game::ResourceController* gold =
            game::ResourceManager::instance->GetResource(game::ResourceType::Gold);
        // The resource takes a change, not a total, so the difference is passed: with 250 held and
        // 100 wanted, it is changed by -150.
        gold->ModifyResource(amount - gold->GetResource());
    }
    /// Gives the car exactly these mergeable levels, as a loaded record does.
    static void SetCarLevels(const std::vector<int32_t>& levels) {
        game::CarController& car = Car();
        // Load applies the whole record, so the current speed is copied in first and only the part
        // levels change.
        car.saveData.speedMultiplier = car.moveSpeedMultiplier;
        car.saveData.mergelevels = levels;
        car.Load();
    }
    static int32_t PartCount() { return static_cast<int32_t>(Car().GetCarParts().size()); }
    template <class T> static bool Locked() {
        T& button = *T::instance;
        // All three signs of a lock must agree. A false result therefore does not prove that the
        // button can be pressed, only that at least one sign is absent.
        return button.forced() && !button.upgradeButton()->IsInteractable() && !button.buttonIsAvailable();
    }
    // The click event is raised directly and interactability is not checked here, so a test should
    // press only a button it has found free.
    template <class T> static void Press() { T::instance->upgradeButton()->onClick.Invoke(); }
};

// The four flags are compared as one value, in the order add, merge, speed, capacity. True means
// locked.
struct Locks {
    bool add, merge, speed, capacity;
    friend bool operator==(const Locks&, const Locks&) = default;
};

// Each query dereferences its manager's instance, so the stage must be up before this is called.
Locks CurrentLocks() {
    return {TutorialStage::Locked<game::AddButtonManager>(),
            TutorialStage::Locked<game::MergeButtonManager>(),
            TutorialStage::Locked<game::SpeedButtonManager>(),
            TutorialStage::Locked<game::CapacityButtonManager>()};
}

// The values are written through a host of their own, which is gone when this returns. Call it
// before building the TutorialStage on the same folder, since the stage reads them while starting.
void StoreStep(const std::string& folder, int index, int laps) {
    HeadlessHost host(HeadlessHostConfig{.dataFolder = folder});
    host.engine().settings().SetInt(TutorialManager::TUTORIAL_INDEX_KEY, index);
    host.engine().settings().SetInt(TutorialManager::LAP_COUNT_KEY, laps);
    host.engine().settings().Save();
}

// --- The whole walk ---

TEST(TutorialManager, AFreshPlayerIsWalkedThroughDriveLapsStationBuyAndMergeThenTheTutorialIsGone) {
    engine::test::TempFolder folder;
    TutorialStage s(folder.Path());
    s.WaitForTutorial();
    TutorialManager* tutorial = TutorialStage::Tutorial();
    ASSERT_NE(tutorial, nullptr);
    int endedEvents = 0;
    // The end is counted through an event, because the tutorial object cannot be asked afterwards.
    // The raw pointer above must not be used after the merge press.
    tutorial->TutorialEndedEvent.Subscribe([&] { ++endedEvents; });

    // Step 0: drive; nothing locked, the hand pulses over the play area, no offers wanted.
    EXPECT_EQ(tutorial->tutorialIndex, 0);
    EXPECT_TRUE(tutorial->firstTutorialCanvas->activeSelf());
    EXPECT_TRUE(tutorial->firstTutorialHandTween.IsPlaying());
    EXPECT_EQ(CurrentLocks(), (Locks{false, false, false, false}));
    EXPECT_FALSE(TutorialManager::IsTutorialEnded());
    // The markers ride on the station while the tutorial runs.
    EXPECT_EQ(tutorial->firstTrigger->parent(), &game::ExchangeManager::instance->transform());

    s.StartLevel();
    // The car drives by itself, so the laps need no injected touches.
    TutorialStage::Car().autoMove = true;
    ASSERT_TRUE(s.stage.host.StepUntil([&] { return tutorial->tutorialIndex == 1; }, 60 * 60));
    EXPECT_EQ(tutorial->lapCount, 1);
    EXPECT_FALSE(tutorial->firstTutorialCanvas->activeSelf());
    EXPECT_FALSE(tutorial->firstTutorialHandTween.IsActive());
    EXPECT_EQ(TutorialStage::Settings().GetInt(TutorialManager::TUTORIAL_INDEX_KEY), 1);

    // Steps 1 and 2: one more lap, then the second marker at the station ends the drive.
    ASSERT_TRUE(s.stage.host.StepUntil([&] { return tutorial->tutorialIndex == 2; }, 60 * 60));
    EXPECT_EQ(tutorial->lapCount, 2);
    EXPECT_TRUE(tutorial->SecondTutorialCanvas->activeSelf());
    EXPECT_EQ(TutorialStage::Settings().GetInt(TutorialManager::LAP_COUNT_KEY), 2);
    ASSERT_TRUE(s.stage.host.StepUntil([&] { return tutorial->tutorialIndex == 3; }, 60 * 30));

    // Step 3: the car stops; only the add button is free.
    s.stage.host.StepFrames(2);
    EXPECT_TRUE(TutorialStage::Car().forceStop);
    EXPECT_FALSE(tutorial->SecondTutorialCanvas->activeSelf());
    EXPECT_TRUE(tutorial->ThirdTutorialCanvas->activeSelf());
    EXPECT_TRUE(tutorial->TutorialBackGround->activeSelf());
    EXPECT_TRUE(tutorial->addButtonHandTween.IsPlaying());
    EXPECT_EQ(CurrentLocks(), (Locks{false, true, true, true}));
    // Gold does not free a locked button, not even through the per-step recomputes.
    s.SetGold(10000);
    // Several frames are stepped because the buttons recompute their state as the game runs, and
    // one of those passes could undo a lock.
    s.stage.host.StepFrames(3);
    EXPECT_EQ(CurrentLocks(), (Locks{false, true, true, true}));
    EXPECT_FALSE(game::MergeButtonManager::instance->adsState());

    // The car starts with three parts, so a single purchase brings it to the four that complete
    // this step.
    ASSERT_EQ(TutorialStage::PartCount(), 3);
    TutorialStage::Press<game::AddButtonManager>();
    ASSERT_TRUE(s.stage.host.StepUntil([&] { return tutorial->tutorialIndex == 4; }, 5));

    // Step 4: merge is the only free button.
    s.stage.host.StepFrames(1);
    EXPECT_TRUE(TutorialStage::Car().forceStop);
    EXPECT_FALSE(tutorial->ThirdTutorialCanvas->activeSelf());
    EXPECT_FALSE(tutorial->addButtonHand->sceneObject().activeSelf());
    EXPECT_TRUE(tutorial->FourthTutorialCanvas->activeSelf());
    EXPECT_TRUE(tutorial->mergeButtonHandTween.IsPlaying());
    EXPECT_EQ(CurrentLocks(), (Locks{true, false, true, true}));
    TutorialStage::Press<game::MergeButtonManager>();

    // The end: stored as finished, the car free, every button unlocked, the object gone.
    s.stage.host.StepFrames(2);
    EXPECT_TRUE(TutorialManager::IsTutorialEnded());
    EXPECT_EQ(endedEvents, 1);
    // The finished index stays in the settings although the object is gone, and a restart
    // recognises the finished tutorial by it.
    EXPECT_EQ(TutorialStage::Settings().GetInt(TutorialManager::TUTORIAL_INDEX_KEY), 5);
    EXPECT_FALSE(TutorialStage::Car().forceStop);
    EXPECT_EQ(CurrentLocks(), (Locks{false, false, false, false}));
    EXPECT_TRUE(game::SpeedButtonManager::instance->buttonIsAvailable());
}

// --- Resuming ---

TEST(TutorialManager, ARestartDuringTheBuyStepResumesThereWithTheCarStoppedAndOnlyAddFree) {
    engine::test::TempFolder folder;
    // Two laps go with step 3, as they would after a real walk to the station.
    StoreStep(folder.Path(), 3, 2);
    TutorialStage s(folder.Path());
    s.WaitForTutorial();
    s.stage.host.StepFrames(2);
    TutorialManager* tutorial = TutorialStage::Tutorial();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->tutorialIndex, 3);
    EXPECT_EQ(tutorial->lapCount, 2);
    EXPECT_TRUE(TutorialStage::Car().forceStop);
    EXPECT_TRUE(tutorial->ThirdTutorialCanvas->activeSelf());
    EXPECT_EQ(CurrentLocks(), (Locks{false, true, true, true}));
}

TEST(TutorialManager, AHalfDoneTutorialResumesAtItsStoredStepAcrossARestart) {
    engine::test::TempFolder folder;
    {
        // The first stage lives in its own block, so it is fully closed before the second opens
        // the same folder.
        TutorialStage first(folder.Path());
        first.WaitForTutorial();
        first.StartLevel();
        TutorialStage::Car().autoMove = true;
        ASSERT_TRUE(first.stage.host.StepUntil([] { return TutorialStage::Tutorial()->tutorialIndex == 1; },
                                               60 * 60));
    }
    TutorialStage second(folder.Path());
    second.WaitForTutorial();
    ASSERT_NE(TutorialStage::Tutorial(), nullptr);
    EXPECT_EQ(TutorialStage::Tutorial()->tutorialIndex, 1);
    EXPECT_EQ(TutorialStage::Tutorial()->lapCount, 1);
    // The flags start over: counting re-arms once the car has left the marker.
    EXPECT_FALSE(TutorialStage::Tutorial()->flag);
    EXPECT_FALSE(TutorialStage::Tutorial()->firstTutorialCanvas->activeSelf());
}

TEST(TutorialManager, AFinishedTutorialRemovesItselfOnceTheStageIsReadyAndNeverLocksAnything) {
    engine::test::TempFolder folder;
    StoreStep(folder.Path(), 5, 2);
    TutorialStage s(folder.Path());
    // Although 5 is stored, the tutorial still counts as running here. It removes itself only
    // after the stage is ready, which is why the wait follows.
    ASSERT_FALSE(TutorialManager::IsTutorialEnded());
    s.WaitForTutorial();
    s.stage.host.StepFrames(1);
    EXPECT_TRUE(TutorialManager::IsTutorialEnded());
    EXPECT_FALSE(TutorialStage::Car().forceStop);
    EXPECT_EQ(CurrentLocks(), (Locks{false, false, false, false}));
}

// --- Steps that cannot hold ---

TEST(TutorialManager, TheButtonStepsPassAtOnceWhenTheCarAlreadyHasWhatTheyTeach) {
    struct Case {
        const char* what;
        int index;
        std::vector<int32_t> levels;
        int32_t maxCarParts;
    };
    // One mergeable level gives a car of three parts and two give four. Step 3 teaches a fourth
    // part, so it has no purpose with {0, 0}, and with {0} and a limit of 3 nothing can be added.
    // Step 4 needs an equal pair, which neither {1, 0} nor {0} has.
    const std::vector<Case> cases{
        {"four parts already", 3, {0, 0}, 12},
        {"no room for a part", 3, {0}, 3},
        {"no equal pair", 4, {1, 0}, 12},
        {"three parts", 4, {0}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::test::TempFolder folder;
        StoreStep(folder.Path(), c.index, 2);
        TutorialStage s(folder.Path());
        // The step checks the car every frame, so it passes whenever the car gets these parts.
        ASSERT_TRUE(s.stage.host.StepUntil([] { return TutorialStage::Car().partsPlaced(); }, 60));
        TutorialStage::SetCarLevels(c.levels);
        TutorialStage::Car().maxCarParts = c.maxCarParts;
        ASSERT_TRUE(s.stage.host.StepUntil(
            [&] {
                // The index is tested as greater, not as one higher, because one case can pass two
                // steps: {0} with a limit of 3 fails step 3 and has no pair for step 4 either. The
                // tutorial may then be gone already, so the ended check goes first.
                return TutorialManager::IsTutorialEnded() ||
                       TutorialStage::Tutorial()->tutorialIndex > c.index;
            },
            10));
    }
}

TEST(TutorialManager, AStoppedCarThatCannotPayForTheTaughtPartIsLetGoUntilItHasTheGold) {
    engine::test::TempFolder folder;
    StoreStep(folder.Path(), 3, 2);
    TutorialStage s(folder.Path());
    s.WaitForTutorial();
    s.SetGold(0);
    // Two frames are well inside the grace period, so being without gold does not release the car
    // at once.
    s.stage.host.StepFrames(2);
    EXPECT_TRUE(TutorialStage::Car().forceStop);
    // The extra 0.1 s carries the wait past the grace period, after which the car is let go to
    // earn.
    s.stage.host.StepSeconds(TutorialManager::UNAFFORDABLE_GRACE_SECONDS + 0.1);
    EXPECT_FALSE(TutorialStage::Car().forceStop);
    EXPECT_TRUE(TutorialStage::Tutorial()->carReleasedToEarn());
    // The other buttons stay locked while the player earns.
    EXPECT_EQ(CurrentLocks(), (Locks{false, true, true, true}));

    // Holding exactly the price is enough to stop the car again.
    s.SetGold(game::AddButtonManager::instance->CurrentPrice());
    s.stage.host.StepFrames(2);
    EXPECT_TRUE(TutorialStage::Car().forceStop);
    EXPECT_FALSE(TutorialStage::Tutorial()->carReleasedToEarn());
}

// --- The marker watch ---

TEST(TutorialManager, ACarParkedAtTheFirstMarkerCountsOnceAndAgainOnlyAfterLeavingIt) {
    engine::test::TempFolder folder;
    TutorialStage s(folder.Path());
    s.WaitForTutorial();
    s.StartLevel();
    TutorialManager& tutorial = *TutorialStage::Tutorial();
    Transform& marker = *tutorial.firstTrigger;
    // The car stays parked and the marker is moved around it, so each distance is exact. They are
    // taken from the car's engine position.
    const Vector3 front = TutorialStage::Car().GetEnginePos()->position();

    // Not armed yet: the car has not been away from the marker.
    marker.SetPosition(front);
    s.stage.host.StepFrames(3);
    EXPECT_EQ(tutorial.lapCount, 0);
    // One unit beyond the arming distance sets the flag, and from then on an approach can count.
    marker.SetPosition(front + Vector3{TutorialManager::ARM_DISTANCE + 1, 0, 0});
    s.stage.host.Step();
    ASSERT_TRUE(tutorial.flag);

    marker.SetPosition(front + Vector3{0.5f, 0, 0});
    // Ten frames beside the marker must add one lap, not ten.
    s.stage.host.StepFrames(10);
    EXPECT_EQ(tutorial.lapCount, 1);
    EXPECT_TRUE(tutorial.isCarTriggeredFirstBrakePoint);
    // One step at 2 units is enough to count as having left, so coming back gives the second lap.
    marker.SetPosition(front + Vector3{2, 0, 0});
    s.stage.host.Step();
    marker.SetPosition(front);
    s.stage.host.Step();
    EXPECT_EQ(tutorial.lapCount, 2);
}

TEST(TutorialManager, LiftingTheFingerAnywhereAfterTheLapsEndsTheStationStep) {
    engine::test::TempFolder folder;
    StoreStep(folder.Path(), 2, 2);
    TutorialStage s(folder.Path());
    s.WaitForTutorial();
    s.StartLevel();
    TutorialManager& tutorial = *TutorialStage::Tutorial();
    // Far from both markers, so only the finger can end the step.
    tutorial.secondTrigger->SetPosition({1000, 0, 1000});
    const Vector2 middle{270, 480};
    Input::InjectTouch(1, TouchPhase::Began, middle);
    // Holding the finger down must not end the step, however long it lasts. Only the lift below
    // does.
    s.stage.host.StepFrames(30);
    EXPECT_EQ(tutorial.tutorialIndex, 2);
    Input::InjectTouch(1, TouchPhase::Ended, middle);
    ASSERT_TRUE(s.stage.host.StepUntil([&] { return tutorial.tutorialIndex == 3; }, 5));
}

// --- Damaged stored values ---

TEST(TutorialManager, StoredValuesOutOfRangeAreRepairedWithAWarning) {
    struct Case {
        int index, laps;
        int expectedIndex, expectedLaps;
    };
    // The index is held to 0 to 5 and the laps to 0 to 2, and step 0 also forces the laps to 0. A
    // stored 3 with 7 laps therefore keeps its step and drops to 2 laps.
    const std::vector<Case> cases{
        {-3, 0, 0, 0}, // below the first step
        {9, 2, 5, 2},  // beyond finished
        {3, 7, 3, 2},  // more laps than are ever counted
        {0, 2, 0, 0},  // laps at step 0 would keep the first marker from ever counting
        {1, -1, 1, 0}, // negative laps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << "/" << c.laps);
        engine::test::TempFolder folder;
        StoreStep(folder.Path(), c.index, c.laps);
        // Capturing has to begin before the stage is built, or a warning given while it starts
        // would be missed.
        LogCapture log;
        TutorialStage s(folder.Path());
        ASSERT_TRUE(s.stage.host.StepUntil(
            [] { return TutorialManager::IsTutorialEnded() || TutorialStage::Tutorial()->isRunning(); },
            120));
        EXPECT_TRUE(log.Contains("TutorialManager | stored")) << "no warning";
        // An index of 9 becomes 5, which is a finished tutorial. No object is left to read the
        // step and laps from, so the loop moves on and the expected laps of that case are not
        // compared.
        if (c.expectedIndex == 5) {
            s.stage.host.Step();
            EXPECT_TRUE(TutorialManager::IsTutorialEnded());
            continue;
        }
        EXPECT_EQ(TutorialStage::Tutorial()->tutorialIndex, c.expectedIndex);
        EXPECT_EQ(TutorialStage::Tutorial()->lapCount, c.expectedLaps);
    }
}

} // namespace
