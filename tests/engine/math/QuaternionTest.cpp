/*
 * Checks rotations by what they do to vectors, in a left-handed frame with Y up, and by comparing
 * them with rotations built another way. Angles are in degrees. Since q and -q describe the same
 * rotation, and different Euler triples can too, results are mostly compared through RotationsNear
 * and VectorsNear rather than by component. The tests go from sign and order conventions through
 * Euler and axis conversions to look, from-to and interpolation, with the degenerate inputs of
 * each: zero vectors, parallel or opposite directions, and gimbal lock.
 */
#include "engine/math/Quaternion.h"

#include "engine/math/MathExpect.h"
#include "engine/math/RandomSource.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::RotationsNear;
using test::VectorsNear;

// --- Handedness and order ---

TEST(Quaternion, PositiveAnglesFollowTheLeftHandedYUpFrame) {
    // These three fix the sign of each angle: a positive yaw turns forward to the right, a
    // positive pitch tips it down, and a positive roll lifts the right side.
    EXPECT_TRUE(VectorsNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right(), 1e-6f));
    EXPECT_TRUE(VectorsNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down(), 1e-6f));
    EXPECT_TRUE(VectorsNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up(), 1e-6f));
    EXPECT_TRUE(
        VectorsNear(Quaternion::AngleAxis(90, Vector3::Up()) * Vector3::Forward(), Vector3::Right(), 1e-6f));
    // The axis need not have unit length, and pointing it down reverses the turn, so forward goes
    // left.
    EXPECT_TRUE(
        VectorsNear(Quaternion::AngleAxis(90, {0, -3, 0}) * Vector3::Forward(), Vector3::Left(), 1e-6f));
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
    // Pitch first turns forward down, and the later yaw leaves down alone; the other order ends on the right.
    EXPECT_TRUE(VectorsNear(Quaternion::Euler(90, 90, 0) * Vector3::Forward(), Vector3::Down(), 1e-6f));
    // Roll first turns right up, and the later yaw leaves up alone.
    EXPECT_TRUE(VectorsNear(Quaternion::Euler(0, 90, 90) * Vector3::Right(), Vector3::Up(), 1e-6f));
    // Since the right operand acts first, "Z, then X, then Y" is written Y * X * Z. The three
    // angles differ in size and sign, so a swapped pair could not pass.
    const Quaternion composed = Quaternion::AngleAxis(-70, Vector3::Up()) *
                                Quaternion::AngleAxis(25, Vector3::Right()) *
                                Quaternion::AngleAxis(140, Vector3::Forward());
    EXPECT_TRUE(RotationsNear(Quaternion::Euler(25, -70, 140), composed, 1e-3f));
    EXPECT_TRUE(RotationsNear(Quaternion::Euler({25, -70, 140}), composed, 1e-3f));
}

TEST(Quaternion, ProductAppliesTheRightOperandFirst) {
    const Quaternion a = Quaternion::Euler(10, 80, -30);
    const Quaternion b = Quaternion::Euler(-45, 5, 60);
    const Vector3 v{0.3f, -1.2f, 2};
    EXPECT_TRUE(VectorsNear((a * b) * v, a * (b * v), 1e-5f));
    // A unit quaternion only rotates, so the length must survive.
    EXPECT_NEAR((a * v).Magnitude(), v.Magnitude(), 1e-5f);
}

// --- Euler angles ---

TEST(Quaternion, EulerAnglesRoundTripIntoZeroTo360) {
    struct Case {
        Vector3 input;
        Vector3 expected;
    };
    // Negative angles come back with 360 added, so -30 becomes 330.
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-30, 200, -45}, {330, 200, 315}},
        {{89, 10, 20}, {89, 10, 20}},
        {{-89, -170, 170}, {271, 190, 170}},
        {{0, 0, 0}, {0, 0, 0}},
        {{45, 359.5f, 0.5f}, {45, 359.5f, 0.5f}},
        {{0, -0.0001f, 0}, {0, 359.9999f, 0}},
        {{180, 0, 0}, {0, 180, 180}}, // pitch past 90 flips yaw and roll
    };
    for (const Case& c : cases) {
        const Vector3 angles = Quaternion::Euler(c.input).EulerAngles();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(angles[axis], 0.0f) << c.input.ToString();
            // The upper bound is strict because adding 360 to a tiny negative angle can round up
            // to exactly 360 in a float.
            EXPECT_LT(angles[axis], 360.0f) << c.input.ToString();
            // The difference is taken round the circle, so 359.9999 and 0 count as close.
            EXPECT_NEAR(Mathf::DeltaAngle(angles[axis], c.expected[axis]), 0, 2e-3f)
                << c.input.ToString() << " gave " << angles.ToString();
        }
    }
}

