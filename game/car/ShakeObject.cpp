#include "game/car/ShakeObject.h"

#include "engine/tween/Tween.h"
#include "game/demolition/BreakableObject.h"

namespace game {

namespace {

/// A shake of a kind may start again once the previous one has ended (or was never started).
bool IsIdle(const engine::TweenHandle& tween) {
    return !tween.IsActive() || !tween.IsPlaying();
}

void KillIfActive(const engine::TweenHandle& tween) {
    if (tween.IsActive()) {
        tween.Kill();
    }
}

} // namespace

void ShakeObject::Awake() {
    // The nearest breakable up the hierarchy, a sleeping one included: a piece's shaker wakes with the
    // piece, which may be before its breakable is shown.
    breakable_ = GetComponentInParent<BreakableObject>(true);
    if (BreakableObject* owner = breakable_.Get()) {
        owner->HitTakenEvent.Subscribe(this, &ShakeObject::OnGatherableHit);
    }
}

void ShakeObject::OnDestroy() {
    KillIfActive(scaleTween);
    KillIfActive(rotationTween);
    KillIfActive(posTween);
}

// --- Shaking ---

void ShakeObject::OnGatherableHit() {
    if (sceneObject().IsDestroyRequested()) {
        return;
    }
    Shake();
}

void ShakeObject::Shake() {
    engine::Transform& shaken = transform();
    if (scale && IsIdle(scaleTween)) {
        scaleTween = engine::Tween::ShakeScale(shaken, scaleDuration, scaleStrenght, scaleVibrato,
                                               scaleRandomness, true);
    }
    if (rot && IsIdle(rotationTween)) {
        rotationTween =
            engine::Tween::ShakeRotation(shaken, rotDuration, rotStrenght, rotVibrato, rotRandomness, true);
    }
    if (pos && IsIdle(posTween)) {
        posTween = engine::Tween::ShakePosition(shaken, posDuration, posStrenght, posVibrato, posRandomness,
                                                false, true);
    }
}

} // namespace game
