/*
 * Moves each value one step towards its target, over the time `Blend` hands in.
 */
#include "game/toolkit/Blendables.h"

#include "engine/math/Mathf.h"
#include "game/toolkit/PelkoUtilities.h"

namespace game {

void BlendableFloat::DoBlend(float dt) {
    currentValue = PelkoUtilities::Decay(currentValue, targetValue, smoothing, dt);
}

void BlendableVector3::DoBlend(float dt) {
    currentValue = PelkoUtilities::Decay(currentValue, targetValue, smoothing, dt);
}

void BlendableQuaternion::DoBlend(float dt) {
    // At smoothing 10, a dt of 0.02 turns 0.2 of the way, and 0.1 or more reaches the target.
    currentValue =
        engine::Quaternion::Slerp(currentValue, targetValue, engine::Mathf::Clamp01(smoothing * dt));
}

} // namespace game
