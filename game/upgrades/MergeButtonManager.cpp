/*
 * Makes the merge button's ads and visual states follow the car: both are the base answer narrowed
 * by CarCanMerge, which asks the car afresh on each call, so a button without a car never counts
 * as ready.
 */
#include "game/upgrades/MergeButtonManager.h"

#include "engine/core/SceneObject.h"
#include "game/car/CarController.h"

namespace game {

namespace {

/// Without a car there is nothing to merge.
bool CarCanMerge() {
    const CarController* car = CarController::instance.Get();
    return car != nullptr && car->IsCarPartsMergable();
}

} // namespace

void MergeButtonManager::ConnectUpgradeEffect() {
    // Subscribes only if a car exists at the moment of the call; nothing here tries again later.
    if (CarController* car = CarController::instance.Get()) {
        UpgradePerformedEvent.Subscribe(car, &CarController::MergeCarParts);
    }
}

void MergeButtonManager::FixedUpdate() {
    UpdateVisualState();
}

bool MergeButtonManager::CalculateAdsState() {
    return BaseUpgradeButton::CalculateAdsState() && CarCanMerge();
}

bool MergeButtonManager::CalculateVisualState() {
    return BaseUpgradeButton::CalculateVisualState() && CarCanMerge();
}

void MergeButtonManager::SetVisualState(bool state) {
    BaseUpgradeButton::SetVisualState(state);
    // The two holders follow the car alone, not `state`: with a mergeable pair but a false
    // `state`, the price still shows.
    const bool mergeable = CarCanMerge();
    if (engine::SceneObject* holder = costIconHolder.Get()) {
        holder->SetActive(mergeable);
    }
    if (engine::SceneObject* holder = naHolder.Get()) {
        holder->SetActive(!mergeable);
    }
}

void MergeButtonManager::OnClickedButton() {
    BaseUpgradeButton::OnClickedButton();
    PressedEvent.Invoke();
}

} // namespace game
