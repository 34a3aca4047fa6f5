/*
 * Checks ShapesOverlap and bounds() on spheres and turned boxes in two ways. A table of pairs with
 * known answers runs each pair in both argument orders. The random tests then use Contains and
 * PointInside as a second opinion: shapes built to share a point must overlap, and shapes reported
 * apart must share no sampled point. Each random test seeds its own generator with a fixed number,
 * so the pair index in a failure message leads back to the same pair on a rerun.
 */
#include "engine/physics/WorldShape.h"
#include "../math/MathExpect.h"
#include "engine/math/RandomSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

using namespace engine;

namespace {

// Reach along x of a box with half extents of 1 turned 45 degrees about y or z, so two such boxes
// with their edges facing along x meet at a centre distance of 2 * ROOT2, about 2.83.
const float ROOT2 = std::sqrt(2.0f);

WorldShape Sphere(Vector3 c, float r) {
    return WorldShape::Sphere(c, r);
}
WorldShape Box(Vector3 c, Vector3 half, Vector3 euler = {}) {
    return WorldShape::Box(c, half, Quaternion::Euler(euler));
}

struct PairCase {
    // Becomes part of the test's name through the suite's name generator, so it must be unique in
    // the table and hold no spaces or punctuation.
    std::string name;
    WorldShape a;
    WorldShape b;
    // Touching counts as overlap: unit spheres 2 apart expect true, 2.01 apart false.
    bool overlaps;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PairCase.
void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.name;
}

// Several rows straddle the point of contact. A sphere at (1.5, 1.5, 1.5) is sqrt(0.75), about
// 0.866, from the corner (1, 1, 1), so radius 0.87 reaches it and 0.86 does not.
class WorldShapePairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(WorldShapePairs, OverlapMatchesTheGeometryInBothArgumentOrders) {
    const PairCase& c = GetParam();
    EXPECT_EQ(ShapesOverlap(c.a, c.b), c.overlaps);
    EXPECT_EQ(ShapesOverlap(c.b, c.a), c.overlaps);
}

// The box–box rows near a gap of 0.01 include a pair whose only separating axis is the cross product of
// two edges: A's ridge along z meets B's ridge along y.
INSTANTIATE_TEST_SUITE_P(
    Table, WorldShapePairs,
    ::testing::Values(
        PairCase{"SpheresApart", Sphere({0, 0, 0}, 1), Sphere({2.01f, 0, 0}, 1), false},
        PairCase{"SpheresTouching", Sphere({0, 0, 0}, 1), Sphere({0, 2, 0}, 1), true},
        PairCase{"SphereInsideSphere", Sphere({0, 0, 0}, 5), Sphere({1, 1, 1}, 0.1f), true},
        PairCase{"SphereTouchingBoxFace", Sphere({1.5f, 0, 0}, 0.5f), Box({0, 0, 0}, {1, 1, 1}), true},
        PairCase{"SphereShortOfBoxFace", Sphere({1.5f, 0, 0}, 0.49f), Box({0, 0, 0}, {1, 1, 1}), false},
        PairCase{"SphereReachingBoxCorner", Sphere({1.5f, 1.5f, 1.5f}, 0.87f), Box({0, 0, 0}, {1, 1, 1}),
                 true},
        PairCase{"SphereShortOfBoxCorner", Sphere({1.5f, 1.5f, 1.5f}, 0.86f), Box({0, 0, 0}, {1, 1, 1}),
                 false},
        PairCase{"SphereInsideTurnedBoxBoundsButClearOfIt", Sphere({1.2f, 0, 1.2f}, 0.6f),
                 Box({0, 0, 0}, {1, 1, 1}, {0, 45, 0}), false},
        PairCase{"SphereReachingTurnedBoxFace", Sphere({1.2f, 0, 1.2f}, 0.75f),
                 Box({0, 0, 0}, {1, 1, 1}, {0, 45, 0}), true},
        PairCase{"SphereInsideBox", Sphere({0.2f, 0.1f, 0}, 0.01f), Box({0, 0, 0}, {1, 1, 1}, {10, 20, 30}),
                 true},
        PairCase{"BoxesApartOnX", Box({0, 0, 0}, {1, 1, 1}), Box({2.01f, 0, 0}, {1, 1, 1}), false},
        PairCase{"BoxesTouchingFaces", Box({0, 0, 0}, {1, 1, 1}), Box({0, 0, 3}, {1, 1, 2}), true},
        PairCase{"TurnedBoxClearOfCornerOnItsOwnAxis", Box({0, 0, 0}, {1, 1, 1}, {0, 45, 0}),
                 Box({1.6f, 0, 1.6f}, {0.5f, 0.5f, 0.5f}), false},
        PairCase{"TurnedBoxCornerInsideOther", Box({0, 0, 0}, {1, 1, 1}, {0, 45, 0}),
                 Box({1.8f, 0, 0}, {0.5f, 0.5f, 0.5f}), true},
        PairCase{"EdgesApartOnTheirCrossAxis", Box({0, 0, 0}, {1, 1, 1}, {0, 0, 45}),
                 Box({2 * ROOT2 + 0.01f, 0, 0}, {1, 1, 1}, {0, 45, 0}), false},
        PairCase{"EdgesCrossing", Box({0, 0, 0}, {1, 1, 1}, {0, 0, 45}),
                 Box({2 * ROOT2 - 0.01f, 0, 0}, {1, 1, 1}, {0, 45, 0}), true},
        PairCase{"ThinBoxesCrossingLikeAnX", Box({0, 0, 0}, {5, 0.1f, 0.1f}, {0, 30, 0}),
                 Box({0, 0, 0}, {5, 0.1f, 0.1f}, {0, -30, 0}), true}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return info.param.name; });

// --- Against an independent oracle: points inside the shapes ---

bool Contains(const WorldShape& shape, const Vector3& p) {
    // Both branches count the surface as inside, in line with touching shapes overlapping.
    const Vector3 d = p - shape.center;
    if (shape.kind == ShapeKind::Sphere) {
        return d.SqrMagnitude() <= shape.radius * shape.radius;
    }
    // Projecting the offset on each box axis tests the point in the box's own frame. This relies
    // on unit-length axes; one axis beyond its half extent is enough to be outside.
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(Vector3::Dot(d, shape.axes[i])) > shape.halfExtents[i]) {
            return false;
        }
    }
    return true;
}

