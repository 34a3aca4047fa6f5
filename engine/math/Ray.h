#pragma once

#include "engine/math/Vector3.h"

namespace engine {

/// A half line from origin along a unit direction.
struct Ray {
    Vector3 origin{};
    Vector3 direction{0, 0, 1};

    Ray() = default;
    /// The direction is normalised (a zero direction stays zero).
    Ray(const Vector3& from, const Vector3& towards) : origin(from), direction(towards.Normalized()) {}

    /// The point `distance` along the ray.
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace engine
