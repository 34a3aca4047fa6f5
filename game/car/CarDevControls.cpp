/*
 * Turns key presses into the calls that upgrades make on the car. Update reads three keys each
 * frame, and each action looks the car up again through `instance`, so a press without a car does
 * nothing.
 */
#include "game/car/CarDevControls.h"

#include "engine/input/Input.h"
#include "game/car/CarController.h"
#include "game/services/Logger.h"

namespace game {

namespace {

const NamedLogger LOG("CarDevControls");

} // namespace

bool CarDevControls::AddPart() {
    CarController* car = CarController::instance.Get();
    if (car == nullptr) {
        return false;
    }
    // AddNewCarPart does not look at the part limit itself, so it is asked here first.
    if (!car->IsNewCarPartAddable()) {
        LOG.Log("the car is full; no part added");
        return false;
    }
    car->AddNewCarPart(CarController::AUTO_LEVEL);
    return true;
}

bool CarDevControls::MergeParts() {
    CarController* car = CarController::instance.Get();
    if (car == nullptr) {
        return false;
    }
    // MergeCarParts turns parts and saves even when no pair is equal; asking first avoids that.
    if (!car->IsCarPartsMergable()) {
        LOG.Log("no two neighbouring parts share a level; nothing merged");
        return false;
    }
    car->MergeCarParts();
    return true;
}

bool CarDevControls::BuySpeed() {
    CarController* car = CarController::instance.Get();
    if (car == nullptr) {
        return false;
    }
    car->AddSpeedUpgrade();
    return true;
}

void CarDevControls::Update() {
    if (!developmentBuild) {
        return;
    }
    if (engine::Input::GetKeyDown(engine::Key::P)) {
        AddPart();
    }
    if (engine::Input::GetKeyDown(engine::Key::M)) {
        MergeParts();
    }
    if (engine::Input::GetKeyDown(engine::Key::S)) {
        BuySpeed();
    }
}

} // namespace game