TEST(Quaternion, EulerAnglesRebuildAnyRotation) {
    RandomSource random(7);
    for (int i = 0; i < 500; ++i) {
        const Quaternion q = random.RotationUniform();
        const Vector3 angles = q.EulerAngles();
        // The rebuilt rotation is compared, not the angles, because more than one triple can
        // describe the same rotation.
        ASSERT_TRUE(RotationsNear(Quaternion::Euler(angles), q, 1e-3f)) << "draw " << i;
        ASSERT_TRUE(angles.x >= 0 && angles.x < 360 && angles.y >= 0 && angles.y < 360 && angles.z >= 0 &&
                    angles.z < 360)
            << angles.ToString();
    }
}

TEST(Quaternion, EulerAnglesAtGimbalLockPutTheTurnInYaw) {
    for (float pitch : {90.0f, -90.0f}) {
        // At pitch 90 yaw and roll turn about the same line, so only their combination can be
        // recovered: 30 - 40 = -10, reported as 350. At pitch -90 they add up to 70. Roll is
        // defined as 0 in both cases, and the rebuilt rotation must still match.
        const Quaternion q = Quaternion::Euler(pitch, 30, 40);
        const Vector3 angles = q.EulerAngles();
        EXPECT_NEAR(Mathf::DeltaAngle(angles.x, pitch), 0, 1e-3f) << pitch;
        EXPECT_EQ(angles.z, 0) << pitch;
        EXPECT_TRUE(RotationsNear(Quaternion::Euler(angles), q, 1e-3f))
            << pitch << " gave " << angles.ToString();
    }
}

TEST(Quaternion, EulerAnglesStayAccurateNearGimbalLock) {
    // Yaw and roll are ill-conditioned here one by one; the rebuilt rotation must not be.
    for (float pitch = 89.0f; pitch <= 91.0f; pitch += 0.0013f) {
        // The fine steps cross 90 degrees on both poles, so the switch between the normal formula
        // and the gimbal lock case is sampled from either side.
        for (float sign : {1.0f, -1.0f}) {
            const Quaternion q = Quaternion::Euler(sign * pitch, -150, 70);
            ASSERT_TRUE(RotationsNear(Quaternion::Euler(q.EulerAngles()), q, 1e-3f)) << sign * pitch;
        }
    }
}

TEST(Quaternion, ToAngleAxisInvertsAngleAxis) {
    float angle = 0;
    Vector3 axis;
    Quaternion::AngleAxis(123, {1, 2, 3}).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 123, 1e-3f);
    EXPECT_TRUE(VectorsNear(axis, Vector3{1, 2, 3}.Normalized(), 1e-5f));
    // The identity has no axis of its own, so a fixed one is returned with angle 0. Both outputs
    // are overwritten, and the 123 degrees from before do not linger.
    Quaternion::Identity().ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(axis, Vector3::Right());
    // A zero axis cannot be normalised; it gives no rotation instead of NaN.
    EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::Zero()), Quaternion::Identity());
}

// --- Look and from-to ---

TEST(Quaternion, LookRotationPointsForwardAndKeepsUpInThePlane) {
    // The two vectors are neither unit length nor perpendicular, so up serves only as a hint:
    // forward is met exactly, and up is bent until it is at right angles to it.
    const Vector3 forward{1, -2, 0.5f};
    const Vector3 up{0.2f, 1, 0.1f};
    const Quaternion q = Quaternion::LookRotation(forward, up);
    // In this frame right is up x forward. The final up is then forward x right, which lies in the
    // plane of the two inputs.
    const Vector3 x = Vector3::Cross(up, forward).Normalized();
    EXPECT_TRUE(VectorsNear(q * Vector3::Forward(), forward.Normalized(), 1e-5f));
    EXPECT_TRUE(VectorsNear(q * Vector3::Right(), x, 1e-5f));
    EXPECT_TRUE(VectorsNear(q * Vector3::Up(), Vector3::Cross(forward.Normalized(), x), 1e-5f));
    // Of the two perpendicular directions in that plane, the one on the side of the requested up
    // must be chosen.
    EXPECT_GT(Vector3::Dot(q * Vector3::Up(), up), 0);
    EXPECT_NEAR(Quaternion::Dot(q, q), 1, 1e-6f);

    EXPECT_EQ(Quaternion::LookRotation(Vector3::Forward()), Quaternion::Identity());
    // Looking back is a half turn about the vertical, so right becomes left while up stays.
    const Quaternion back = Quaternion::LookRotation(Vector3::Back());
    EXPECT_TRUE(VectorsNear(back * Vector3::Right(), Vector3::Left(), 1e-6f));
    EXPECT_TRUE(VectorsNear(back * Vector3::Up(), Vector3::Up(), 1e-6f));
}

