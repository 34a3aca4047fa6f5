#include "app/dev/DebugJoystick.h"

#include "game/car/CarController.h"

#include <algorithm>
#include <cmath>

namespace app::dev {

void DebugJoystick::Hold(float deflection) {
    held_ = true;
    deflection_ = std::isfinite(deflection) ? std::clamp(deflection, -1.0f, 1.0f) : 0.0f;
}

void DebugJoystick::Release() {
    held_ = false;
    deflection_ = 0;
}

float DebugJoystick::Speed() const {
    if (!held_ || std::abs(deflection_) < DEAD_ZONE) {
        return 0;
    }
    return deflection_ * maxSpeed;
}

void DebugJoystick::Apply() {
    game::CarController* car = game::CarController::instance.Get();
    if (car == nullptr) {
        applied_ = false;
        return;
    }
    if (held_) {
        car->devDriveSpeed = Speed();
        applied_ = true;
    } else if (applied_) {
        // Only a car the stick drove is handed back: someone else may drive it by hand.
        car->devDriveSpeed.reset();
        applied_ = false;
    }
}

} // namespace app::dev
