/*
 * Brings up the measurement SDKs in sequence and passes game milestones on to them. Start runs
 * StartChain, which waits for the services core and the network, then calls AfterAppLovinInit;
 * that starts the SDKs, raises the launched event and hands over to LaunchRoutine, which sends the
 * launch events once its own waits are over. The static reporting calls can come at any time, so
 * they check for the shared instance, and LogGenericEvent also asks each SDK whether it has
 * started.
 */
#include "game/services/Analytics.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "game/persistence/GameVersionHandler.h"
#include "game/services/FirebaseManager.h"
#include "game/services/GameServicesManager.h"
#include "game/services/InternetReachabilityManager.h"
#include "sdk/analytics/DesignAnalytics.h"
#include "sdk/attribution/Attribution.h"
#include "sdk/social/Social.h"

#include <fmt/core.h>

namespace game {

namespace {

/// The attribution tokens of stage 2's milestones: its first layer and its twelfth.
struct LayerTokens {
    int layerIndex;
    std::string_view first;
    std::string_view second;
};
// LogLayerCompleted scans these rows by layerIndex and sends both tokens of a matching row.
constexpr LayerTokens STAGE_TWO_TOKENS[] = {{1, "gq2nfy", "hz8bwk"}, {12, "tm3kxe", "pw7rdj"}};

void ActivateSocialApp() {
    sdk::Social::Get().ActivateApp();
}

} // namespace

// --- Lifecycle ---

void Analytics::Awake() {
    SingletonComponent::Awake();
    // Asked only after the base Awake, which does the registering. A duplicate returns before it
    // could be kept across scene loads.
    if (IsStray()) {
        Log("Duplicate Analytics object. Are you loading EntryScene twice?");
        return;
    }
    engine::DontDestroyOnLoad(&sceneObject());
}

void Analytics::Start() {
    // A duplicate can still get this call; without the check it would run a second chain and start
    // the SDKs again.
    if (IsStray()) {
        return;
    }
    StartRoutine(StartChain());
}

void Analytics::OnApplicationPause(bool paused) {
    if (paused || IsStray()) {
        return;
    }
    // Before the social SDK is up nothing is sent here; the completion in AfterAppLovinInit
    // activates the app itself.
    if (sdk::Social::Get().IsInitialized()) {
        ActivateSocialApp();
        Log("Resume game for FB.");
    }
}

// --- Start chain ---

engine::Routine Analytics::StartChain() {
    // A null reference counts as not ready, so the chain keeps waiting instead of failing.
    co_await engine::WaitUntil([this] {
        const GameServicesManager* services = gameServices.Get();
        return services != nullptr && services->initialized;
    });
    co_await engine::WaitUntil([] { return InternetReachabilityManager::reachable; });
    Log("Services initialised and the internet reachable; starting the ad SDK.");
    // The ad-mediation SDK starts here, with AfterAppLovinInit as its completion (the advertising
    // subsystem hooks its start in at this point); until it does, the chain goes on as after that start.
    AfterAppLovinInit();
}

void Analytics::AfterAppLovinInit() {
    Log("Begin GameAnalytics init.");
    sdk::DesignAnalytics& design = sdk::DesignAnalytics::Get();
    design.Initialize();
    design.SubscribeImpressions("max");

    Log("Begin Adjust init.");
    sdk::Attribution::Get().Start(sdk::AttributionConfig{
        .appToken = adjustAndroidToken,
        .environment = developmentBuild ? sdk::AttributionConfig::Environment::Sandbox
                                        : sdk::AttributionConfig::Environment::Production,
        .costDataInAttribution = true,
        .adServicesInfoReading = true,
        .idfaReading = true,
        .skanAttribution = true,
        .logLevel = sdk::AttributionConfig::LogLevel::Verbose});

    Log("Begin Facebook init.");
    sdk::Social& social = sdk::Social::Get();
    // An SDK that is already up is activated at once; otherwise activation has to wait for the
    // Init completion.
    if (social.IsInitialized()) {
        Log("Facebook is already initialized.");
        social.SetAdvertiserTrackingEnabled(true);
        ActivateSocialApp();
    } else {
        // Captures nothing and fetches the SDK again, so the completion does not depend on this
        // component still existing. It also runs after a failed start, hence the check.
        social.Init([] {
            sdk::Social& initialised = sdk::Social::Get();
            if (!initialised.IsInitialized()) {
                Log("Facebook init failed!");
                return;
            }
            initialised.SetDataProcessingOptions({"LDU"}, 0, 0);
            ActivateSocialApp();
        });
    }

    // The game does not wait for the social SDK.
    launched_ = true;
    // launched_ is already true here, so a handler that asks launched() sees the new state.
    SDKInitLaunchedEvent.Invoke();
    StartRoutine(LaunchRoutine());
}

engine::Routine Analytics::LaunchRoutine() {
    // The waits run one after another, so the slowest service sets the delay. If one never comes
    // up, none of the launch events go out and launchEventsSent_ stays false.
    co_await engine::WaitUntil([] { return sdk::DesignAnalytics::Get().IsInitialized(); });
    co_await engine::WaitUntil([] {
        const FirebaseManager* firebase = FirebaseManager::instance.Get();
        return firebase != nullptr && firebase->firebaseInitialized;
    });
    co_await engine::WaitUntil([] { return sdk::Attribution::Get().IsEnabled(); });
    co_await engine::WaitFrames(1);

    const bool firstLaunch = GameVersionHandler::GetVersionInfo().firstInstall;
    // Straight to design analytics, not through LogGenericEvent: the social SDK gets no launch event.
    sdk::DesignAnalytics::Get().NewDesignEvent(std::string("GameLaunched:") +
                                               (firstLaunch ? "First" : "Regular"));
    FirebaseManager::LogEvent("GameLaunched", {{"FirstLaunch", firstLaunch ? "True" : "False"}});
    sdk::Attribution::Get().TrackEvent(LAUNCH_TOKEN);
    launchEventsSent_ = true;
}

// --- Reporting ---

void Analytics::Log(std::string_view message) {
    if (instance) {
        engine::Log::Info("(Analytics) {}", message);
    } else {
        engine::Log::Info("(Analytics - Not Initialized) {}", message);
    }
}

void Analytics::LogGenericEvent(std::string_view eventName) {
    Log(eventName);
    if (!instance) {
        return;
    }
    // The two SDKs are checked separately, so one that is still starting misses the event without
    // holding back the other.
    if (sdk::Social& social = sdk::Social::Get(); social.IsInitialized()) {
        social.LogAppEvent(eventName);
    }
    if (sdk::DesignAnalytics& design = sdk::DesignAnalytics::Get(); design.IsInitialized()) {
        design.NewDesignEvent(eventName);
    }
}

void Analytics::LogLevelCompleted(int levelIndex) {
    if (!instance) {
        return;
    }
    // Stage 3 gives the generic event "LevelCompleted:3" and the progression event "level_3".
    LogGenericEvent(fmt::format("LevelCompleted:{}", levelIndex));
    // Progression events go to the SDK whether it has started or not: it keeps them until it has.
    sdk::DesignAnalytics::Get().NewProgressionEvent(sdk::DesignAnalytics::ProgressionStatus::Complete,
                                                    fmt::format("level_{}", levelIndex));
    FirebaseManager::LogEvent("LevelCompleted", {{"LevelIndex", levelIndex}});
}

void Analytics::LogLayerCompleted(int levelIndex, int layerIndex) {
    // Comes before the instance check, so these tokens do not depend on it. Stage 2, layer 12
    // sends the second row's pair, then "LayerCompleted:2:12"; stage 2, layer 5 matches no row and
    // sends only the layer events.
    if (levelIndex == 2) {
        for (const LayerTokens& tokens : STAGE_TWO_TOKENS) {
            if (tokens.layerIndex == layerIndex) {
                sdk::Attribution& attribution = sdk::Attribution::Get();
                attribution.TrackEvent(tokens.first);
                attribution.TrackEvent(tokens.second);
            }
        }
    }
    if (!instance) {
        return;
    }
    LogGenericEvent(fmt::format("LayerCompleted:{}:{}", levelIndex, layerIndex));
    FirebaseManager::LogEvent("LayerCompleted", {{"LevelIndex", levelIndex}, {"LayerIndex", layerIndex}});
}

void Analytics::LogAdjustEvent(std::string_view token) {
    Log(fmt::format("{} | Adjust)", token));
    if (instance) {
        sdk::Attribution::Get().TrackEvent(token);
    }
}

} // namespace game
