#include "engine/physics/WorldShape.h"

#include <cmath>

namespace engine {

namespace {
// Added to the absolute rotation terms of the box test: when two edges are (nearly) parallel their cross
// product is (nearly) zero, and rounding alone could then report a separation that is not there.
constexpr float PARALLEL_SLACK = 1e-6f;
} // namespace

WorldShape WorldShape::Sphere(const Vector3& center, float radius) {
    WorldShape shape;
    shape.kind = ShapeKind::Sphere;
    shape.center = center;
    shape.radius = radius;
    return shape;
}

WorldShape WorldShape::Box(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation) {
    const Quaternion unit = rotation.Normalized();
    WorldShape shape;
    shape.kind = ShapeKind::Box;
    shape.center = center;
    shape.halfExtents = halfExtents;
    shape.axes[0] = unit * Vector3::Right();
    shape.axes[1] = unit * Vector3::Up();
    shape.axes[2] = unit * Vector3::Forward();
    return shape;
}

Bounds WorldShape::bounds() const {
    if (kind == ShapeKind::Sphere) {
        return {center, {radius, radius, radius}};
    }
    // Each world axis gets the sum of the box axes' reach along it.
    const float half[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    Vector3 reach{};
    for (int i = 0; i < 3; ++i) {
        reach.x += std::fabs(axes[i].x) * half[i];
        reach.y += std::fabs(axes[i].y) * half[i];
        reach.z += std::fabs(axes[i].z) * half[i];
    }
    return {center, reach};
}

// --- Exact overlap tests ---

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
    if (a.kind == ShapeKind::Sphere) {
        return b.kind == ShapeKind::Sphere ? SphereOverlapsSphere(a, b) : SphereOverlapsBox(a, b);
    }
    return b.kind == ShapeKind::Sphere ? SphereOverlapsBox(b, a) : BoxOverlapsBox(a, b);
}

bool SphereOverlapsSphere(const WorldShape& a, const WorldShape& b) {
    const float reach = a.radius + b.radius;
    return (a.center - b.center).SqrMagnitude() <= reach * reach;
}

bool SphereOverlapsBox(const WorldShape& sphere, const WorldShape& box) {
    // Distance from the sphere's centre to the nearest point of the box, measured in the box's frame.
    const Vector3 offset = sphere.center - box.center;
    const float half[3] = {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
    float distanceSquared = 0;
    for (int i = 0; i < 3; ++i) {
        const float along = Vector3::Dot(offset, box.axes[i]);
        const float outside = std::fabs(along) - half[i];
        if (outside > 0) {
            distanceSquared += outside * outside;
        }
    }
    return distanceSquared <= sphere.radius * sphere.radius;
}

bool BoxOverlapsBox(const WorldShape& a, const WorldShape& b) {
    // The classic 15-axis test in a's frame: a's three face normals, b's three, and the nine edge crosses.
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Vector3::Dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::fabs(r[i][j]) + PARALLEL_SLACK;
        }
    }
    const Vector3 offset = b.center - a.center;
    const float t[3] = {Vector3::Dot(offset, a.axes[0]), Vector3::Dot(offset, a.axes[1]),
                        Vector3::Dot(offset, a.axes[2])};
    // Plain arrays: Vector3's checked indexing is not inlined, and this loop is the hot path of box queries.
    const float ea[3] = {a.halfExtents.x, a.halfExtents.y, a.halfExtents.z};
    const float eb[3] = {b.halfExtents.x, b.halfExtents.y, b.halfExtents.z};

    for (int i = 0; i < 3; ++i) {
        const float ra = ea[i];
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ra + rb) {
            return false;
        }
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        const float rb = eb[j];
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + rb) {
            return false;
        }
    }
    // Axis a_i x b_j; with (i1, i2) and (j1, j2) the other two indices of each box, in cyclic order.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            const float distance = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            if (distance > ra + rb) {
                return false;
            }
        }
    }
    return true;
}

} // namespace engine
