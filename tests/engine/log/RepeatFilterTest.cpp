#include "engine/log/RepeatFilter.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// A full disk fails every flush: the first line passes, the repeats are held back, and one line with
// their count passes once the minute is over. Another line is not held back by the first.
TEST(RepeatFilter, IdenticalLinesPassOnceAMinuteWithTheCountOfThoseHeldBack) {
    double now = 0;
    RepeatFilter filter(60, [&] { return now; });
    struct Step {
        double at;
        const char* line;
        std::optional<std::string> passed;
    };
    const Step steps[] = {
        {0, "disk full", "disk full"},
        {1, "disk full", std::nullopt},
        {1, "other fault", "other fault"},
        {59.5, "disk full", std::nullopt},
        {60, "disk full", "disk full (and 2 more times since it was last shown)"},
        {61, "disk full", std::nullopt},
        {200, "disk full", "disk full (and 1 more times since it was last shown)"},
        {300, "disk full", "disk full"},
    };
    for (const Step& step : steps) {
        now = step.at;
        EXPECT_EQ(filter.Pass(step.line), step.passed) << step.at << " " << step.line;
    }
}

TEST(RepeatFilter, AFloodOfDistinctLinesForgetsTheStaleOnesRatherThanGrowing) {
    double now = 0;
    RepeatFilter filter(60, [&] { return now; });
    for (int i = 0; i < 100000; ++i) {
        now = i * 0.01;
        ASSERT_TRUE(filter.Pass("fault " + std::to_string(i)).has_value());
    }
    EXPECT_LE(filter.Remembered(), 512u);
}

} // namespace
} // namespace engine
