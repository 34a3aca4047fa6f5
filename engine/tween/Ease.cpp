#include "engine/tween/Ease.h"

#include "engine/math/Mathf.h"

#include <cmath>

namespace engine {

float EvaluateEase(Ease ease, float x, float overshoot) {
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

const char* EaseName(Ease ease) {
    switch (ease) {
    case Ease::Linear:
        return "Linear";
    case Ease::InSine:
        return "InSine";
    case Ease::OutSine:
        return "OutSine";
    case Ease::InOutSine:
        return "InOutSine";
    case Ease::InQuad:
        return "InQuad";
    case Ease::OutQuad:
        return "OutQuad";
    case Ease::InOutQuad:
        return "InOutQuad";
    case Ease::InCubic:
        return "InCubic";
    case Ease::OutCubic:
        return "OutCubic";
    case Ease::InOutCubic:
        return "InOutCubic";
    case Ease::InBack:
        return "InBack";
    case Ease::OutBack:
        return "OutBack";
    case Ease::InOutBack:
        return "InOutBack";
    }
    return "Unknown";
}

} // namespace engine
