/*
 * Ties the add button to the car: each performed upgrade adds a part, and the button counts as
 * available only while the base class agrees and the car has room. The state is refreshed on every
 * fixed step, so it follows changes to the car made elsewhere.
 */
#include "game/upgrades/AddButtonManager.h"

#include "engine/core/SceneObject.h"
#include "game/car/CarController.h"

namespace game {

namespace {

/// Without a car there is nothing to add a part to.
bool CarHasRoom() {
    const CarController* car = CarController::instance.Get();
    return car != nullptr && car->IsNewCarPartAddable();
}

} // namespace

void AddButtonManager::ConnectUpgradeEffect() {
    if (CarController* car = CarController::instance.Get()) {
        UpgradePerformedEvent.Subscribe(car, [car] { car->AddNewCarPart(CarController::AUTO_LEVEL); });
    }
}

void AddButtonManager::FixedUpdate() {
    UpdateVisualState();
}

bool AddButtonManager::CalculateAdsState() {
    return BaseUpgradeButton::CalculateAdsState() && CarHasRoom();
}

bool AddButtonManager::CalculateVisualState() {
    return BaseUpgradeButton::CalculateVisualState() && CarHasRoom();
}

void AddButtonManager::SetVisualState(bool state) {
    BaseUpgradeButton::SetVisualState(state);
    // Room alone picks between the two holders, whatever `state` says; without a car the max
    // holder shows.
    const bool room = CarHasRoom();
    if (engine::SceneObject* holder = maxHolder.Get()) {
        holder->SetActive(!room);
    }
    if (engine::SceneObject* holder = costIconHolder.Get()) {
        holder->SetActive(room);
    }
}

void AddButtonManager::OnClickedButton() {
    BaseUpgradeButton::OnClickedButton();
    PressedEvent.Invoke();
}

} // namespace game
