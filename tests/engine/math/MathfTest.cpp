/*
 * Pins down the scalar helpers where their edge cases matter: comparing floats, rounding, clamped
 * and unclamped interpolation, stepping, wrapping, angles in degrees and damped motion. Most
 * checks feed in constants and compare with results worked out by hand. The damping test instead
 * runs many frames and passes its velocity back into each call.
 */
#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Mathf, ApproximatelyUsesRelativeToleranceWithTinyFloor) {
    struct Case {
        float a;
        float b;
        bool expected;
    };
    // At 1e6 the relative 1e-6 allows a gap of about 1, so 0.5 passes and 2 does not. Near zero a
    // relative tolerance shrinks to nothing, which is why a tiny absolute floor takes over.
    const Case cases[] = {
        {1.0f, 1.0f + 5e-7f, true},        // inside 1e-6 relative
        {1.0f, 1.000002f, false},          // outside
        {1e6f, 1e6f + 0.5f, true},         // scales with magnitude
        {1e6f, 1e6f + 2.0f, false},        //
        {0.0f, -0.0f, true},               //
        {0.0f, 1e-44f, true},              // below 8 smallest floats
        {0.0f, 1e-40f, false},             // a denormal, but far above the floor
        {0.0f, Mathf::Epsilon * 8, false}, // the floor itself is excluded
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.expected) << "symmetric: " << c.b << " vs " << c.a;
    }
}

TEST(Mathf, RoundToIntRoundsHalvesToEven) {
    // A half goes to its even neighbour, so both 1.5 and 2.5 give 2; std::round would turn 2.5
    // into 3.
    const std::pair<float, int> cases[] = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2},  {3.5f, 4},  {-0.5f, 0},
                                           {-1.5f, -2}, {-2.5f, -2}, {2.49f, 2}, {2.51f, 3}, {-2.51f, -3}};
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(Mathf::RoundToInt(value), expected) << value;
    }
    // Floor goes towards minus infinity, where a plain cast to int would give 0.
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::CeilToInt(1.01f), 2);
}

TEST(Mathf, SignOfZeroIsPositive) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
}

TEST(Mathf, InterpolationClampsExceptUnclamped) {
    EXPECT_EQ(Mathf::Lerp(2, 4, 1.5f), 4);
    EXPECT_EQ(Mathf::Lerp(2, 4, -1), 2);
    EXPECT_EQ(Mathf::LerpUnclamped(2, 4, 1.5f), 5);
    EXPECT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    EXPECT_EQ(Mathf::InverseLerp(2, 4, 9), 1);
    // With equal ends the fraction would be 0 / 0, so the result is defined as 0.
    EXPECT_EQ(Mathf::InverseLerp(3, 3, 3), 0);
    EXPECT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5);
    // The curve is 3t² - 2t³; at t = 0.25 that is 0.1875 - 0.03125 = 0.15625, or 1.5625 of 10.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 10 * (3 * 0.0625f - 2 * 0.015625f));
    EXPECT_EQ(Mathf::SmoothStep(0, 10, 2), 10);
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp01(-0.5f), 0);
}

TEST(Mathf, MoveTowardsStopsAtTarget) {
    EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    EXPECT_EQ(Mathf::MoveTowards(0, -10, 3), -3);
    EXPECT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
    EXPECT_EQ(Mathf::MoveTowards(0, 10, -3), -3); // a negative step moves away
}

TEST(Mathf, RepeatAndPingPongWrap) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(7.5f, 3), 1.5f);
    // Negative input wraps to the upper end, where std::fmod would return -0.5.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-0.5f, 3), 2.5f);
    // The value climbs to 3 and comes back, with a period of 6: 4 is one past the top, giving 2,
    // and 7 is one into the next round, giving 1.
    EXPECT_FLOAT_EQ(Mathf::PingPong(4, 3), 2);
    EXPECT_FLOAT_EQ(Mathf::PingPong(7, 3), 1);
    EXPECT_FLOAT_EQ(Mathf::PingPong(-1, 3), 1);
}

TEST(Mathf, AnglesTakeTheShortWayRound) {
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
    // A half turn stays +180 rather than -180. For 630, removing a full turn leaves 270, which is
    // shorter as -90.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 180), 180);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 720 + 90), 90);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 630), -90);
    // The result follows from the start angle and is not wrapped: 350 + 20 * 0.5 = 360, and t = 2
    // is clamped to 1, giving 370.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 2), 370);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
    // A step of 30 covers the 20 degrees left, so the target comes back as given, 10 and not 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 30), 10);
}

TEST(Mathf, SmoothDampApproachesWithoutOvershoot) {
    float velocity = 0;
    float value = 0;
    float previous = value;
    for (int frame = 0; frame < 200; ++frame) {
        // SmoothDamp updates velocity by reference, and the next frame needs that value; it must
        // start at 0 for a motion from rest. The 200 frames are about 3.3 seconds, some 11 times
        // the smoothing time, so the value has settled by the end.
        value = Mathf::SmoothDamp(value, 10, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
        ASSERT_LE(value, 10.0f) << "frame " << frame;
        ASSERT_GE(value, previous) << "frame " << frame;
        previous = value;
    }
    EXPECT_NEAR(value, 10, 1e-3f);
    // The speed limit caps each step at maxSpeed * dt.
    velocity = 0;
    float limited = 0;
    for (int frame = 0; frame < 30; ++frame) {
        const float before = limited;
        // The target is so far off that the limit governs the motion: 5 * 0.1 = 0.5 per step, with
        // a small allowance for rounding.
        limited = Mathf::SmoothDamp(limited, 1000, velocity, 0.1f, 5, 0.1f);
        ASSERT_LE(limited - before, 5 * 0.1f + 1e-4f);
    }
    // A zero step leaves value and velocity finite and unchanged at the target.
    velocity = 0;
    // A velocity taken as distance over time would be 0 / 0 here.
    EXPECT_EQ(Mathf::SmoothDamp(10, 10, velocity, 0.3f, Mathf::Infinity, 0), 10);
    EXPECT_EQ(velocity, 0);
}

} // namespace
} // namespace engine
