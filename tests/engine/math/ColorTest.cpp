/*
 * Checks the colour type: reading and writing hex text, per-channel arithmetic and blending, and
 * conversion from hue, saturation and value. Most tests compare against channel values worked out
 * by hand as n / 255 or as plain fractions. Arithmetic may leave the range 0 to 1; clamping
 * happens when a colour is written as hex.
 */
#include "engine/math/Color.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Color, FromHexReadsLongAndShortForms) {
    struct Case {
        const char* text;
        Color expected;
    };
    // A short form doubles each digit, so "#F80" means FF 88 00 and its green is 136, not the 128
    // of "#FF8000". Without alpha digits the colour is opaque.
    const Case cases[] = {
        {"#FF8000", {1, 128 / 255.0f, 0, 1}},
        {"#ff800040", {1, 128 / 255.0f, 0, 64 / 255.0f}},
        {"#00000000", Color::Clear()},
        {"#F80", {1, 136 / 255.0f, 0, 1}},
        {"#F808", {1, 136 / 255.0f, 0, 136 / 255.0f}},
        {"#aBcDeF", {171 / 255.0f, 205 / 255.0f, 239 / 255.0f, 1}},
    };
    for (const Case& c : cases) {
        const std::optional<Color> parsed = Color::FromHex(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text << " gave " << parsed->ToString();
    }
}

TEST(Color, FromHexRejectsMalformedText) {
    // Only 3, 4, 6 or 8 hex digits after the # are valid. "#-12345", "#FF 800" and "#12345x78"
    // have a valid length, so they fail only if each character is checked; a lenient number parser
    // could accept a sign or a space.
    for (const char* text : {"", "#", "FF8000", "#FF800", "#FF80001", "#FF8000FF0", "#GG8000", "#FF 800",
                             "#-12345", " #FF8000", "#FF8000 ", "#12345x78", "red", "xFF8000", "FF80000"}) {
        EXPECT_FALSE(Color::FromHex(text).has_value()) << '"' << text << '"';
    }
}

TEST(Color, ToHexClampsRoundsAndReadsBack) {
    EXPECT_EQ(Color::Red().ToHex(), "#FF0000FF");
    EXPECT_EQ((Color{2, -1, 0.5f, 0}).ToHex(), "#FF008000"); // 127.5 rounds half to even: 128
    // Each channel is scaled by 255: 0.2 gives 51 = 0x33, 0.4 gives 102 = 0x66, and so on.
    EXPECT_EQ((Color{0.2f, 0.4f, 0.6f, 0.8f}).ToHex(), "#336699CC");
    const Color original = *Color::FromHex("#12AB9F3C");
    EXPECT_EQ(original.ToHex(), "#12AB9F3C");
}

TEST(Color, ArithmeticAndLerpWorkPerChannel) {
    const Color a{0.2f, 0.4f, 0.6f, 1};
    const Color b{1, 0, 0.5f, 0};
    // Results are not clamped, so 1.2 and -0.8 survive and later steps can still use them.
    EXPECT_EQ(a + b, (Color{1.2f, 0.4f, 1.1f, 1}));
    EXPECT_EQ(a - b, (Color{-0.8f, 0.4f, 0.1f, 1}));
    EXPECT_EQ(a * b, (Color{0.2f, 0, 0.3f, 0}));
    EXPECT_EQ(2 * a, (Color{0.4f, 0.8f, 1.2f, 2}));
    EXPECT_EQ(a / 2, (Color{0.1f, 0.2f, 0.3f, 0.5f}));
    EXPECT_EQ(Color::Lerp(a, b, 0.5f), (Color{0.6f, 0.2f, 0.55f, 0.5f}));
    // Lerp limits t to 1 and ends at b, while LerpUnclamped runs on: red is 0.2 + 2 * (1 - 0.2) =
    // 1.8.
    EXPECT_EQ(Color::Lerp(a, b, 3), b);
    EXPECT_EQ(Color::LerpUnclamped(a, b, 2), (Color{1.8f, -0.4f, 0.4f, -1}));
    EXPECT_FLOAT_EQ(Color::White().Grayscale(), 1);
    EXPECT_FLOAT_EQ(Color::Red().Grayscale(), 0.299f);
    EXPECT_EQ(fmt::format("{}", Color::Gray()), "RGBA(0.500, 0.500, 0.500, 1.000)");
}

TEST(Color, HSVToRGBWalksTheColourWheel) {
    struct Case {
        float h, s, v;
        Color expected;
    };
    // Hue is a fraction of a full turn, so 1 is red again. With saturation 0 the hue has no effect
    // and the value alone gives the grey. A hue of 1/12 lies halfway from red to yellow, so green
    // is half of the value: 0.4 of 0.8.
    const Case cases[] = {
        {0, 1, 1, Color::Red()},
        {1.0f / 3, 1, 1, Color::Green()},
        {2.0f / 3, 1, 1, Color::Blue()},
        {1.0f / 6, 1, 1, {1, 1, 0, 1}},
        {0.5f, 1, 1, Color::Cyan()},
        {5.0f / 6, 1, 1, Color::Magenta()},
        {1, 1, 1, Color::Red()},
        {0.3f, 0, 0.5f, Color::Gray()},
        {1.0f / 12, 1, 0.8f, {0.8f, 0.4f, 0, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Color::HSVToRGB(c.h, c.s, c.v), c.expected) << c.h << " " << c.s << " " << c.v;
    }
}

} // namespace
} // namespace engine
