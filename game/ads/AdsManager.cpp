#include "game/ads/AdsManager.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace game {

void AdsLogger::Log(std::string_view message) {
    engine::Log::Info("AdsIntegration | {}", message);
}

void AdsManager::Awake() {
    SingletonComponent::Awake();
    if (IsStray()) {
        return;
    }
    engine::DontDestroyOnLoad(&sceneObject());
}

void AdsManager::SetBanner(bool active) {
    if (!instance) {
        AdsLogger::Log("AdsManager instance is null, ignoring banner request.");
        return;
    }
    // The manager forwards to its provider; providers join with the advertising work, and until then no
    // scene carries a manager, so this path is not reached.
    (void)active;
}

} // namespace game
