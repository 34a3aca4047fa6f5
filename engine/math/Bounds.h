#pragma once

#include "engine/math/Vector3.h"

namespace engine {

/// An axis-aligned box in world (or mesh) space, as a centre and half sizes (extents); an aggregate.
struct Bounds {
    Vector3 center{};
    Vector3 extents{};

    /// The box spanning min to max (each component of min at most that of max).
    static constexpr Bounds FromMinMax(const Vector3& min, const Vector3& max) {
        return {(min + max) * 0.5f, (max - min) * 0.5f};
    }

    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    constexpr Vector3 size() const { return extents * 2.0f; }

    /// Grows the box to hold point.
    constexpr void Encapsulate(const Vector3& point) {
        *this = FromMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point));
    }
    /// Grows the box to hold other.
    constexpr void Encapsulate(const Bounds& other) {
        *this = FromMinMax(Vector3::Min(min(), other.min()), Vector3::Max(max(), other.max()));
    }
    /// The boxes share a point (touching faces count); false when either holds a NaN.
    constexpr bool Intersects(const Bounds& other) const {
        const Vector3 aMin = min(), aMax = max(), bMin = other.min(), bMax = other.max();
        return aMin.x <= bMax.x && bMin.x <= aMax.x && aMin.y <= bMax.y && bMin.y <= aMax.y &&
               aMin.z <= bMax.z && bMin.z <= aMax.z;
    }
    /// The point lies inside or on the box.
    constexpr bool Contains(const Vector3& point) const {
        const Vector3 lo = min(), hi = max();
        return lo.x <= point.x && point.x <= hi.x && lo.y <= point.y && point.y <= hi.y && lo.z <= point.z &&
               point.z <= hi.z;
    }
};

/// Same centre and extents (each within Vector3's tolerance).
constexpr bool operator==(const Bounds& a, const Bounds& b) {
    return a.center == b.center && a.extents == b.extents;
}

} // namespace engine
