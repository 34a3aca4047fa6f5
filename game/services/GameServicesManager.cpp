/*
 * Starts the online-services core asynchronously from Start and polls the resulting task in Update
 * until it ends, then stores the outcome and raises the completion event. A duplicate never gets a
 * task, so its Update returns at once.
 */
#include "game/services/GameServicesManager.h"

#include "engine/core/Engine.h"

namespace game {

void GameServicesManager::Awake() {
    SingletonComponent::Awake();
    if (IsStray()) {
        return;
    }
    engine::DontDestroyOnLoad(&sceneObject());
}

void GameServicesManager::Start() {
    if (IsStray()) {
        logger.LogError("Duplicate GameServicesManager on " + sceneObject().name() + "; it does not start.");
        return;
    }
    environment_ = debugMode ? "sandbox" : "production";
    logger.Log("Starting the online services in the " + environment_ + " environment");
    startTask_ = sdk::ServicesCore::Initialize({.environmentName = environment_});
}

void GameServicesManager::Update() {
    if (!startTask_ || !startTask_->IsCompleted()) {
        return;
    }
    // Moving the task out empties startTask_, so later frames return at the check above and the
    // outcome is reported once; the local keeps status and error readable.
    const auto task = std::move(startTask_);
    if (task->IsCompletedSuccessfully()) {
        logger.Log("Online services started");
        initialized = true;
        InitializationCompletedEvent.Invoke(true);
        return;
    }
    logger.LogError(fmt::format("Online services could not start: {} ({})", sdk::TaskStatusName(task->status),
                                task->error));
    initialized = false;
    InitializationCompletedEvent.Invoke(false);
}

} // namespace game
