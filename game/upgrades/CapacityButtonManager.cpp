#include "game/upgrades/CapacityButtonManager.h"

#include "game/car/CarController.h"
#include "game/collect/CollectableHandler.h"

namespace game {

void CapacityButtonManager::ConnectUpgradeEffect() {
    // The car carries the pile; it is found on the car's objects.
    const CarController* car = CarController::instance.Get();
    CollectableHandler* pile =
        car != nullptr ? car->sceneObject().GetComponentInChildren<CollectableHandler>(true) : nullptr;
    if (pile != nullptr) {
        UpgradePerformedEvent.Subscribe(pile, &CollectableHandler::OnMaxStackCountIncreased);
    }
}

engine::Routine CapacityButtonManager::StartUp() {
    co_await BaseUpgradeButton::StartUp();
    UpdateVisualState();
}

} // namespace game
