/*
 * Tests the shortest-text number writer against two references: printf's digits for floats and
 * nlohmann's output for doubles. Random bit patterns are written, parsed back and compared bit by
 * bit, while SignificantDigits and Masked compare length and layout separately, since equally
 * short texts may differ in a digit. Fixed cases then pin the layout, and the appending function
 * is held to the text that ShortestFloatValue and ShortestNumberText give together. The generators
 * have fixed seeds, so a failure repeats from run to run.
 */
#include "engine/serialize/NumberText.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Copies the bytes, as reading them through a cast pointer would be undefined. It reads `sizeof
// to` bytes from `from`, so both types must have the same size.
template <class To, class From> To BitCast(From from) {
    To to{};
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// Significant digits of a number's text: zeros on either end do not count (14000000000000.0 has 2).
std::size_t SignificantDigits(const std::string& text) {
    // The exponent has digits of its own, so it is cut off first: "1.5e+300" leaves "1.5" and
    // counts 2. Without an exponent, npos keeps the whole text.
    std::string mantissa = text.substr(0, text.find_first_of("eE"));
    std::erase_if(mantissa, [](char c) { return c < '0' || c > '9'; });
    const auto first = mantissa.find_first_not_of('0');
    const auto last = mantissa.find_last_not_of('0');
    // Zero has no nonzero digit, so it counts 0; "0.0001" becomes "00001" and counts 1.
    return first == std::string::npos ? 0 : last - first + 1;
}

// The text with every digit as '#', to compare layouts.
std::string Masked(std::string text) {
    for (char& c : text) {
        if (c >= '0' && c <= '9') {
            c = '#';
        }
    }
    return text;
}

// The reference the float text follows: the first "%.Ng", N from 6 to 9, that reads back.
std::size_t ShortestPrintfDigits(float value) {
    char text[32];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) {
            // Counts the text rather than returning `digits`, because %g drops trailing zeros:
            // 0.1f reads back at N = 6 as "0.1", which has 1 digit. 20.025366f fails at 6 and 7
            // and returns 8.
            return SignificantDigits(text);
        }
    }
    // Nine digits are enough to tell any two floats apart, so a finite value has returned by now.
    return 9;
}

TEST(NumberText, FloatsReadBackExactlyWithTheShortestPrintfDigits) {
    // Random bit patterns reach every exponent, subnormals included.
    std::mt19937 random(12345);
    int checked = 0;
    while (checked < 200000) {
        const auto value = BitCast<float>(static_cast<std::uint32_t>(random()));
        if (!std::isfinite(value)) {
            continue;
        }
        // Counts after the filter, so infinities and NaNs do not use up the 200000 checks.
        ++checked;
        const std::string text = engine::ShortestNumberText(engine::ShortestFloatValue(value));
        const auto back = static_cast<float>(nlohmann::ordered_json::parse(text).get<double>());
        // Comparing bits rather than values also catches a lost minus sign, since -0.0f == 0.0f.
        ASSERT_EQ(BitCast<std::uint32_t>(back), BitCast<std::uint32_t>(value)) << text;
        ASSERT_EQ(SignificantDigits(text), ShortestPrintfDigits(value)) << text;
    }
}

TEST(NumberText, DoublesReadBackExactlyAndAreNeverLongerThanNlohmannsText) {
    std::mt19937_64 random(99);
    int checked = 0;
    while (checked < 100000) {
        const auto value = BitCast<double>(static_cast<std::uint64_t>(random()));
        if (!std::isfinite(value)) {
            continue;
        }
        ++checked;
        const std::string text = engine::ShortestNumberText(value);
        const std::string theirs = nlohmann::ordered_json(value).dump();
        const double back = nlohmann::ordered_json::parse(text).get<double>();
        ASSERT_EQ(BitCast<std::uint64_t>(back), BitCast<std::uint64_t>(value)) << text;
        // Only an upper bound, because nlohmann's digits are not the shortest for every double.
        ASSERT_LE(SignificantDigits(text), SignificantDigits(theirs)) << text << " vs " << theirs;
        if (SignificantDigits(text) == SignificantDigits(theirs)) {
            // Same number of digits (they may differ in the last one where two candidates read back):
            // the same layout.
            ASSERT_EQ(Masked(text), Masked(theirs)) << text << " vs " << theirs;
        }
    }
}