TEST(Quaternion, LookRotationOfZeroIsIdentityAndAlongUpIsTheFromToTurn) {
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
    // A forward this short counts as zero, since its direction would be mostly rounding noise.
    EXPECT_EQ(Quaternion::LookRotation({1e-6f, 0, 0}), Quaternion::Identity());
    for (const Vector3& f : {Vector3::Up(), Vector3{0, -4, 0}, Vector3{1, 1, 0}}) {
        // Each up here is parallel to its forward: the first two are vertical, and for (1, 1, 0)
        // it is twice the vector itself. Up x forward is then zero and gives no right axis, so the
        // shortest turn from forward is used.
        const Vector3 up = f.y != 0 && f.x == 0 ? Vector3::Up() : f * 2;
        const Quaternion q = Quaternion::LookRotation(f, up);
        EXPECT_EQ(q, Quaternion::FromToRotation(Vector3::Forward(), f)) << f.ToString();
        EXPECT_TRUE(VectorsNear(q * Vector3::Forward(), f.Normalized(), 1e-5f)) << f.ToString();
    }
    // Looking straight up tips the top of the object backwards, as the shortest turn does.
    EXPECT_TRUE(VectorsNear(Quaternion::LookRotation(Vector3::Up()) * Vector3::Up(), Vector3::Back(), 1e-6f));
}

TEST(Quaternion, FromToRotationIsTheShortestTurn) {
    const Vector3 from{1, 2, 3};
    const Vector3 to{-2, 0.5f, 1};
    // The inputs have different lengths; only their directions count.
    const Quaternion q = Quaternion::FromToRotation(from, to);
    EXPECT_TRUE(VectorsNear(q * from.Normalized(), to.Normalized(), 1e-5f));
    // The turn must be no larger than the angle between the vectors. A rotation could also map one
    // onto the other with extra twist, but its angle would be greater.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), Vector3::Angle(from, to), 1e-3f);
    // The axis is perpendicular to both, so their cross product is left where it was.
    const Vector3 axis = Vector3::Cross(from, to);
    EXPECT_TRUE(VectorsNear(q * axis, axis, 1e-4f));

    EXPECT_TRUE(VectorsNear(Quaternion::FromToRotation(Vector3::Forward(), Vector3::Back()) * Vector3::Up(),
                            Vector3::Up(), 1e-6f)); // half-turn as a yaw
    // For opposite vectors the cross product is zero and any perpendicular axis would do. The test
    // therefore asks only for a half turn that arrives at -a, not for a certain axis.
    for (const Vector3& a : {Vector3::Forward(), Vector3::Right(), Vector3{1, -1, 2}}) {
        const Quaternion half = Quaternion::FromToRotation(a, -a);
        EXPECT_TRUE(VectorsNear(half * a, -a, 1e-5f)) << a.ToString();
        EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), half), 180, 1e-3f) << a.ToString();
    }
    // A zero vector has no direction to turn from, and parallel vectors of different lengths need
    // no turn, so both give the identity.
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::Zero(), Vector3::Up()), Quaternion::Identity());
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::Up(), Vector3{0, 5, 0}), Quaternion::Identity());
}

// --- Algebra and interpolation ---

TEST(Quaternion, InverseUndoesTheRotation) {
    const Quaternion q = Quaternion::Euler(33, -120, 71);
    const Vector3 v{1, 2, 3};
    EXPECT_TRUE(VectorsNear(Quaternion::Inverse(q) * (q * v), v, 1e-5f));
    EXPECT_EQ(q * Quaternion::Inverse(q), Quaternion::Identity());
    // A non-unit quaternion still inverts under multiplication.
    const Quaternion scaled{q.x * 2, q.y * 2, q.z * 2, q.w * 2};
    // The squared length of scaled is 4, so negating x, y and z alone would give a product with w
    // = 4. Inverse has to divide by the squared length as well.
    const Quaternion product = scaled * Quaternion::Inverse(scaled);
    EXPECT_NEAR(product.w, 1, 1e-6f);
    EXPECT_NEAR(Quaternion::Normalize(scaled).w, q.w, 1e-6f);
    // Normalising all zeros would divide by 0; the identity is returned instead, which is a valid
    // rotation.
    EXPECT_EQ(Quaternion::Normalize({0, 0, 0, 0}), Quaternion::Identity());
}

