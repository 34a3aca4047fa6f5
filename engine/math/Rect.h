#pragma once

#include "engine/math/Vector2.h"

namespace engine {

/// An axis-aligned rectangle: x, y of its lower-left corner, then its size (screen space has y up).
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width / 2, y + height / 2}; }
    Vector2 size() const { return {width, height}; }
    /// Inside or on the lower and left edges, outside on the upper and right ones.
    bool Contains(const Vector2& point) const {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace engine
