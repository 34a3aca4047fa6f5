/*
 * Holds the three-component vector to hand-computed geometry, from compile-time arithmetic through
 * angles and interpolation to text output. Equality on these vectors is tolerant, so the checks
 * use == where tiny differences do not matter, VectorsNear where rounding needs a stated
 * tolerance, and single components where a result has to be exact. Zero, nearly parallel and
 * opposite vectors are tried beside ordinary ones, because the plain formulas divide by zero or
 * lose their direction there. The damping test carries position and velocity from frame to frame;
 * the other tests work on independent values.
 */
#include "engine/math/Vector3.h"

#include "engine/math/MathExpect.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

using test::VectorsNear;

static_assert(Vector3{1, 2, 3} + Vector3::One() == Vector3{2, 3, 4}, "arithmetic is constexpr");
static_assert(Vector3{.y = 2}.x == 0 && Vector3{.y = 2}.y == 2, "designated initialisers keep defaults");

TEST(Vector3, EqualityToleratesSquaredDistanceBelow1eMinus10) {
    // The squared distances are about 2.5e-11 here and 4e-10 on the next line, one on each side of
    // the 1e-10 limit.
    EXPECT_EQ((Vector3{1, 2, 3}), (Vector3{1 + 5e-6f, 2, 3}));
    EXPECT_NE((Vector3{1, 2, 3}), (Vector3{1 + 2e-5f, 2, 3}));
}

TEST(Vector3, NormalizedIsZeroForTinyVectors) {
    EXPECT_TRUE(VectorsNear(Vector3{3, 4, 0}.Normalized(), {0.6f, 0.8f, 0}, 1e-6f));
    // Only x is compared, since the tolerant == would take even the unnormalized 1e-6 vector for
    // zero. The cut-off lies between this length and the 2e-5 below.
    EXPECT_EQ((Vector3{1e-6f, 0, 0}).Normalized().x, 0.0f);
    EXPECT_FLOAT_EQ((Vector3{2e-5f, 0, 0}).Normalized().x, 1.0f);
    Vector3 v{0, 0, -7};
    v.Normalize();
    EXPECT_EQ(v, Vector3::Back());
}

TEST(Vector3, CrossFollowsTheLeftHandedFrame) {
    EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
    EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
}

TEST(Vector3, AngleIsUnsignedDegreesAndZeroForDegenerateInput) {
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::Right(), Vector3::Up()), 90);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::Right(), {1, 1, 0}), 45);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::Right(), {-2, 0, 0}), 180);
    EXPECT_EQ(Vector3::Angle({0.3f, 0.7f, 0.1f}, Vector3{0.3f, 0.7f, 0.1f} * 3), 0); // cosine clamped, no NaN
    EXPECT_EQ(Vector3::Angle(Vector3::Zero(), Vector3::Up()), 0);
    // The root of |a|^2 |b|^2 is 1e-16 here, under the 1e-15 cut-off, although the vectors are perpendicular.
    EXPECT_EQ(Vector3::Angle({1e-8f, 0, 0}, {0, 1e-8f, 0}), 0);
}

TEST(Vector3, SignedAngleTakesSignFromAxisAndCountsZeroAsPositive) {
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::Forward(), Vector3::Left(), Vector3::Up()), -90);
    // Turning the axis round flips the sign and leaves the size of the angle alone.
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Down()), -90);
    // Opposite vectors have a zero cross product: sign(0) is +1.
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::Forward(), Vector3::Back(), Vector3::Up()), 180);
}

TEST(Vector3, MoveTowardsStepsAlongTheLineAndLandsExactly) {
    const Vector3 target{10, 0, 0};
    EXPECT_EQ(Vector3::MoveTowards({}, target, 3), (Vector3{3, 0, 0}));
    // Only 2.5 remain to the target, so a full step of 3 would end at 10.5.
    const Vector3 arrived = Vector3::MoveTowards({7.5f, 0, 0}, target, 3);
    EXPECT_EQ(arrived.x, 10.0f); // exactly the target, not current + 3
    EXPECT_EQ(Vector3::MoveTowards({}, target, -3), (Vector3{-3, 0, 0}));
    // A negative step moves away even when the target is closer than its size.
    EXPECT_EQ(Vector3::MoveTowards({8, 0, 0}, target, -3), (Vector3{5, 0, 0}));
    // Already there: the target even for a negative step (no division by a zero distance).
    EXPECT_EQ(Vector3::MoveTowards(target, target, -3).x, 10.0f);
}

TEST(Vector3, SlerpTurnsAlongTheArcWithLinearMagnitude) {
    const Vector3 a{2, 0, 0};
    const Vector3 b{0, 0, 4};
    const Vector3 mid = Vector3::Slerp(a, b, 0.5f);
    // Half of the 90 degree turn points along (1, 0, 1), and the length is midway between 2 and 4.
    // A straight-line blend would give (1, 0, 2) instead, which is shorter than 3.
    EXPECT_TRUE(VectorsNear(mid, Vector3{1, 0, 1}.Normalized() * 3, 1e-5f));
    // A general pair: the result stays in the plane of a and b at t times the angle.
    const Vector3 c{1, 2, -0.5f};
    const Vector3 d{-0.3f, 0.4f, 2};
    const float total = Vector3::Angle(c, d);
    for (float t : {0.1f, 0.25f, 0.6f, 0.9f}) {
        const Vector3 r = Vector3::Slerp(c, d, t);
        // The angle from c alone would admit a whole cone of directions; together with the angle
        // to d, which makes up the rest of the total, it pins r to the arc between them.
        EXPECT_NEAR(Vector3::Angle(c, r), total * t, 1e-3f) << t;
        EXPECT_NEAR(Vector3::Angle(r, d), total * (1 - t), 1e-3f) << t;
        EXPECT_NEAR(r.Magnitude(), c.Magnitude() + (d.Magnitude() - c.Magnitude()) * t, 1e-5f) << t;
    }
}

