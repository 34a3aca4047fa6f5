#include "game/scenes/GameBuild.h"

#include "engine/core/Engine.h"
#include "engine/files/DataFolder.h"
#include "engine/log/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/EntrySceneHandler.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameStarter.h"
#include "game/flow/SceneLoaders.h"
#include "game/persistence/GameVersionHandler.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/scenes/StageLoader.h"
#include "game/services/Analytics.h"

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

std::vector<StageManagerInstaller> StageManagers() {
    return {
        [](Scene& scene, const StageDef&, const StageSceneObjects&) {
            scene.Create("GameManager")->AddComponent<GameManager>();
            scene.Create("LevelProgressSaver")->AddComponent<LevelProgressSaver>();
            AddPlayArea(scene);
        },
    };
}

GameBuild MakeGameBuild(const std::string& stagesFolder) {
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
        build.scenes.push_back(MakeStageSceneBuilder(std::move(loaded.stage), std::move(loaded.breakables), StageManagers()));
    }
    return build;
}

bool MakeSingleStageScene(const std::string& stageFile, engine::SceneBuilder& out) {
    StageLoadResult loaded = LoadStage(stageFile);
    if (!loaded.ok()) {
        Log::Error("Stage file '{}' is broken:", stageFile);
        LogFaults(loaded.faults);
        return false;
    }
    out = MakeStageSceneBuilder(std::move(loaded.stage), std::move(loaded.breakables), StageManagers());
    return true;
}

std::string DefaultContentFolder() {
    if (const char* fromEnvironment = std::getenv("DEMOLITION_CONTENT"); fromEnvironment != nullptr && *fromEnvironment) {
        return fromEnvironment;
    }
    return JoinPath(DEMOLITION_SOURCE_DIR, "content");
}

} // namespace game
