/*
 * Checks the easing curves at their ends, at chosen points between and, for the back eases, in how
 * far they leave the range from 0 to 1. PeakOf finds the highest point of a curve by sampling it.
 * ALL_EASES drives the test of the ends, so a new ease is covered there only once it is added to
 * the list.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

const std::vector<Ease> ALL_EASES = {Ease::Linear,   Ease::InSine,     Ease::OutSine,   Ease::InOutSine,
                                     Ease::InQuad,   Ease::OutQuad,    Ease::InOutQuad, Ease::InCubic,
                                     Ease::OutCubic, Ease::InOutCubic, Ease::InBack,    Ease::OutBack,
                                     Ease::InOutBack};

TEST(Ease, EveryEaseStartsExactlyAtZeroAndEndsExactlyAtOne) {
    for (Ease ease : ALL_EASES) {
        EXPECT_EQ(EvaluateEase(ease, 0.0f), 0.0f) << EaseName(ease);
        EXPECT_EQ(EvaluateEase(ease, 1.0f), 1.0f) << EaseName(ease);
        EXPECT_EQ(EvaluateEase(ease, 1.0f, 3.0f), 1.0f) << EaseName(ease) << " with overshoot 3";
    }
}

TEST(Ease, MatchesTheCurvesInBetween) {
    struct Case {
        Ease ease;
        float x;
        float expected;
    };
    // The expected values mirror each other: an out curve at 0.5 is 1 minus the in curve (0.875 =
    // 1 - 0.125), and InOutQuad at 0.25 is half of InQuad at 0.5. InOutBack breaks the halving,
    // with -0.0996818 against half of -0.0876975, so it swings out further.
    const std::vector<Case> cases = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 0.2928932f},
        {Ease::OutSine, 0.5f, 0.7071068f},
        {Ease::InOutSine, 0.25f, 0.1464466f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.25f, -0.0996818f},
        {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::InOutBack, 0.75f, 1.0996818f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(EvaluateEase(c.ease, c.x), c.expected, 1e-5f) << EaseName(c.ease) << " at " << c.x;
    }
}

float PeakOf(Ease ease, float overshoot) {
    float peak = -1;
    // The last step gives exactly 1000 / 1000 = 1, so the end of the curve is among the samples.
    for (int i = 0; i <= 1000; ++i) {
        peak = std::max(peak, EvaluateEase(ease, static_cast<float>(i) / 1000.0f, overshoot));
    }
    return peak;
}

TEST(Ease, OutBackOvershootsOneMoreWithALargerOvershoot) {
    const float standard = PeakOf(Ease::OutBack, DEFAULT_OVERSHOOT);
    EXPECT_GT(standard, 1.09f); // the classic back ease peaks about 10 % past the end
    EXPECT_LT(standard, 1.11f);
    EXPECT_GT(PeakOf(Ease::OutBack, 2.0f), standard);
    EXPECT_NEAR(PeakOf(Ease::OutBack, 0.0f), 1.0f, 1e-6f); // no overshoot: plain out-cubic shape
    EXPECT_LT(EvaluateEase(Ease::InBack, 0.3f), 0.0f);     // in-back pulls back first
}

} // namespace
