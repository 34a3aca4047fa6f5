#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/render/Animator.h"
#include "game/toolkit/Blendables.h"

namespace game {

/// Feeds the animation parameter "Motion" (0 still .. 1 at full speed) from how fast its object moves,
/// eased, so a walk or drive cycle follows the movement whatever moves the object.
class BlendedMovementAnimator : public engine::Component {
public:
    /// The animation parameter it sets.
    static constexpr const char* MOTION_KEY = "Motion";

    /// Designer value: the speed (units per second) that counts as full motion; never below 0.1.
    float maxSpeed = 1;
    /// Measures movement in the parent's space, so riding on a moving parent is no motion.
    bool useLocalPosition = false;
    /// Ignores height changes (jumps, slopes).
    bool discardVerticalMovement = false;
    /// The position at the end of the previous frame, in the space `useLocalPosition` chooses.
    engine::Vector3 lastPos;
    /// The controller it drives; found on Awake on its object or below, inactive ones included.
    engine::Ref<engine::Animator> animator;
    /// The parent `lastPos` was measured in (for useLocalPosition).
    engine::Ref<engine::Transform> previousParent;
    /// The eased motion; eases at 10 per second of game time.
    BlendableFloat motion = DefaultMotion();

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    static BlendableFloat DefaultMotion();
    engine::Vector3 CurrentPosition() const;
    void FollowParentChange();

    bool hadParent_ = false;
};

} // namespace game
