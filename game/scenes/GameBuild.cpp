#include "game/scenes/GameBuild.h"

#include "engine/ui/EventSystem.h"

#include "engine/core/Engine.h"
#include "engine/files/DataFolder.h"
#include "engine/log/Log.h"
#include "engine/ui/Text.h"
#include "game/ads/AppLovinAdIntegrationProvider.h"
#include "game/flow/EntrySceneHandler.h"
#include "game/flow/SceneLoaders.h"
#include "game/grid/RemoteLevelGridDataFetcher.h"
#include "game/persistence/GameVersionHandler.h"
#include "game/scenes/GameContent.h"
#include "game/scenes/StageLoader.h"
#include "game/services/Analytics.h"
#include "game/services/FirebaseManager.h"
#include "game/services/GameServicesManager.h"
#include "game/services/InternetReachabilityManager.h"
#include "game/services/NoConnectionPrompt.h"
#include "game/services/NotificationPermissionRequester.h"
#include "game/upgrades/EconomyContent.h"
#include "game/upgrades/RemoteEconomyDataFetcher.h"

#include <algorithm>
#include <cstdlib>

#ifndef DEMOLITION_SOURCE_DIR
#define DEMOLITION_SOURCE_DIR "."
#endif

namespace game {

using namespace engine;

namespace {

// The attribution application token of the local stand-in (the real SDK's belongs to its project settings).
constexpr const char* ATTRIBUTION_APP_TOKEN = "demolition-local";

void LogFaults(const std::vector<ContentFault>& faults) {
    for (const ContentFault& fault : faults) {
        Log::Error("{}", fault.ToString());
    }
}

} // namespace

engine::SceneBuilder MakeEntrySceneBuilder(const EntryOptions& options) {
    return {
        "EntryScene", [options](Scene& scene) {
            // Created first so that a first start wipes the settings before anyone reads them.
            scene.Create("GameVersionHandler")->AddComponent<GameVersionHandler>();

            // The online services: the core, the network probe with its prompt, the remote
            // configuration and the two payload fetchers it feeds. All of them outlive the scene.
            auto* services = scene.Create("GameServicesManager")->AddComponent<GameServicesManager>();
            services->debugMode = options.dev;
            const NoConnectionPrompt prompt = BuildNoConnectionPrompt(scene);
            auto* reachability = scene.Create("InternetReachabilityManager")
                                     ->AddComponent<InternetReachabilityManager>(options.probeServers);
            reachability->canvas = prompt.canvas;
            reachability->lastStatusText = prompt.statusText;
            reachability->developmentBuild = options.dev;
            // Asked by the services platform as the last step of its start, for push messaging.
            scene.Create("NotificationPermissionRequester")->AddComponent<NotificationPermissionRequester>();
            scene.Create("FirebaseManager")->AddComponent<FirebaseManager>()->developmentBuild = options.dev;
            scene.Create("RemoteLevelGridDataFetcher")
                ->AddComponent<RemoteLevelGridDataFetcher>()
                ->developmentBuild = options.dev;
            scene.Create("RemoteEconomyDataFetcher")
                ->AddComponent<RemoteEconomyDataFetcher>()
                ->developmentBuild = options.dev;

            // The run's input event system, kept across loads; a stage's own removes itself beside it.
            SceneObject* events = scene.Create("EventSystem");
            events->AddComponent<engine::EventSystem>();
            engine::DontDestroyOnLoad(events);

            // The ads object: its provider, the ads manager and the ad reporting, all kept for the run.
            const AdsObjects ads = BuildAdsObject(scene, options.ads, options.dev);

            auto* analytics = scene.Create("Analytics")->AddComponent<Analytics>();
            analytics->gameServices = services;
            analytics->adjustAndroidToken = ATTRIBUTION_APP_TOKEN;
            analytics->adjustIOSToken = ATTRIBUTION_APP_TOKEN;
            analytics->developmentBuild = options.dev;
            // The mediation SDK starts once the services are up and the network reachable, which is when
            // analytics launches (analytics knows no ads; the ads side listens).
            if (AppLovinAdIntegrationProvider* mediation = ads.mediation.Get()) {
                analytics->SDKInitLaunchedEvent.Subscribe(mediation,
                                                          [mediation] { mediation->StartSDK({}); });
            }
            SceneObject* entry = scene.Create("EntrySceneHandler");
            entry->AddComponent<EntrySceneHandler>(analytics);
            entry->AddComponent<TargetSceneLoader>();
        }};
}

engine::SceneBuilder MakeStageSceneBuilder(StageDef stage, BreakableCatalog breakables,
                                           std::shared_ptr<const EconomyContent> economy,
                                           const StageOptions& options,
                                           std::shared_ptr<const PopupsContent> popups,
                                           std::shared_ptr<const OffersContent> offers) {
    std::string name = stage.name;
    return {std::move(name),
            [stage = std::move(stage), breakables = std::move(breakables), economy = std::move(economy),
             options, popups = std::move(popups), offers = std::move(offers)](Scene& scene) {
                BuildStage(scene, stage, breakables, GameStageInstallers(), economy.get(), options,
                           popups.get(), offers.get());
            }};
}

GameBuild MakeGameBuild(const std::string& contentFolder, const StageOptions& options, AdsProviderKind ads) {
    auto content = std::make_shared<GameContent>(LoadGameContent(contentFolder));
    LogFaults(content->faults);
    GameBuild build;
    build.scenes.push_back(MakeEntrySceneBuilder(
        {.dev = options.dev,
         .probeServers = InternetReachabilityManager::LoadProbeServers(ProbeServersPathIn(contentFolder)),
         .ads = ads}));
    build.complete = content->complete;
    // The stages share the run's economy: one read, one record, whatever stage is open.
    build.economy = std::shared_ptr<const EconomyContent>(content, &content->economy);
    build.popups = std::shared_ptr<const PopupsContent>(content, &content->popups);
    build.offers = std::shared_ptr<const OffersContent>(content, &content->offers);
    for (const StageContent& stage : content->stages) {
        build.stageFiles.push_back(stage.file);
        build.scenes.push_back(MakeStageSceneBuilder(stage.stage, content->breakables, build.economy, options,
                                                     build.popups, build.offers));
    }
    build.content = std::move(content);
    return build;
}

bool MakeSingleStageScene(const std::string& stageFile, const GameBuild& build, engine::SceneBuilder& out,
                          const StageOptions& options) {
    StageLoadResult loaded =
        build.content != nullptr ? LoadExtraStage(*build.content, stageFile) : LoadStage(stageFile);
    if (!loaded.ok()) {
        Log::Error("Stage file '{}' is broken:", stageFile);
        LogFaults(loaded.faults);
        return false;
    }
    out = MakeStageSceneBuilder(std::move(loaded.stage), std::move(loaded.breakables), build.economy, options,
                                build.popups, build.offers);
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
