#include "game/toolkit/BlendedMovementAnimator.h"

#include "engine/math/Mathf.h"
#include "engine/time/Time.h"
#include "game/services/Logger.h"

#include <algorithm>

namespace game {

namespace {

constexpr float MIN_MAX_SPEED = 0.1f;
/// Lower bound of the frame time a speed is divided by, so a zero-length frame gives no infinite speed.
constexpr float MIN_FRAME_TIME = 0.001f;

} // namespace

BlendableFloat BlendedMovementAnimator::DefaultMotion() {
    BlendableFloat eased;
    eased.smoothing = 10;
    return eased;
}

void BlendedMovementAnimator::Awake() {
    animator = GetComponentInChildren<engine::Animator>(true);
    if (animator == nullptr) {
        NamedLogger("BlendedMovementAnimator")
            .LogWarning(sceneObject().name() + " has no animator; its motion drives nothing");
    }
    maxSpeed = std::max(maxSpeed, MIN_MAX_SPEED);
    motion.currentValue = 0;
    motion.targetValue = 0;
    lastPos = CurrentPosition();
    previousParent = transform().parent();
    hadParent_ = transform().parent() != nullptr;
}

void BlendedMovementAnimator::LateUpdate() {
    if (useLocalPosition) {
        FollowParentChange();
    }
    const engine::Vector3 position = CurrentPosition();
    engine::Vector3 moved = position - lastPos;
    if (discardVerticalMovement) {
        moved.y = 0;
    }
    // A designer may lower maxSpeed while the game runs; the floor keeps the division meaningful.
    const float fullSpeed = std::max(maxSpeed, MIN_MAX_SPEED);
    const float speed = moved.Magnitude() / std::max(engine::Time::deltaTime(), MIN_FRAME_TIME) / fullSpeed;
    motion.targetValue = engine::Mathf::Clamp01(speed);
    motion.Blend(1);
    if (engine::Animator* controller = animator.Get()) {
        controller->SetFloat(MOTION_KEY, motion.currentValue);
    }
    lastPos = position;
}

engine::Vector3 BlendedMovementAnimator::CurrentPosition() const {
    return useLocalPosition ? transform().localPosition() : transform().position();
}

void BlendedMovementAnimator::FollowParentChange() {
    engine::Transform* parent = transform().parent();
    engine::Transform* previous = previousParent.Get();
    const bool previousGone = hadParent_ && previous == nullptr;
    if (parent == previous && !previousGone) {
        return;
    }
    if (previousGone) {
        // The old parent was destroyed, so lastPos cannot be placed in the world any more; starting
        // over from here beats a spike from comparing two unrelated spaces.
        lastPos = CurrentPosition();
    } else {
        // Re-parenting is no movement: lastPos moves into the new parent's space.
        engine::Vector3 world = previous != nullptr ? previous->TransformPoint(lastPos) : lastPos;
        lastPos = parent != nullptr ? parent->InverseTransformPoint(world) : world;
    }
    previousParent = parent;
    hadParent_ = parent != nullptr;
}

} // namespace game