TEST(Quaternion, EqualityMeansSameRotationWithinTolerance) {
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_EQ(q, (Quaternion{-q.x, -q.y, -q.z, -q.w}));
    // Equality forgives 0.01 degrees but not a whole degree, so two rotations that compare equal
    // are not necessarily identical.
    EXPECT_EQ(Quaternion::Euler(0, 0.01f, 0), Quaternion::Identity());
    EXPECT_NE(Quaternion::Euler(0, 1, 0), Quaternion::Identity());
    EXPECT_FLOAT_EQ(Quaternion::Angle(Quaternion::Identity(), Quaternion::Euler(0, 90, 0)), 90);
    // Negated components must not read as a turn of 360 degrees.
    EXPECT_EQ(Quaternion::Angle(q, Quaternion{-q.x, -q.y, -q.z, -q.w}), 0);
}

TEST(Quaternion, SlerpTakesTheShorterArcAndClampsT) {
    const Quaternion a = Quaternion::Identity();
    const Quaternion b = Quaternion::Euler(0, 90, 0);
    const Quaternion negatedB{-b.x, -b.y, -b.z, -b.w};
    EXPECT_TRUE(RotationsNear(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0), 1e-3f));
    // The negated end is the same rotation but lies on the far side of the quaternion sphere, so
    // interpolation has to flip its sign to take the short arc.
    EXPECT_TRUE(RotationsNear(Quaternion::Slerp(a, negatedB, 0.5f), Quaternion::Euler(0, 45, 0), 1e-3f));
    // A turn of 270 degrees is shorter as -90, so halfway is -45 and not 135.
    EXPECT_TRUE(RotationsNear(Quaternion::Slerp(a, Quaternion::Euler(0, 270, 0), 0.5f),
                              Quaternion::Euler(0, -45, 0), 1e-3f));
    EXPECT_TRUE(RotationsNear(Quaternion::Slerp(a, b, 2), b, 1e-3f));
    EXPECT_TRUE(RotationsNear(Quaternion::Slerp(a, b, -1), a, 1e-3f));
    // Unclamped t goes on past the end: 1.5 * 90 = 135.
    EXPECT_TRUE(RotationsNear(Quaternion::SlerpUnclamped(a, b, 1.5f), Quaternion::Euler(0, 135, 0), 1e-3f));
    // Off the midpoint the chord and the arc differ: 15 degrees apart, a quarter is 3.75 degrees.
    EXPECT_TRUE(RotationsNear(Quaternion::Slerp(a, Quaternion::Euler(0, 15, 0), 0.25f),
                              Quaternion::Euler(0, 3.75f, 0), 1e-3f));
    // With ends this close the sine of the angle between them is almost 0, and dividing by it
    // would be unstable. The result must still have unit length.
    const Quaternion nearlyA = Quaternion::Euler(0, 0.001f, 0);
    const Quaternion tiny = Quaternion::Slerp(a, nearlyA, 0.5f);
    EXPECT_NEAR(Quaternion::Dot(tiny, tiny), 1, 1e-6f);
    // A straight blend cuts through the sphere and comes out shorter than 1, so Lerp has to
    // normalise, and it must take the short way too.
    const Quaternion lerped = Quaternion::Lerp(a, negatedB, 0.5f);
    EXPECT_NEAR(Quaternion::Dot(lerped, lerped), 1, 1e-6f);
    EXPECT_TRUE(RotationsNear(lerped, Quaternion::Euler(0, 45, 0), 1e-3f));
}

TEST(Quaternion, RotateTowardsStepsByAtMostTheLimit) {
    const Quaternion target = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(RotationsNear(Quaternion::RotateTowards(Quaternion::Identity(), target, 30),
                              Quaternion::Euler(0, 30, 0), 1e-3f));
    // A limit of 100 exceeds the 90 degrees left, so the step ends at the target without
    // overshooting.
    EXPECT_TRUE(RotationsNear(Quaternion::RotateTowards(Quaternion::Identity(), target, 100), target, 1e-4f));
    // With no angle left, the fraction 5 / 0 must not be used. A tolerance of 0 demands that the
    // target come back without any measurable turn.
    EXPECT_TRUE(RotationsNear(Quaternion::RotateTowards(target, target, 5), target, 0));
}

} // namespace
} // namespace engine
