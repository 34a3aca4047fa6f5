/*
 * Runs the end panel inside small real stages: the play time it counts, saves and shows, the
 * reveal when a level ends, and the button that leads on. UseBuild registers an empty entry scene
 * at index 0 and stages at 1 and 2; OpenStage loads the first stage and waits for the grid data,
 * and GameManager then starts and ends the level. The tests work on a temporary data folder, and
 * the restart test hands the same folder to two hosts in turn to see what survives.
 */
#include "game/ending/EndingController.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/input/Input.h"
#include "engine/log/LogCapture.h"
#include "engine/scene/SceneManager.h"
#include "engine/settings/StoredSettings.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ending/EndingPanelBuilder.h"
#include "game/ending/GameCanvasManager.h"
#include "game/ending/UiParticleEffect.h"
#include "game/flow/GameManager.h"
#include "game/grid/GridManager.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/scenes/StageBuild.h"
#include "tests/game/scenes/StageFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace engine;
using namespace game;

namespace {

/// A stand-in for the HUD: a canvas with one image, handed to the build as the HUD canvas.
void InstallFakeHud(StageBuild& build) {
    SceneObject* hud = build.scene.Create("FakeHud");
    hud->AddComponent<Canvas>()->sortingOrder = 0;
    build.hudCanvas = &RectTransform::Of(*hud);
    SceneObject* strip = build.scene.Create("HudStrip", &hud->transform());
    RectTransform::Of(*strip).SetAnchors({0, 1}, {1, 1});
    strip->AddComponent<Image>();
}

/// The managers the end panel works with.
std::vector<StageInstaller> Managers(bool withHud) {
    std::vector<StageInstaller> managers{&InstallCore, &InstallGrid};
    if (withHud) {
        // Listed ahead of InstallEnding so that build.hudCanvas is already set when the end panel
        // is installed.
        managers.emplace_back(&InstallFakeHud);
    }
    managers.emplace_back(&InstallEnding);
    return managers;
}

/// An empty entry scene, then two small stages with the end panel.
void UseBuild(bool withHud) {
    std::vector<SceneBuilder> builds{{"Entry", [](Scene&) {}}};
    // Both stages have the same name, so only the build index, 1 or 2, tells them apart.
    for (int i = 1; i <= 2; ++i) {
        // Captures withHud by value because the builder runs when the scene is loaded, after
        // UseBuild has returned.
        builds.push_back({"Small", [withHud](Scene& scene) {
                              BuildStage(scene, game::test::SmallStage(), game::test::SmallCatalog(),
                                         Managers(withHud));
                          }});
    }
    SceneManager::SetBuildList(std::move(builds));
}

// Searches again on each call, since loading a stage brings a new controller and a kept pointer
// would go stale. The result is null while no stage is open.
EndingController* Controller() {
    return FindObjectOfType<EndingController>();
}

/// A part of the end panel by its path under the panel's canvas.
SceneObject& PanelPart(std::string_view path) {
    Transform* found = Controller()->transform().Find(path);
    EXPECT_NE(found, nullptr) << path;
    return found->sceneObject();
}

int ActiveIndex() {
    return SceneManager::GetActiveScene().buildIndex();
}

/// Opens stage 1 and runs until the grid's saved state is in.
void OpenStage(HeadlessHost& host) {
    SceneManager::LoadScene(1);
    ASSERT_TRUE(host.StepUntil(
        [] {
            // Tested in this order so that neither the controller nor the grid manager is used
            // before it exists.
            return Controller() != nullptr && GridManager::instance && GridManager::instance->dataLoaded();
        },
        60));
}

/// A finger tap on the middle of an element, as a player (or the autoplay bot) gives it.
void Tap(HeadlessHost& host, const RectTransform& rect) {
    // Taken once, so press and release land on the same spot even if the element moves in between.
    const Vector2 at = rect.ScreenRect().center();
    Input::InjectTouch(1, TouchPhase::Began, at);
    // Press and release go into separate frames, so the input system sees a press first and its
    // end a frame later.
    host.Step();
    Input::InjectTouch(1, TouchPhase::Ended, at);
    host.Step();
}

struct EndingTest : ::testing::Test {
    // Has to come before the host, which takes its path; in reverse order of destruction the host
    // is also gone before the folder object.
    engine::test::TempFolder folder;
    HeadlessHost host{HeadlessHostConfig{.dataFolder = folder.Path()}};
};

TEST_F(EndingTest, TimerShowsTwoDigitMinutesAndTruncatedSecondsWithoutAnHourPart) {
    UseBuild(false);
    OpenStage(host);
    EndingController& controller = *Controller();
    // Seconds are cut off, not rounded: 75.9 is one minute and 15.9 seconds and shows 15s. From
    // 3599 on the text stays at 59min 55s, however large the value.
    const struct {
        float seconds;
        const char* shown;
    } cases[] = {
        {0, "00min 00s"},       {61.5f, "01min 01s"}, {75.9f, "01min 15s"}, {599.99f, "09min 59s"},
        {3598.9f, "59min 58s"}, {3599, "59min 55s"},  {3600, "59min 55s"},  {7322, "59min 55s"},
    };
    for (const auto& c : cases) {
        // Set and drawn without a frame in between, so the running count cannot change the value
        // under test.
        controller.elapsedTime = c.seconds;
        controller.UpdateTimerUI();
        EXPECT_EQ(controller.timerText->text(), c.shown) << c.seconds << " s";
    }
}

TEST_F(EndingTest, TimeCountsOnlyWhileTheLevelIsActiveInScaledTime) {
    UseBuild(false);
    OpenStage(host);
    EndingController& controller = *Controller();
    host.StepSeconds(2);
    EXPECT_EQ(controller.elapsedTime, 0); // not started yet

    GameManager::instance->StartGame();
    Time::SetTimeScale(2);
    // Three stepped seconds at time scale 2 add six to the count; the tolerance covers frame
    // rounding.
    host.StepSeconds(3);
    EXPECT_NEAR(controller.elapsedTime, 6, 0.1);

    Time::SetTimeScale(1);
    GameManager::instance->EndGame(true);
    // Read straight after EndGame, so the two further seconds would show up as a difference if the
    // count still ran.
    const float atEnd = controller.elapsedTime;
    host.StepSeconds(2);
    EXPECT_EQ(controller.elapsedTime, atEnd);
}

TEST(EndingRestart, ElapsedTimeResumesFromTheLastSaveAtMostFiveSecondsBehind) {
    // Lives outside the inner block, so the second host finds the files that the first one wrote.
    engine::test::TempFolder folder;
    {
        HeadlessHost host{HeadlessHostConfig{.dataFolder = folder.Path()}};
        UseBuild(false);
        OpenStage(host);
        GameManager::instance->StartGame();
        host.StepSeconds(12);
        ASSERT_NEAR(Controller()->elapsedTime, 12, 0.1);
    } // the app is killed mid-stage
    HeadlessHost host{HeadlessHostConfig{.dataFolder = folder.Path()}};
    UseBuild(false);
    OpenStage(host);
    // Read before StartGame, while the count stands still, so it is the loaded value alone.
    const float resumed = Controller()->elapsedTime;
    EXPECT_NEAR(resumed, 10, 0.1); // the save at 10 s; the two seconds after it are lost
    GameManager::instance->StartGame();
    host.StepSeconds(1);
    EXPECT_NEAR(Controller()->elapsedTime, resumed + 1, 0.1);
}

TEST_F(EndingTest, ADamagedTimeRecordStartsTheCountAtZeroWithAnError) {
    // The first record is cut off before its closing brace; the second is well formed but holds a
    // negative time. Both must be refused.
    for (const char* stored : {"{\"timer\": 4", "{\"timer\":-40}"}) {
        // The unnamed stream is destroyed at the end of the statement, which writes and closes the
        // file before the stage loads it.
        std::ofstream(std::filesystem::path(folder.Path()) / "LevelProgressSave_elapsedTime.pelko") << stored;
        LogCapture log;
        UseBuild(false);
        OpenStage(host);
        EXPECT_EQ(Controller()->elapsedTime, 0) << stored;
        EXPECT_GE(log.Count(LogLevel::Error), 1) << stored;
    }
}

TEST_F(EndingTest, LevelEndShowsThePanelWithTimeAndDestroyedCountAndHidesTheHud) {
    UseBuild(true);
    OpenStage(host);
    SceneObject* hud = GameCanvasManager::instance ? &GameCanvasManager::instance->sceneObject() : nullptr;
    ASSERT_NE(hud, nullptr) << "the HUD got no GameCanvasManager";
    EXPECT_EQ(hud->name(), "FakeHud");
    CanvasGroup& hudGroup = *hud->GetComponent<CanvasGroup>();
    CanvasGroup& panelGroup = *Controller()->GetComponent<CanvasGroup>();
    EXPECT_EQ(hudGroup.alpha(), 1);
    EXPECT_EQ(panelGroup.alpha(), 0);
    EXPECT_FALSE(panelGroup.blocksRaycasts()); // the hidden panel lets taps through to the play area
    EXPECT_FALSE(Controller()->confeti->isPlaying());

    // Six entries for one and the same cell: the resources text goes by the number of entries,
    // hence the 6 expected below.
    GridManager::instance->gridData()->removedBreakablePoses.assign(6, Vector2Int{0, 0});
    // The level was never started, so this value stands still until the panel shows it, cut to
    // 01min 15s.
    Controller()->elapsedTime = 75.9f;
    GameManager::instance->EndGame(true);
    // Gives the fades time to finish, since the alphas below are compared with their exact end
    // values.
    host.StepSeconds(1);

    EXPECT_EQ(PanelPart("EndPanel/TextHolder/DestroyedRow/DestroyedText").GetComponent<Text>()->text(),
              std::to_string(GridManager::instance->GetDestroyedBreakablesCount()));
    EXPECT_EQ(Controller()->resourcesText->text(), "6"); // one per breakable gone, none added
    EXPECT_EQ(Controller()->timerText->text(), "01min 15s");
    EXPECT_EQ(hudGroup.alpha(), 0);
    EXPECT_FALSE(hudGroup.blocksRaycasts());
    EXPECT_EQ(panelGroup.alpha(), 1);
    EXPECT_TRUE(Controller()->confeti->isPlaying());
    EXPECT_TRUE(Controller()->sparcle->isPlaying());
}

TEST_F(EndingTest, NextCityButtonTappedOnScreenLoadsTheNextStageWithoutAHud) {
    UseBuild(false);
    OpenStage(host);
    // Starts after stage 1 has opened, so the error count at the end covers play, the level end
    // and the change to stage 2.
    LogCapture log;
    // Confirms the setup: with no HUD in the build there is no canvas manager, and the end of the
    // level has to work without one.
    EXPECT_FALSE(GameCanvasManager::instance);
    GameManager::instance->StartGame();
    host.StepSeconds(1);
    GameManager::instance->EndGame(true);

    auto& button = *PanelPart("EndPanel/NextLevelButton").GetComponent<Button>();
    ASSERT_TRUE(host.StepUntil(
        [&] {
            // The button and the panel's canvas group each decide whether a tap gets through, so
            // both are awaited.
            return button.IsInteractable() && Controller()->GetComponent<CanvasGroup>()->blocksRaycasts();
        },
        180))
        << "the button never became reachable";
    // A real touch instead of onClick.Invoke, so the path from screen position to button is tested
    // as well.
    Tap(host, *button.GetComponent<RectTransform>());
    ASSERT_TRUE(host.StepUntil([] { return ActiveIndex() == 2 && Controller() != nullptr; }, 10));
    EXPECT_EQ(host.engine().settings().GetInt(GameManager::lastPlayedStageKey), 2);
    EXPECT_EQ(Controller()->elapsedTime, 0); // a new stage starts its own count
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

} // namespace
