/*
 * Converts colours between float channels and two outside forms, hex text and hue, saturation and
 * value. Hex parsing builds each channel as a byte and divides by 255, while printing clamps,
 * scales and rounds back, so a parsed colour prints the same bytes. Nothing here keeps state, and
 * bad hex text yields an empty optional rather than a partial colour.
 */
#include "engine/math/Color.h"

#include <fmt/format.h>

namespace engine {

namespace {

// The -1 result cannot collide with a digit value, so FromHex can reject the whole text on a
// negative.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Clamping comes first so the result always fits two hex digits: 1.5 gives 255, and 0.5 gives
// 127.5, which rounds to the even 128.
int ToByte(float channel) {
    return Mathf::RoundToInt(Mathf::Clamp01(channel) * 255.0f);
}

} // namespace

// --- Conversions ---

std::optional<Color> Color::FromHex(std::string_view text) {
    if (text.empty() || text.front() != '#') {
        return std::nullopt;
    }
    const std::string_view digits = text.substr(1);
    const std::size_t count = digits.size();
    if (count != 3 && count != 4 && count != 6 && count != 8) {
        return std::nullopt;
    }
    // Short forms repeat each digit (#F80 is #FF8800), so one channel spans one or two digits.
    const std::size_t width = count <= 4 ? 1 : 2;
    // Alpha keeps this 1 when the text has only three or six digits, because the loop then stops
    // after blue.
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t channel = 0; channel * width < count; ++channel) {
        int byte = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const int digit = HexDigit(digits[channel * width + i]);
            if (digit < 0) {
                return std::nullopt;
            }
            byte = byte * 16 + digit;
        }
        // Multiplying by 17 repeats the digit: 8 becomes 136, which is 0x88, and F becomes 255.
        if (width == 1) {
            byte *= 17;
        }
        channels[channel] = static_cast<float>(byte) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::string Color::ToHex() const {
    return fmt::format("#{:02X}{:02X}{:02X}{:02X}", ToByte(r), ToByte(g), ToByte(b), ToByte(a));
}

Color Color::HSVToRGB(float hue, float saturation, float value) {
    // Hue picks one of six sectors of the colour wheel; within it one channel ramps linearly.
    const float h = Mathf::Repeat(hue, 1.0f) * 6.0f;
    // Repeat can return exactly 1 for a tiny negative hue, making h 6; the modulo sends that to
    // sector 0, where f is 0 and the colour is red.
    const int sector = static_cast<int>(h) % 6;
    const float f = h - static_cast<float>(static_cast<int>(h));
    // p is the lowest channel, q falls across the sector and t rises. Hue 0.25 with full
    // saturation and value gives h 1.5, sector 1 and f 0.5, so the result is (0.5, 1, 0).
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - saturation * f);
    const float t = value * (1.0f - saturation * (1.0f - f));
    switch (sector) {
    case 0:
        return {value, t, p, 1};
    case 1:
        return {q, value, p, 1};
    case 2:
        return {p, value, t, 1};
    case 3:
        return {p, q, value, 1};
    case 4:
        return {t, p, value, 1};
    default:
        return {value, p, q, 1};
    }
}

// --- Text ---

std::string Color::ToString() const {
    return fmt::format("RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", r, g, b, a);
}

} // namespace engine
