/*
 * Maps an Ease value to its enumerator's name as a string literal, so the pointer stays valid for
 * the whole run and must not be freed.
 */
#include "engine/tween/Ease.h"

#include "engine/math/Mathf.h"

#include <cmath>

namespace engine {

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
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "Unknown";
}

} // namespace engine
