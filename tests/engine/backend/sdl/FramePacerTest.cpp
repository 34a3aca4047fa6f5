#include "engine/backend/sdl/FramePacer.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct PacingCase {
    const char* name;
    PacingRequest request;
    int swapInterval;
    double framesPerSecond; // 0: no waiting
};

class PlanPacingCases : public ::testing::TestWithParam<PacingCase> {};

TEST_P(PlanPacingCases, PacesAsTheGameTheDisplayAndTheHostAsk) {
    const PacingCase& c = GetParam();
    const PacingPlan plan = PlanPacing(c.request);
    EXPECT_EQ(plan.swapInterval, c.swapInterval);
    if (c.framesPerSecond == 0) {
        EXPECT_EQ(plan.frameInterval, 0.0);
    } else {
        EXPECT_NEAR(plan.frameInterval, 1.0 / c.framesPerSecond, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FramePacer, PlanPacingCases,
    ::testing::Values(
        // The game's 999 with vertical sync off runs at the display's rate, as a phone's screen paces it.
        PacingCase{"PhoneTargetFollowsTheDisplay", {999, 0, 144, std::nullopt}, 0, 144},
        PacingCase{"UnknownRefreshCountsAsSixty", {999, 0, 0, std::nullopt}, 0, 60},
        PacingCase{"PlatformDefaultFollowsTheDisplay", {-1, 0, 75, std::nullopt}, 0, 75},
        PacingCase{"LowerTargetHolds", {30, 0, 60, std::nullopt}, 0, 30},
        PacingCase{"VerticalSyncUsesTheSwapInterval", {999, 2, 60, std::nullopt}, 2, 30},
        PacingCase{"HostCapReplacesTheDisplay", {999, 0, 60, 240}, 0, 240},
        PacingCase{"HostCapKeepsALowerGameTarget", {30, 0, 60, 240}, 0, 30},
        PacingCase{"HostCapOverridesVerticalSync", {-1, 1, 60, 20}, 0, 20},
        PacingCase{"HostZeroLiftsEveryCapButTheGames", {45, 0, 60, 0}, 0, 45},
        PacingCase{"HostZeroWithNoGameTargetDoesNotWait", {-1, 0, 60, 0}, 0, 0}),
    [](const ::testing::TestParamInfo<PacingCase>& info) { return std::string(info.param.name); });

TEST(FramePacer, DeadlinesFollowEachOtherSoOversleepingShortensTheNextWait) {
    FramePacer pacer;
    const double interval = 0.01;
    EXPECT_NEAR(pacer.NextDelay(1.000, interval), 0.010, 1e-9); // first frame: one interval from now
    // The frame ending at 1.013 overslept by 3 ms; the next deadline is still 1.020.
    EXPECT_NEAR(pacer.NextDelay(1.013, interval), 0.007, 1e-9);
    EXPECT_NEAR(pacer.NextDelay(1.021, interval), 0.009, 1e-9);
}

TEST(FramePacer, AHostFarBehindStartsAgainFromNowInsteadOfRushing) {
    FramePacer pacer;
    pacer.NextDelay(0.0, 0.01);
    EXPECT_EQ(pacer.NextDelay(0.5, 0.01), 0.0);             // a long stall
    EXPECT_NEAR(pacer.NextDelay(0.502, 0.01), 0.008, 1e-9); // one interval after the stall, not a burst
    EXPECT_EQ(pacer.NextDelay(0.6, 0.0), 0.0);              // unpaced never waits
    EXPECT_NEAR(pacer.NextDelay(0.6, 0.01), 0.01, 1e-9);    // and pacing restarts from scratch
}

} // namespace