TEST(Vector3, SlerpClampsT) {
    const Vector3 a{2, 0, 0};
    const Vector3 b{0, 0, 4};
    EXPECT_TRUE(VectorsNear(Vector3::Slerp(a, b, 1.7f), b, 1e-5f));
    EXPECT_TRUE(VectorsNear(Vector3::Slerp(a, b, -0.5f), a, 1e-5f));
}

TEST(Vector3, SlerpFallsBackToLerpForZeroAndNearParallelInput) {
    EXPECT_EQ(Vector3::Slerp(Vector3::Zero(), {0, 0, 2}, 0.5f), (Vector3{0, 0, 1}));
    // A length of 4e-6 is treated like zero. Following the arc would give about (0, 0.71, 0.71)
    // rather than this straight-line midpoint.
    EXPECT_EQ(Vector3::Slerp({0, 4e-6f, 0}, {0, 0, 2}, 0.5f), (Vector3{0, 2e-6f, 1}));
    // About 0.001 rad apart: cos > 1 - 1e-5, so exactly the straight-line interpolation.
    const Vector3 a{1, 0, 0};
    const Vector3 b{2, 0.002f, 0};
    const Vector3 expected = Vector3::Lerp(a, b, 0.3f);
    const Vector3 actual = Vector3::Slerp(a, b, 0.3f);
    // Component by component, because the tolerant == would also accept an arc result that differs
    // slightly.
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

TEST(Vector3, SlerpOfOppositeVectorsSwingsThroughAPerpendicular) {
    // Opposite vectors span no plane, so the swing may go through any perpendicular. The checks
    // therefore ask only for a right angle at half way, not for a particular direction, and the
    // midpoint length is the mean of |a| and 3|a|.
    for (const Vector3& a : {Vector3::Right(), Vector3{1, 2, 3}, Vector3{0, -0.5f, 0}}) {
        const Vector3 b = a * -3;
        const Vector3 mid = Vector3::Slerp(a, b, 0.5f);
        EXPECT_NEAR(Vector3::Dot(mid, a), 0, 1e-5f) << a.ToString();
        EXPECT_NEAR(mid.Magnitude(), 2 * a.Magnitude(), 1e-4f) << a.ToString();
        EXPECT_NEAR(Vector3::Angle(a, Vector3::Slerp(a, b, 0.25f)), 45, 1e-3f) << a.ToString();
        EXPECT_TRUE(VectorsNear(Vector3::Slerp(a, b, 1), b, 1e-4f)) << a.ToString();
    }
}

TEST(Vector3, ProjectionsAndReflectionSplitAlongTheNormal) {
    const Vector3 v{3, 4, 5};
    const Vector3 n{0, 2, 0}; // deliberately not unit length
    // The dot product 8 over the squared length 4 gives 2, and 2 * n is (0, 4, 0). Leaving out the
    // division would show up here as (0, 16, 0).
    EXPECT_EQ(Vector3::Project(v, n), (Vector3{0, 4, 0}));
    EXPECT_EQ(Vector3::ProjectOnPlane(v, n), (Vector3{3, 0, 5}));
    // A zero normal has no direction: the projection is zero and the plane part keeps the whole
    // vector, with no 0 / 0 on the way.
    EXPECT_EQ(Vector3::Project(v, Vector3::Zero()), Vector3::Zero());
    EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::Zero()), v);
    EXPECT_EQ(Vector3::Reflect({1, -1, 0}, Vector3::Up()), (Vector3{1, 1, 0}));
    EXPECT_EQ(Vector3::ClampMagnitude({0, 30, 40}, 5), (Vector3{0, 3, 4}));
    EXPECT_EQ(Vector3::ClampMagnitude({0, 3, 4}, 10), (Vector3{0, 3, 4}));
}

TEST(Vector3, SmoothDampSettlesOnTheTargetWithoutOvershoot) {
    const Vector3 start{};
    const Vector3 target{10, -5, 2};
    Vector3 position = start;
    Vector3 velocity;
    float distance = Vector3::Distance(position, target);
    for (int frame = 0; frame < 300; ++frame) {
        // The same velocity variable goes into each call, so the motion carries on from frame to
        // frame. 300 frames of 1/60 s make 5 s, twenty times the smoothing time of 0.25 s.
        position = Vector3::SmoothDamp(position, target, velocity, 0.25f, Mathf::Infinity, 1.0f / 60.0f);
        const float next = Vector3::Distance(position, target);
        ASSERT_LE(next, distance + 1e-6f) << "moved away at frame " << frame;
        // The dot product turns negative once the position lies beyond the plane through the
        // target at right angles to the path; the distance check alone could miss a small
        // overshoot.
        ASSERT_GE(Vector3::Dot(target - position, target - start), -1e-4f)
            << "passed the target at frame " << frame;
        distance = next;
    }
    EXPECT_TRUE(VectorsNear(position, target, 1e-3f));
}

TEST(Vector3, FormatsWithTwoDecimals) {
    EXPECT_EQ((Vector3{1, 2.5f, -3.126f}).ToString(), "(1.00, 2.50, -3.13)");
    EXPECT_EQ(fmt::format("at {}", Vector3{1, 2, 3}), "at (1.00, 2.00, 3.00)");
    EXPECT_EQ(Vector3::FromXY({1, 2}), (Vector3{1, 2, 0}));
    EXPECT_EQ((Vector3{1, 2, 3}).ToXY(), (Vector2{1, 2}));
}

} // namespace
} // namespace engine
