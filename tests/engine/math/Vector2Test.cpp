/*
 * Checks planar vector helpers against cases small enough to work out by hand, including zero and
 * near-zero input.
 */
#include "engine/math/Vector2.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Vector2, SignedAngleIsPositiveCounterClockwise) {
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::Right(), Vector2::Up()), 90);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::Right(), Vector2::Down()), -90);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::Right(), Vector2::Left()), 180);
    EXPECT_EQ(Vector2::Angle(Vector2::Zero(), Vector2::Up()), 0);
}

TEST(Vector2, MoveTowardsAndClampMagnitudeKeepDirection) {
    // The target is 5 away, so a step of 2.5 ends half way, at (1.5, 2).
    EXPECT_EQ(Vector2::MoveTowards({}, {3, 4}, 2.5f), (Vector2{1.5f, 2}));
    EXPECT_EQ(Vector2::MoveTowards({}, {3, 4}, 6).x, 3.0f);
    EXPECT_EQ(Vector2::ClampMagnitude({6, 8}, 5), (Vector2{3, 4}));
    // A length of 1e-6 counts as zero, so no direction is made out of rounding noise.
    EXPECT_EQ((Vector2{0, 1e-6f}).Normalized(), Vector2::Zero());
    EXPECT_EQ(Vector2::Reflect({1, -1}, Vector2::Up()), (Vector2{1, 1}));
    EXPECT_EQ(Vector2::Perpendicular(Vector2::Right()), Vector2::Up());
    EXPECT_EQ(fmt::format("{}", Vector2{1, -2}), "(1.00, -2.00)");
}

} // namespace
} // namespace engine
