/*
 * Follows the game from the entry scene through its stages: the start-up wait, the choice of the
 * stage to open, the walk through the build and the random choice after it, and the events of a
 * level. UseBuild registers the entry scene at index 0 and the stages from 1; a test loads one of
 * them and steps frames until the wanted stage is active. Stored settings carry the last stage and
 * the running count between scenes and sessions. Since each stage creates its own GameManager, the
 * tests fetch the instance again after a change.
 */
#include "engine/backend/HeadlessHost.h"
#include "engine/core/Application.h"
#include "engine/log/LogCapture.h"
#include "engine/scene/SceneManager.h"
#include "engine/settings/StoredSettings.h"
#include "game/flow/EntrySceneHandler.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameStarter.h"
#include "game/flow/LevelBasedProgressionManager.h"
#include "game/flow/SceneLoaders.h"
#include "game/persistence/SaveUtility.h"
#include "tests/support/AnsweringServices.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

using namespace engine;
using namespace game;

namespace {

/// A build of the entry scene and `stages` stage scenes, each stage with its GameManager and starter.
void UseBuild(int stages, bool autoStart) {
    std::vector<SceneBuilder> builds;
    builds.push_back({"Entry", [](Scene& scene) {
                          GameServicesManager* services = game::test::AddEntryServices(scene);
                          auto* analytics = scene.Create("Analytics")->AddComponent<Analytics>();
                          // Start-up is a chain: analytics waits for these services, and the entry
                          // handler below waits for analytics.
                          analytics->gameServices = services;
                          SceneObject* entry = scene.Create("EntryScene");
                          entry->AddComponent<EntrySceneHandler>(analytics);
                          entry->AddComponent<TargetSceneLoader>();
                      }});
    for (int i = 1; i <= stages; ++i) {
        // Copies autoStart into the builder, which runs at scene load, when the arguments of
        // UseBuild are gone.
        builds.push_back({"Stage" + std::to_string(i), [autoStart](Scene& scene) {
                              scene.Create("GameManager")->AddComponent<GameManager>();
                              scene.Create("Starter")->AddComponent<GameStarter>(autoStart);
                          }});
    }
    SceneManager::SetBuildList(std::move(builds));
}

/// The build above on a fresh data folder with real settings and files.
struct StageFlowTest : ::testing::Test {
    engine::test::TempFolder folder;
    HeadlessHost host{HeadlessHostConfig{.dataFolder = folder.Path()}};
    // Needs the engine of the host, so it has to stay below it in the member order.
    game::test::AnsweringServices services{host.engine()};
    bool autoStart = false;

    // The leading :: is needed because this member hides the free function of the same name.
    // autoStart is read at the call, so a test has to set it first.
    void UseBuild(int stages) { ::UseBuild(stages, autoStart); }

    StoredSettings& settings() { return host.engine().settings(); }
    int ActiveIndex() { return SceneManager::GetActiveScene().buildIndex(); }

