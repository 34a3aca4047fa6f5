/*
 * Bounds the share a filled image shows.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace engine {

// NaN becomes 0 first, since std::clamp would pass it through.
void Image::SetFillAmount(float value) {
    fillAmount_ = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

} // namespace engine
