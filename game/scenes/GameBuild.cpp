#include "game/scenes/GameBuild.h"

#include "engine/core/Engine.h"
#include "engine/files/DataFolder.h"
#include "engine/log/Log.h"
#include "game/flow/EntrySceneHandler.h"
#include "game/flow/SceneLoaders.h"
#include "game/persistence/GameVersionHandler.h"
#include "game/scenes/StageLoader.h"
#include "game/services/Analytics.h"
#include "game/upgrades/EconomyContent.h"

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

/// The economy tables of the run, read once; a broken file gives its faults and the built-in values.
std::shared_ptr<const EconomyContent> LoadEconomy(const std::string& contentFolder) {
    auto economy = std::make_shared<EconomyContent>(LoadEconomyContent(JoinPath(contentFolder, "economy.json")));
    LogFaults(economy->faults);
    return economy;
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

engine::SceneBuilder MakeStageSceneBuilder(StageDef stage, BreakableCatalog breakables,
                                           std::shared_ptr<const EconomyContent> economy,
                                           const StageOptions& options) {
    std::string name = stage.name;
    return {std::move(name), [stage = std::move(stage), breakables = std::move(breakables),
                              economy = std::move(economy), options](Scene& scene) {
                BuildStage(scene, stage, breakables, GameStageInstallers(), economy.get(), options);
            }};
}

GameBuild MakeGameBuild(const std::string& contentFolder, const StageOptions& options) {
    GameBuild build;
    build.scenes.push_back(MakeEntrySceneBuilder());
    build.economy = LoadEconomy(contentFolder);
    const std::string stagesFolder = JoinPath(contentFolder, "stages");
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
        build.scenes.push_back(
            MakeStageSceneBuilder(std::move(loaded.stage), std::move(loaded.breakables), build.economy, options));
    }
    return build;
}

bool MakeSingleStageScene(const std::string& stageFile, const GameBuild& build, engine::SceneBuilder& out,
                          const StageOptions& options) {
    StageLoadResult loaded = LoadStage(stageFile);
    if (!loaded.ok()) {
        Log::Error("Stage file '{}' is broken:", stageFile);
        LogFaults(loaded.faults);
        return false;
    }
    out = MakeStageSceneBuilder(std::move(loaded.stage), std::move(loaded.breakables), build.economy, options);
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
