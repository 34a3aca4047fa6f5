#include "game/services/Analytics.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "game/services/GameServicesManager.h"
#include "game/services/InternetReachabilityManager.h"

#include <fmt/core.h>

namespace game {

void Analytics::Awake() {
    SingletonComponent::Awake();
    if (IsStray()) {
        Log("Duplicate Analytics object. Are you loading EntryScene twice?");
        return;
    }
    engine::DontDestroyOnLoad(&sceneObject());
}

void Analytics::Start() {
    if (IsStray()) {
        return;
    }
    StartRoutine(StartChain());
}

engine::Routine Analytics::StartChain() {
    co_await engine::WaitUntil([this] {
        const GameServicesManager* services = gameServices.Get();
        return services != nullptr && services->initialized;
    });
    co_await engine::WaitUntil([] { return InternetReachabilityManager::reachable; });
    Log("Services initialised and the internet reachable; starting the measurement services.");
    launched_ = true;
    SDKInitLaunchedEvent.Invoke();
}

void Analytics::Log(std::string_view message) {
    engine::Log::Info("(Analytics) {}", message);
}

void Analytics::LogGenericEvent(std::string_view eventName) {
    Log(eventName);
    // No design-analytics or social back-end runs yet, so the log line is the whole report.
}

void Analytics::LogLevelCompleted(int levelIndex) {
    if (!instance) {
        return;
    }
    LogGenericEvent(fmt::format("LevelCompleted:{}", levelIndex));
}

} // namespace game
