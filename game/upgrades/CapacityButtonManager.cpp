#include "game/upgrades/CapacityButtonManager.h"

#include "engine/core/SceneObject.h"
#include "game/bars/CapacityBarManager.h"
#include "game/car/CarController.h"
#include "game/collect/CollectableHandler.h"

namespace game {

void CapacityButtonManager::UpdateVisualState() {
    if (CapacityBarManager* bar = CapacityBarManager::instance.Get();
        bar != nullptr && !bar->rewardedBuffActive) {
        if (engine::SceneObject* holder = bar->maxHolder.Get()) {
            holder->SetActive(false);
        }
    }
    BaseUpgradeButton::UpdateVisualState();
}

void CapacityButtonManager::ConnectUpgradeEffect() {
    // The car carries the pile; it is found on the car's objects.
    const CarController* car = CarController::instance.Get();
    CollectableHandler* pile =
        car != nullptr ? car->sceneObject().GetComponentInChildren<CollectableHandler>(true) : nullptr;
    if (pile != nullptr) {
        UpgradePerformedEvent.Subscribe(pile, &CollectableHandler::OnMaxStackCountIncreased);
    }
    // The bar sits below the shop: the button makes the connection, bound to the bar.
    if (CapacityBarManager* bar = CapacityBarManager::instance.Get()) {
        UpgradePerformedEvent.Subscribe(bar, &CapacityBarManager::BarAnimation);
    }
}

engine::Routine CapacityButtonManager::StartUp() {
    co_await BaseUpgradeButton::StartUp();
    UpdateVisualState();
}

} // namespace game
