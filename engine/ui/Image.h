#pragma once

#include "engine/ui/Graphic.h"

#include <string>

namespace engine {

/// A sprite (or a plain coloured rectangle without one) stretched over its rectangle, whole or
/// partly filled for progress bars and radial timers.
class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    /// Where a fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial90: the
    /// corner 0 lower-left, 1 upper-left, 2 upper-right, 3 lower-right. Radial180: the edge 0 bottom,
    /// 1 left, 2 top, 3 right. Radial360: the direction 0 down, 1 right, 2 up, 3 left.
    using FillOrigin = int;

    /// The sprite's name in the sprite catalogue; empty draws a plain rectangle of the colour.
    std::string sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = 0;
    /// Radial fills turn clockwise from their origin when set.
    bool fillClockwise = true;

    /// The shown share of a filled image, in [0, 1].
    float fillAmount() const { return fillAmount_; }
    /// Sets the shown share, clamped to [0, 1].
    void SetFillAmount(float value);

private:
    float fillAmount_ = 1;
};

} // namespace engine