struct LayoutCase {
    double value;
    const char* text;
};

class NumberTextLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(NumberTextLayout, MatchesNlohmannsLayout) {
    EXPECT_EQ(engine::ShortestNumberText(GetParam().value), GetParam().text);
}

// The cases sit on both sides of each switch of layout: 0.0001 and 1e14 are still written out,
// while 0.00001 and 1e15 take an exponent of at least two digits. Whole numbers keep a ".0", and
// NaN, which JSON lacks, becomes null.
INSTANTIATE_TEST_SUITE_P(Layouts, NumberTextLayout,
                         testing::Values(LayoutCase{0.0, "0.0"}, LayoutCase{-0.0, "-0.0"},
                                         LayoutCase{1.0, "1.0"}, LayoutCase{-2.5, "-2.5"},
                                         LayoutCase{100.0, "100.0"}, LayoutCase{0.0001, "0.0001"},
                                         LayoutCase{0.00001, "1e-05"}, LayoutCase{1e14, "100000000000000.0"},
                                         LayoutCase{1e15, "1e+15"}, LayoutCase{1e16, "1e+16"},
                                         LayoutCase{1.5e300, "1.5e+300"}, LayoutCase{5e-324, "5e-324"},
                                         LayoutCase{20.025366, "20.025366"},
                                         LayoutCase{0.1 + 0.2, "0.30000000000000004"},
                                         LayoutCase{std::numeric_limits<double>::quiet_NaN(), "null"}));

TEST(NumberText, FloatsThatNlohmannWritesLongComeOutShort) {
    // Grisu2 writes the double nearest 20.025366 with 17 digits.
    EXPECT_EQ(engine::ShortestNumberText(engine::ShortestFloatValue(20.025366f)), "20.025366");
    EXPECT_EQ(engine::ShortestNumberText(engine::ShortestFloatValue(-3.7487066f)), "-3.7487066");
}

TEST(NumberText, AppendedFloatTextIsTheShortestTextOfTheFloatSeenOnceOrAgain) {
    // Includes the edge of exact whole floats: 16777216 is 2^24, and -16777217.0f already rounds
    // to -16777216. 3e9f does not fit a 32-bit signed integer.
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 -3.0f,
                                 12.5f,
                                 0.1f,
                                 1e6f,
                                 16777215.0f,
                                 16777216.0f,
                                 -16777217.0f,
                                 3e9f,
                                 1e-7f,
                                 20.025366f,
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::denorm_min(),
                                 -std::numeric_limits<float>::min()};
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const auto value = BitCast<float>(static_cast<std::uint32_t>(random()));
        if (std::isfinite(value)) {
            values.push_back(value);
        }
        // The cast to int comes before the subtraction, or unsigned arithmetic would wrap instead
        // of giving negatives.
        values.push_back(static_cast<float>(static_cast<int>(random() % 40000000) - 20000000)); // integers
        values.push_back(static_cast<float>(random() % 100000) / 64.0f); // damage-like values, repeated below
    }
    // Twice over, so the second pass reads what the first left behind.
    for (int pass = 0; pass < 2; ++pass) {
        for (const float value : values) {
            // Starts with text in it, so an overwrite instead of an append would fail.
            std::string out = "x";
            engine::AppendShortestFloatText(value, out);
            ASSERT_EQ(out, "x" + engine::ShortestNumberText(engine::ShortestFloatValue(value)))
                << BitCast<std::uint32_t>(value);
        }
    }
}

TEST(NumberText, NonFiniteFloatsPassThroughWidened) {
    EXPECT_TRUE(std::isnan(engine::ShortestFloatValue(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(engine::ShortestFloatValue(-std::numeric_limits<float>::infinity()),
              -std::numeric_limits<double>::infinity());
}

} // namespace
