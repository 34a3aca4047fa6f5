#pragma once

#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <cstdint>

namespace engine {

enum class ShapeKind : std::uint8_t { Sphere, Box };

/// A collider's or a query's volume in world space: a sphere, or a box oriented by three unit axes.
struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    Vector3 center{};
    /// Sphere only.
    float radius = 0;
    /// Box only: half sizes along axes[0], axes[1], axes[2].
    Vector3 halfExtents{};
    /// Box only: the box's local x, y and z axes in world space, unit length and orthogonal.
    Vector3 axes[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};

    /// A sphere at center.
    static WorldShape Sphere(const Vector3& center, float radius);
    /// A box at center turned by rotation (normalised here; a zero quaternion means no turn).
    static WorldShape Box(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation);

    /// The smallest axis-aligned box holding the shape.
    Bounds bounds() const;
};

// --- Exact overlap tests (touching counts as overlapping) ---

/// Whether two shapes share a point, for any pair of kinds.
bool ShapesOverlap(const WorldShape& a, const WorldShape& b);
/// Centre distance within the sum of the radii.
bool SphereOverlapsSphere(const WorldShape& a, const WorldShape& b);
/// The box's nearest point to the sphere's centre lies within the radius.
bool SphereOverlapsBox(const WorldShape& sphere, const WorldShape& box);
/// Separating-axis test over the 15 candidate axes of two oriented boxes.
bool BoxOverlapsBox(const WorldShape& a, const WorldShape& b);

} // namespace engine
