#pragma once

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
float EvaluateEase(Ease ease, float x, float overshoot = DEFAULT_OVERSHOOT);

/// The ease's name as written in code ("OutQuad"), for log lines and test names.
const char* EaseName(Ease ease);

} // namespace engine
