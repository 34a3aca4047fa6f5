#include "game/car/CarPart.h"

#include "engine/math/Mathf.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"

namespace game {

using engine::Vector3;

namespace {

/// Below this length a direction counts as none.
constexpr float MIN_DIRECTION_LENGTH = 0.00001f;

Vector3 DirectionOrZero(const Vector3& v) {
    return v.Magnitude() > MIN_DIRECTION_LENGTH ? v.Normalized() : Vector3::Zero();
}

} // namespace

// --- Lifecycle ---

void CarPart::Awake() {
    if (engine::Transform* shaken = model.Get()) {
        // Fading within each cycle and restarting keeps the wobble alive without ever drifting off.
        shakeTween = engine::Tween::ShakeRotation(*shaken, SHAKE_DURATION, Vector3{SHAKE_STRENGTH, 0, 0},
                                                  SHAKE_VIBRATO, SHAKE_RANDOMNESS, true)
                         .SetLoops(-1, engine::LoopType::Restart);
    }
}

void CarPart::OnDestroy() {
    if (shakeTween.IsActive()) {
        shakeTween.Kill();
    }
}

// --- Moving ---

void CarPart::SetPos(const Vector3& carPos, float rotationSpeed) {
    // Measured from the position before the previous move, which smooths the turn over two frames.
    const Vector3 direction = DirectionOrZero(carPos - lastPos);
    lastPos = transform().position();
    transform().SetPosition(carPos);
    if (rotationSpeed <= 0) {
        return;
    }
    const float t = engine::Mathf::Clamp01(engine::Time::deltaTime() * rotationSpeed);
    const Vector3 forward = transform().forward();
    // A linear blend of the two vectors, as designed; a blend that cancels out keeps the old facing
    // instead of snapping the part to the world's forward.
    const Vector3 blended = forward + (direction - forward) * t;
    if (blended.Magnitude() > MIN_DIRECTION_LENGTH) {
        transform().SetForward(blended.Normalized());
    }
}

void CarPart::PlaceAt(const Vector3& pos) {
    transform().SetPosition(pos);
    lastPos = pos;
}

void CarPart::FacePoint(const Vector3& point) {
    const Vector3 direction = DirectionOrZero(point - transform().position());
    if (direction != Vector3::Zero()) {
        transform().SetForward(direction);
    }
}

} // namespace game