/// A uniform point inside the shape.
Vector3 PointInside(const WorldShape& shape, RandomSource& random) {
    if (shape.kind == ShapeKind::Sphere) {
        return shape.center + random.InsideUnitSphere() * shape.radius;
    }
    Vector3 p = shape.center;
    // Each axis gets its own share between -1 and 1 of its half extent, so the point stays in the
    // box however it is turned.
    for (int i = 0; i < 3; ++i) {
        p += shape.axes[i] * (random.Range(-1.0f, 1.0f) * shape.halfExtents[i]);
    }
    return p;
}

// Gives a sphere in about 40 % of the calls, otherwise a box in a random pose. Sizes start at
// 0.05, so no shape is flat or empty.
WorldShape RandomShape(RandomSource& random, const Vector3& center) {
    if (random.Value() < 0.4f) {
        return WorldShape::Sphere(center, random.Range(0.05f, 2.0f));
    }
    // Braces evaluate their elements from left to right, which keeps the order of the random
    // draws, and so the seeded scenes, the same with every compiler.
    const Vector3 half{random.Range(0.05f, 2.0f), random.Range(0.05f, 2.0f), random.Range(0.05f, 2.0f)};
    return WorldShape::Box(center, half, random.RotationUniform());
}

TEST(WorldShape, ShapesSharingAPointAlwaysOverlap) {
    RandomSource random(7);
    for (int i = 0; i < 3000; ++i) {
        const WorldShape a = RandomShape(random, random.InsideUnitSphere() * 3.0f);
        // b is built around a point of a, so they share it.
        const Vector3 shared = PointInside(a, random);
        WorldShape b = RandomShape(random, {});
        // PointInside reads the centre, so it is set before sampling. The next line then mirrors
        // the sampled offset: with shared at x = 2 and a sample at 2.5, the centre moves to 1.5
        // and shared lies 0.5 from it, inside b again.
        b.center = shared;
        b.center = shared - (PointInside(b, random) - shared);
        // Confirms the construction first, so a failure on the next line points at ShapesOverlap.
        ASSERT_TRUE(Contains(a, shared) && Contains(b, shared));
        ASSERT_TRUE(ShapesOverlap(a, b)) << "pair " << i;
    }
}

TEST(WorldShape, SeparatedShapesShareNoSampledPoint) {
    RandomSource random(11);
    int separated = 0;
    for (int i = 0; i < 1500; ++i) {
        const WorldShape a = RandomShape(random, {});
        const WorldShape b = RandomShape(random, random.InsideUnitSphere() * 4.0f);
        // Sampling can disprove a reported separation but not an overlap, so overlapping pairs are
        // left out.
        if (ShapesOverlap(a, b)) {
            continue;
        }
        ++separated;
        for (int s = 0; s < 200; ++s) {
            // Drawing from a alone is enough, since a shared point would lie in a as well.
            ASSERT_FALSE(Contains(b, PointInside(a, random))) << "pair " << i << " overlaps after all";
        }
    }
    EXPECT_GT(separated, 300); // the scene mix must really exercise the separated case
}

TEST(WorldShape, BoundsOfATurnedBoxSwapItsExtents) {
    // A quarter turn about y lays the box's x side along z and the reverse, so half extents (1, 2,
    // 3) become (3, 2, 1) while the centre stays.
    const Bounds turned = Box({1, 2, 3}, {1, 2, 3}, {0, 90, 0}).bounds();
    EXPECT_TRUE(test::VectorsNear(turned.center, {1, 2, 3}, 1e-6f));
    EXPECT_TRUE(test::VectorsNear(turned.extents, {3, 2, 1}, 1e-5f));
    const Bounds diagonal = Box({}, {1, 1, 1}, {0, 45, 0}).bounds();
    EXPECT_TRUE(test::VectorsNear(diagonal.extents, {ROOT2, 1, ROOT2}, 1e-5f));
    EXPECT_TRUE(test::VectorsNear(Sphere({1, 1, 1}, 2).bounds().extents, {2, 2, 2}, 0));
}

} // namespace
