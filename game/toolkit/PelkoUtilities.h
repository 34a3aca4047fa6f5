#pragma once

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace game {

/// Frame-rate independent smoothing.
class PelkoUtilities {
public:
    PelkoUtilities() = delete;

    /// `from` moved towards `to` by the share 1 - e^(-lambda dt) (clamped to 0..1), the same result
    /// whether a second is taken in one step or many; exactly `to` once the two are approximately equal.
    static float Decay(float from, float to, float lambda, float dt);
    /// Decay of each component.
    static engine::Vector3 Decay(const engine::Vector3& from, const engine::Vector3& to, float lambda,
                                 float dt);
    /// Decay of each component of a 2D vector.
    static engine::Vector2 DecayVector2(const engine::Vector2& from, const engine::Vector2& to, float lambda,
                                        float dt);
};

} // namespace game
