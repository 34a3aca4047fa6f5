/*
 * Links each performed speed upgrade to the car's AddSpeedUpgrade, or to nothing when no car
 * exists.
 */
#include "game/upgrades/SpeedButtonManager.h"

#include "game/car/CarController.h"

namespace game {

void SpeedButtonManager::ConnectUpgradeEffect() {
    if (CarController* car = CarController::instance.Get()) {
        UpgradePerformedEvent.Subscribe(car, &CarController::AddSpeedUpgrade);
    }
}

} // namespace game