    /// Runs frames until the given stage is open; fails the test if it never opens.
    void StepUntilStage(int index) {
        // Waits for the GameManager as well as the index, because callers use the instance right
        // after this returns.
        ASSERT_TRUE(host.StepUntil([&] { return ActiveIndex() == index && GameManager::instance; }, 300))
            << "stage " << index << " never opened; active is " << ActiveIndex();
    }
};

TEST_F(StageFlowTest, EntrySceneWaitsForAnalyticsAndItsDelayThenOpensTheFirstStage) {
    UseBuild(3);
    SceneManager::LoadScene(0);
    host.Step();
    EXPECT_EQ(ActiveIndex(), 0);
    // Analytics launches once the services core has started and the network has been reached.
    ASSERT_TRUE(host.StepUntil([] { return Analytics::instance && Analytics::instance->launched(); }, 120));
    // One more frame lets the entry handler notice the launch and apply the frame settings checked
    // next.
    host.Step();
    EXPECT_EQ(Application::targetFrameRate(), 999);
    EXPECT_EQ(Application::vSyncCount(), 0);
    // Stays just short of the half second, so the entry scene must still be open.
    host.StepSeconds(0.4);
    EXPECT_EQ(ActiveIndex(), 0); // the start-up delay is half a second of game time
    StepUntilStage(1);
    // First run: the counters are created by the first stage's GameManager.
    EXPECT_EQ(settings().GetInt(GameManager::cumulativeStagePlayedKey, -1), 1);
    // The default of -1 tells a key that was never written from a stored number.
    EXPECT_EQ(settings().GetInt(GameManager::lastPlayedStageKey, -1), 1);
    // The entry scene's handler and analytics live on.
    EXPECT_TRUE(EntrySceneHandler::instance);
    EXPECT_TRUE(Analytics::instance);
}

TEST_F(StageFlowTest, NextStageWalksTheBuildThenTurnsRandomAfterTheLast) {
    UseBuild(3);
    SceneManager::LoadScene(0);
    StepUntilStage(1);
    LogCapture log;

    GameManager::instance->NextStage();
    StepUntilStage(2);
    EXPECT_EQ(settings().GetInt(GameManager::lastPlayedStageKey), 2);
    EXPECT_EQ(settings().GetInt(GameManager::cumulativeStagePlayedKey), 2);
    EXPECT_TRUE(
        log.Contains(LogLevel::Info, "(Analytics) LevelCompleted:1")); // the count before the increment

    GameManager::instance->NextStage();
    StepUntilStage(3);
    // Arriving at the last stage does not switch to random yet; leaving it through NextStage()
    // does.
    EXPECT_EQ(settings().GetInt(GameManager::randomizeStagesKey), 0);

    // The last scene of the build: from now on every next stage is random (1..3, this one included).
    std::set<int> seen;
    // With an even draw among three stages, the chance that forty rounds miss one of them is below
    // one in a million.
    for (int round = 0; round < 40; ++round) {
        GameManager::instance->NextStage();
        // Steps a fixed two frames, because the draw may pick the stage already open and the index
        // would then not show that a load took place.
        host.Step();
        host.Step();
        ASSERT_TRUE(GameManager::instance);
        seen.insert(ActiveIndex());
        EXPECT_EQ(settings().GetInt(GameManager::lastPlayedStageKey), ActiveIndex());
    }
    EXPECT_EQ(settings().GetInt(GameManager::randomizeStagesKey), 1);
    // The first stage counts 1, the two ordered moves bring it to 3, and the forty rounds to 43.
    EXPECT_EQ(settings().GetInt(GameManager::cumulativeStagePlayedKey), 43);
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
}

TEST(StageFlowRestart, ANewSessionOpensTheLastPlayedStage) {
    engine::test::TempFolder folder;
    auto activeIndex = [] { return SceneManager::GetActiveScene().buildIndex(); };
    {
        // Ends with the inner block; the second host gets the same folder, through which the
        // stored stage has to carry over.
        HeadlessHost host{HeadlessHostConfig{.dataFolder = folder.Path()}};
        game::test::AnsweringServices services{host.engine()};
        UseBuild(3, false);
        SceneManager::LoadScene(0);
        ASSERT_TRUE(host.StepUntil([&] { return activeIndex() == 1; }, 300));
        GameManager::instance->NextStage();
        ASSERT_TRUE(host.StepUntil([&] { return activeIndex() == 2; }, 10));
    }
    HeadlessHost host{HeadlessHostConfig{.dataFolder = folder.Path()}};
    game::test::AnsweringServices services{host.engine()};
    UseBuild(3, false);
    SceneManager::LoadScene(0);
    EXPECT_TRUE(host.StepUntil([&] { return activeIndex() == 2; }, 300));
    // Still 2 after the restart: reopening the last stage is not counted as another stage played.
    EXPECT_EQ(host.engine().settings().GetInt(GameManager::cumulativeStagePlayedKey), 2);
}

TEST_F(StageFlowTest, LoadingTheEntrySceneAgainLeavesItsDuplicatesInert) {
    UseBuild(2);
    SceneManager::LoadScene(0);
    StepUntilStage(1);
    // Kept across the second load to show that the surviving handler is the same object and not a
    // replacement.
    Ref<EntrySceneHandler> first = EntrySceneHandler::instance;
    SceneManager::LoadScene(0);
    // Leaves time for a second hand-over to happen, if there were one.
    host.StepFrames(60);
    EXPECT_EQ(EntrySceneHandler::instance, first);
    EXPECT_EQ(FindObjectsOfType<EntrySceneHandler>().size(), 1u);
    EXPECT_EQ(ActiveIndex(), 0); // nothing hands over again: the start-up happens once per session
}

TEST_F(StageFlowTest, AStoredStageTheBuildNoLongerHasFallsBackToTheFirstWithAnError) {
    UseBuild(2);
    // Stored before the entry scene loads, since that is where the value is read. With two stages
    // only 1 and 2 can be opened.
    settings().SetInt(GameManager::lastPlayedStageKey, 9);
    LogCapture log;
    SceneManager::LoadScene(0);
    StepUntilStage(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "n_lastPlayedStage = 9 is not a stage of this build"));
}

TEST_F(StageFlowTest, LeavingAStageErasesItsProgressBeforeAnnouncingTheChange) {
    UseBuild(2);
    SceneManager::LoadScene(0);
    StepUntilStage(1);
    // The two files show where the line is drawn: progress within the level is erased, while the
    // other save stays.
    const auto progressFile = std::filesystem::path(folder.Path()) / "LevelProgressSave_Car.pelko";
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the stage is left.
    std::ofstream(progressFile) << "{}";
    const auto keptFile = std::filesystem::path(folder.Path()) / "PiggyBank_v2.pelko";
    std::ofstream(keptFile) << "{}";

    // Proves that the handler ran; without it, the checks inside could be skipped unnoticed.
    bool announced = false;
    GameManager::instance->LevelAboutToChangeEvent.Subscribe([&] {
        announced = true;
        EXPECT_FALSE(std::filesystem::exists(progressFile));
        EXPECT_EQ(ActiveIndex(), 1); // still the old stage
    });
    GameManager::instance->LoadScene(2);
    // Already true without a frame step, so the event is raised inside the LoadScene call.
    EXPECT_TRUE(announced);
    StepUntilStage(2);
    EXPECT_TRUE(std::filesystem::exists(keptFile));
}

