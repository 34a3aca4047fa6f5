#include "game/toolkit/PelkoUtilities.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::Vector2;
using engine::Vector3;
using game::PelkoUtilities;

namespace {

TEST(PelkoUtilities, DecayMovesByTheExponentialShareOfTheStep) {
    EXPECT_FLOAT_EQ(PelkoUtilities::Decay(0, 10, 5, 0.1f), 10 * (1 - std::exp(-0.5f)));
    EXPECT_NEAR(PelkoUtilities::Decay(0, 10, 5, 0.1f), 3.93f, 0.005f);
    // Two half steps land where one whole step does: the smoothing does not depend on the frame rate.
    const float halves = PelkoUtilities::Decay(PelkoUtilities::Decay(0, 10, 5, 0.05f), 10, 5, 0.05f);
    EXPECT_NEAR(halves, PelkoUtilities::Decay(0, 10, 5, 0.1f), 1e-5f);
    // A negative rate or step is no movement, a huge one arrives.
    EXPECT_EQ(PelkoUtilities::Decay(2, 10, -5, 0.1f), 2);
    EXPECT_EQ(PelkoUtilities::Decay(2, 10, 5, -0.1f), 2);
    EXPECT_EQ(PelkoUtilities::Decay(2, 10, 1e6f, 1), 10);
}

TEST(PelkoUtilities, DecaySnapsToTheTargetOnceApproximatelyThere) {
    EXPECT_EQ(PelkoUtilities::Decay(9.9999999f, 10, 5, 0.1f), 10.0f);
    EXPECT_EQ(PelkoUtilities::Decay(9.999995f, 10, 5, 0.1f), 10.0f); // 5e-6 apart: within 1e-6 of 10
    EXPECT_EQ(PelkoUtilities::Decay(0, 0, 5, 0.1f), 0.0f);
    EXPECT_LT(PelkoUtilities::Decay(9.9f, 10, 5, 0.1f), 10.0f);
}

TEST(PelkoUtilities, VectorDecayWorksOnEachComponent) {
    const Vector3 v = PelkoUtilities::Decay(Vector3{0, 9.999995f, 20}, Vector3{10, 10, 0}, 5, 0.1f);
    const float share = 1 - std::exp(-0.5f);
    EXPECT_FLOAT_EQ(v.x, 10 * share);
    EXPECT_EQ(v.y, 10.0f);
    EXPECT_FLOAT_EQ(v.z, 20 - 20 * share);

    const Vector2 w = PelkoUtilities::DecayVector2({0, 5}, {10, 5}, 5, 0.1f);
    EXPECT_FLOAT_EQ(w.x, 10 * share);
    EXPECT_EQ(w.y, 5.0f);
}

} // namespace
