#include "game/scenes/GameBuild.h"

#include "engine/core/Engine.h"
#include "engine/files/DataFolder.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/car/CarInstaller.h"
#include "game/collect/CollectInstaller.h"
#include "game/demolition/EffectManager.h"
#include "game/economy/BuffManager.h"
#include "game/economy/StatManager.h"
#include "game/ending/EndingInstaller.h"
#include "game/flow/EntrySceneHandler.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameStarter.h"
#include "game/flow/SceneLoaders.h"
#include "game/grid/GridManager.h"
#include "game/hud/HudInstaller.h"
#include "game/persistence/GameVersionHandler.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CameraController.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/InputManager.h"
#include "game/presentation/SoundLibrary.h"
#include "game/presentation/TouchSurface.h"
#include "game/roads/DevDemolisher.h"
#include "game/roads/RoadLoopInstaller.h"
#include "game/scenes/StageLoader.h"
#include "game/services/Analytics.h"
#include "game/toolkit/AmbianceManager.h"
#include "game/upgrades/UpgradeInstaller.h"

#include <algorithm>
#include <cstdlib>

#ifndef DEMOLITION_SOURCE_DIR
#define DEMOLITION_SOURCE_DIR "."
#endif

namespace game {

using namespace engine;

namespace {

void LogFaults(const std::vector<ContentFault>& faults) {
    for (const ContentFault& fault : faults) {
        Log::Error("{}", fault.ToString());
    }
}

/// A full-screen, see-through interface surface under every other element: the play area. A press that
/// no button takes lands here, which is how a tap starts the level.
void AddPlayArea(Scene& scene) {
    SceneObject* canvasObject = scene.Create("PlayAreaCanvas");
    canvasObject->AddComponent<Canvas>()->sortingOrder = -100;
    RectTransform::Of(*canvasObject);
    SceneObject* surface = scene.Create("PlayArea", &canvasObject->transform());
    RectTransform& rect = RectTransform::Of(*surface);
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({0, 0});
    surface->AddComponent<Image>()->SetColor(Color{1, 1, 1, 0});
    surface->AddComponent<GameStarter>();
    surface->AddComponent<TouchSurface>();
}

/// The camera rig: it looks at the city from the south-west at a fixed direction, follows the car and
/// zooms out as parts are added; the stage's ambiance sets the light.
void AddStageView(Scene& scene, const StageDef& stage) {
    scene.Create("Ambiance")->AddComponent<AmbianceManager>();
    SceneObject* cameraObject = scene.Create("Main Camera");
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->SetTagMain(true);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(CameraController::INITIAL_CAMERA_ZOOM);
    camera->SetBackgroundColor(Color{0.55f, 0.75f, 0.95f, 1});
    const float side = static_cast<float>(stage.gridSide) * STAGE_CELL_SIZE;
    camera->SetFarClipPlane(std::max(200.0f, side * 6));
    cameraObject->transform().SetPosition({-0.55f * side, 1.8f * side, -1.45f * side});
    cameraObject->transform().LookAt({0, 0, 0.05f * side});
    auto* follow = cameraObject->AddComponent<CameraController>();
    follow->zoomPerCarPart = 3;
    follow->zoomAmount = 1.5f;
    follow->zoomSpeed = 2;
    follow->followSpeed = 2;
    follow->cameraDistance = 40;
    follow->yOffset = 0;
    auto* cameras = scene.Create("CameraManager")->AddComponent<CameraManager>();
    cameras->mainCam = camera;
    cameras->gameCam = camera;

    // The land the city stands on, so that a cleared cell shows ground rather than sky. Its top lies a
    // little under the cells' own plates.
    SceneObject* ground = scene.Create("Ground");
    ground->transform().SetPosition({0, -0.16f, 0});
    ground->AddComponent<MeshFilter>(
        MeshBuilder::Box({side + 1.5f, 0.3f, side + 1.5f}, Color{0.48f, 0.72f, 0.38f, 1}));
    ground->AddComponent<MeshRenderer>(std::make_shared<Material>(Shader::TOON_OPAQUE));
}

} // namespace

engine::SceneBuilder MakeEntrySceneBuilder() {
    return {"EntryScene", [](Scene& scene) {
                // Created first so that a first start wipes the settings before anyone reads them.
                scene.Create("GameVersionHandler")->AddComponent<GameVersionHandler>();
                auto* analytics = scene.Create("Analytics")->AddComponent<Analytics>();
                SceneObject* entry = scene.Create("EntrySceneHandler");
                entry->AddComponent<EntrySceneHandler>(analytics);
                entry->AddComponent<TargetSceneLoader>();
            }};
}

std::vector<StageManagerInstaller> StageManagers(const StageOptions& options) {
    std::vector<StageManagerInstaller> installers{
        [](Scene& scene, const StageDef&, const StageSceneObjects&) {
            scene.Create("GameManager")->AddComponent<GameManager>();
            // The saver wakes before every manager that restores from it.
            scene.Create("LevelProgressSaver")->AddComponent<LevelProgressSaver>();
            // Input first: updates run in creation order, so the car sees a touch in the frame after it.
            scene.Create("InputManager")->AddComponent<InputManager>();
            scene.Create("StatManager")->AddComponent<StatManager>();
            scene.Create("BuffManager")->AddComponent<BuffManager>();
            scene.Create("AudioManager")->AddComponent<AudioManager>(SoundLibrary::MakeAudioData());
            AddPlayArea(scene);
        },
        InstallGridManager,
        InstallEffectManager,
        InstallRoadLoop,
        MakeCarInstaller(options.dev),
        // The car's pile rides on the car, so the collection comes after it.
        InstallCollection,
        [](Scene& scene, const StageDef& stage, const StageSceneObjects&) { AddStageView(scene, stage); },
        // The HUD holds the gold the buttons price against; the buttons also look up the car.
        InstallHud,
        [](Scene& scene, const StageDef& stage, const StageSceneObjects& objects) {
            InstallUpgradeButtons(scene, stage, objects);
        },
        InstallEnding,
    };
    if (options.dev || options.autoDemolishInterval > 0) {
        installers.push_back([interval = options.autoDemolishInterval](Scene& scene, const StageDef&,
                                                                       const StageSceneObjects&) {
            scene.Create("DevDemolisher")->AddComponent<DevDemolisher>(interval);
        });
    }
    return installers;
}

GameBuild MakeGameBuild(const std::string& stagesFolder, const StageOptions& options) {
    GameBuild build;
    build.scenes.push_back(MakeEntrySceneBuilder());
    const std::vector<std::string> files = ListStageFiles(stagesFolder);
    if (files.empty()) {
        Log::Error("No stage files in '{}'", stagesFolder);
        build.complete = false;
    }
    for (const std::string& file : files) {
        StageLoadResult loaded = LoadStage(file);
        if (!loaded.ok()) {
            Log::Error("Stage file '{}' is broken and left out of the game:", file);
            LogFaults(loaded.faults);
            build.complete = false;
            continue;
        }
        build.stageFiles.push_back(file);
        build.scenes.push_back(MakeStageSceneBuilder(std::move(loaded.stage), std::move(loaded.breakables),
                                                     StageManagers(options)));
    }
    return build;
}

bool MakeSingleStageScene(const std::string& stageFile, engine::SceneBuilder& out,
                          const StageOptions& options) {
    StageLoadResult loaded = LoadStage(stageFile);
    if (!loaded.ok()) {
        Log::Error("Stage file '{}' is broken:", stageFile);
        LogFaults(loaded.faults);
        return false;
    }
    out =
        MakeStageSceneBuilder(std::move(loaded.stage), std::move(loaded.breakables), StageManagers(options));
    return true;
}

std::string DefaultContentFolder() {
    if (const char* fromEnvironment = std::getenv("DEMOLITION_CONTENT");
        fromEnvironment != nullptr && *fromEnvironment) {
        return fromEnvironment;
    }
    return JoinPath(DEMOLITION_SOURCE_DIR, "content");
}

} // namespace game