TEST_F(StageFlowTest, LevelEventsRunInOrder) {
    UseBuild(1);
    // Opens the stage directly, as the level events do not depend on the entry scene.
    SceneManager::LoadScene(1);
    host.Step();
    GameManager& manager = *GameManager::instance;
    std::vector<std::string> events;
    manager.LevelStartedEvent.Subscribe([&] { events.push_back("started"); });
    manager.LevelEndedEvent.Subscribe(
        [&] { events.push_back(manager.isLevelActive ? "ended while active" : "ended"); });
    manager.LevelSuccessEvent.Subscribe([&] { events.push_back("success"); });
    manager.LevelFailedEvent.Subscribe([&] { events.push_back("failed"); });
    manager.StartGame();
    EXPECT_TRUE(manager.isLevelActive);
    manager.EndGame(true);
    // A second end without a new start raises its events again, and the success flag follows the
    // latest call.
    manager.EndGame(false);
    EXPECT_EQ(events, (std::vector<std::string>{"started", "ended", "success", "ended", "failed"}));
    EXPECT_FALSE(manager.isLevelSuccessful);
}

TEST_F(StageFlowTest, TheFirstTapStartsTheLevelAndLaterTapsDoNothing) {
    UseBuild(1);
    SceneManager::LoadScene(1);
    host.StepFrames(3);
    auto* starter = FindObjectOfType<GameStarter>();
    ASSERT_NE(starter, nullptr);
    EXPECT_FALSE(GameManager::instance->isLevelActive);
    int starts = 0;
    GameManager::instance->LevelStartedEvent.Subscribe([&] { ++starts; });
    starter->OnPointerDown({});
    // The level is active after the first tap, so this one must not raise the start event again.
    starter->OnPointerDown({});
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(GameManager::instance->isLevelActive);
}

TEST_F(StageFlowTest, AutoStartStartsTwoFramesInAndIgnoresTaps) {
    // Must come before UseBuild, which copies the flag into the stage builders.
    autoStart = true;
    UseBuild(1);
    SceneManager::LoadScene(1);
    host.Step(); // built and started in this frame
    auto* starter = FindObjectOfType<GameStarter>();
    // With auto start on, a tap must not bring the start forward.
    starter->OnPointerDown({});
    EXPECT_FALSE(GameManager::instance->isLevelActive);
    host.Step();
    EXPECT_FALSE(GameManager::instance->isLevelActive);
    // The first frame builds the stage, the second still waits, and the level is active after the
    // third.
    host.Step();
    EXPECT_TRUE(GameManager::instance->isLevelActive);
}

TEST_F(StageFlowTest, AStageAsksForTheBannerAndIsToldNoManagerIsThere) {
    UseBuild(1);
    // Set up before the load, because the stage asks for the banner while it starts.
    LogCapture log;
    SceneManager::LoadScene(1);
    host.Step();
    EXPECT_TRUE(log.Contains(LogLevel::Info,
                             "AdsIntegration | AdsManager instance is null, ignoring banner request."));
}

TEST_F(StageFlowTest, LevelBasedProgressionCountsSuccessesAndTurnsRandomAfterTheLast) {
    // This scene is never loaded; it only takes index 0 so that the levels sit at 1 and 2.
    std::vector<SceneBuilder> builds{{"Entry", nullptr}};
    for (int i = 1; i <= 2; ++i) {
        builds.push_back({"Level" + std::to_string(i), [](Scene& scene) {
                              scene.Create("GameManager")->AddComponent<GameManager>();
                              scene.Create("Progress")->AddComponent<LevelBasedProgressionManager>();
                          }});
    }
    SceneManager::SetBuildList(std::move(builds));
    SceneManager::LoadScene(1);
    host.StepFrames(2);
    // A success only moves the stored numbers on, from level 1 to 2; the test loads the next scene
    // itself.
    GameManager::instance->EndGame(true);
    EXPECT_EQ(settings().GetInt(LevelBasedProgressionManager::lastPlayedLevelKey), 2);
    EXPECT_EQ(LevelBasedProgressionManager::GetTotalLevelsPlayed(), 2);
    SceneManager::LoadScene(2);
    host.StepFrames(2);
    // Success on the last level of the build switches the choice to random.
    GameManager::instance->EndGame(true);
    EXPECT_TRUE(LevelBasedProgressionManager::AreLevelsRandomized());
    const int next = settings().GetInt(LevelBasedProgressionManager::lastPlayedLevelKey);
    // The draw may repeat the level just played, so only the range can be checked.
    EXPECT_TRUE(next == 1 || next == 2) << next;
}

} // namespace
