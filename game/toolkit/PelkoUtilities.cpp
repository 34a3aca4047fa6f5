#include "game/toolkit/PelkoUtilities.h"

#include "engine/math/Mathf.h"

#include <cmath>

namespace game {

float PelkoUtilities::Decay(float from, float to, float lambda, float dt) {
    // An exponential approach never arrives by itself; snapping once the values are indistinguishable
    // ends it, so that callers comparing with the target see it reached.
    if (engine::Mathf::Approximately(from, to)) {
        return to;
    }
    const float t = engine::Mathf::Clamp01(1.0f - std::exp(-lambda * dt));
    return from + (to - from) * t;
}

engine::Vector3 PelkoUtilities::Decay(const engine::Vector3& from, const engine::Vector3& to, float lambda,
                                      float dt) {
    return {Decay(from.x, to.x, lambda, dt), Decay(from.y, to.y, lambda, dt),
            Decay(from.z, to.z, lambda, dt)};
}

engine::Vector2 PelkoUtilities::DecayVector2(const engine::Vector2& from, const engine::Vector2& to,
                                             float lambda, float dt) {
    return {Decay(from.x, to.x, lambda, dt), Decay(from.y, to.y, lambda, dt)};
}

} // namespace game
