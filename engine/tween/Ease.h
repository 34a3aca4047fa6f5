#pragma once

#include "engine/math/Mathf.h"

#include <cmath>
#include <cstdint>

namespace engine {

/// Overshoot of the back eases unless a tween sets its own.
constexpr float DEFAULT_OVERSHOOT = 1.70158f;

/// Shape of a tween's progress over time. Every ease maps 0 to 0 and 1 to 1; the back eases leave [0, 1]
/// in between (in-back dips below 0 first, out-back overshoots 1 before settling).
enum class Ease : std::uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
};

/// The eased progress E(x) for x in [0, 1]; `overshoot` shapes only the back eases (larger goes further).
/// Inline: every step of every tween evaluates one, and the call cost as much as the cheap eases.
inline float EvaluateEase(Ease ease, float x, float overshoot = DEFAULT_OVERSHOOT) {
    const float s = overshoot;
    switch (ease) {
    case Ease::Linear:
        return x;
    case Ease::InSine:
        return 1.0f - std::cos(x * Mathf::PI * 0.5f);
    case Ease::OutSine:
        return std::sin(x * Mathf::PI * 0.5f);
    case Ease::InOutSine:
        return -(std::cos(Mathf::PI * x) - 1.0f) * 0.5f;
    case Ease::InQuad:
        return x * x;
    case Ease::OutQuad:
        return 1.0f - (1.0f - x) * (1.0f - x);
    case Ease::InOutQuad:
        return x < 0.5f ? 2.0f * x * x : 1.0f - 2.0f * (1.0f - x) * (1.0f - x);
    case Ease::InCubic:
        return x * x * x;
    case Ease::OutCubic: {
        const float y = x - 1.0f;
        return 1.0f + y * y * y;
    }
    case Ease::InOutCubic: {
        if (x < 0.5f) {
            return 4.0f * x * x * x;
        }
        const float y = x - 1.0f;
        return 1.0f + 4.0f * y * y * y;
    }
    // The back eases are written as x^2 (s (x - 1) + x) rather than x^2 ((s + 1) x - s): the same
    // polynomial, but (s + 1) - s is not exactly 1 in floats, and a tween must land exactly on its end.
    case Ease::InBack:
        return x * x * (s * (x - 1.0f) + x);
    case Ease::OutBack: {
        const float y = x - 1.0f;
        return 1.0f + y * y * (s * (y + 1.0f) + y);
    }
    case Ease::InOutBack: {
        const float s2 = s * 1.525f;
        const float u = 2.0f * x;
        if (u < 1.0f) {
            return u * u * (s2 * (u - 1.0f) + u) * 0.5f;
        }
        const float w = u - 2.0f;
        return (w * w * (s2 * (w + 1.0f) + w) + 2.0f) * 0.5f;
    }
    }
    return x;
}

/// The ease's name as written in code ("OutQuad"), for log lines and test names.
const char* EaseName(Ease ease);

} // namespace engine
