#pragma once

#include "engine/math/Vector3.h"

#include <cstdint>

namespace game {

/// The press feedback of the upgrade buttons (an asset record, designer-set; one shared by the buttons).
struct UpgradeButtonAnimationValueSO {
    /// Uniform scale reached by the success pulse.
    float activeButtonScale = 1.12f;
    /// Seconds of each half of the success pulse.
    float activeButtonDuration = 0.08f;
    /// Punch rotation of the refusal shake, Euler degrees.
    engine::Vector3 rotation{0, 0, 12};
    /// Seconds of that punch.
    float rotateDuration = 0.3f;
    /// Elasticity of that punch, 0..1.
    float elasticity = 1;
    /// Vibrato of that punch.
    int32_t vibrato = 10;
    /// Seconds of the refusal squash.
    float scaleDuration = 0.1f;
    /// Uniform scale reached by the refusal squash.
    float scaleEndValue = 0.9f;

    bool operator==(const UpgradeButtonAnimationValueSO&) const = default;
};

} // namespace game
