#pragma once

#include "engine/math/Mathf.h"

#include <fmt/core.h>

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// A linear RGBA colour with float channels, nominally in [0, 1] (not clamped); an aggregate,
/// so `Color{.r = 1}` is opaque red.
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    // --- Constants ---

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    /// The component engine's yellow (1, 0.92, 0.016), not pure (1, 1, 0).
    static constexpr Color Yellow() { return {1, 235.0f / 255.0f, 4.0f / 255.0f, 1}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color Cyan() { return {0, 1, 1, 1}; }
    static constexpr Color Magenta() { return {1, 0, 1, 1}; }

    // --- Conversions ---

    /// Parses "#RRGGBB", "#RRGGBBAA", "#RGB" or "#RGBA" (hex digits, either case); nullopt for
    /// anything else, including a missing '#', a wrong length or a non-hex digit.
    static std::optional<Color> FromHex(std::string_view text);
    /// "#RRGGBBAA" in upper case, each channel clamped to [0, 1] and rounded to 0..255.
    std::string ToHex() const;
    /// Colour of hue, saturation and value, each in [0, 1] (hue wraps); alpha 1.
    static Color HSVToRGB(float hue, float saturation, float value);
    /// Perceived brightness 0.299 r + 0.587 g + 0.114 b.
    constexpr float Grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }

    // --- Interpolation ---

    /// Per channel a + (b - a) t, t clamped to [0, 1].
    static constexpr Color Lerp(const Color& from, const Color& to, float t);
    /// Per channel a + (b - a) t for any t.
    static constexpr Color LerpUnclamped(const Color& from, const Color& to, float t);

    // --- Text ---

    /// "RGBA(r, g, b, a)" with three decimals.
    std::string ToString() const;
};

constexpr Color operator+(const Color& x, const Color& y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
constexpr Color operator-(const Color& x, const Color& y) {
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
/// Channel-wise product (tinting).
constexpr Color operator*(const Color& x, const Color& y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
constexpr Color operator*(const Color& c, float s) {
    return {c.r * s, c.g * s, c.b * s, c.a * s};
}
constexpr Color operator*(float s, const Color& c) {
    return {c.r * s, c.g * s, c.b * s, c.a * s};
}
constexpr Color operator/(const Color& c, float s) {
    return {c.r / s, c.g / s, c.b / s, c.a / s};
}

/// Approximate equality: the squared RGBA distance is below 1e-10.
constexpr bool operator==(const Color& x, const Color& y) {
    const Color d = x - y;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
}
constexpr bool operator!=(const Color& x, const Color& y) {
    return !(x == y);
}

constexpr Color Color::Lerp(const Color& from, const Color& to, float t) {
    return LerpUnclamped(from, to, Mathf::Clamp01(t));
}
constexpr Color Color::LerpUnclamped(const Color& from, const Color& to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

} // namespace engine

template <> struct fmt::formatter<engine::Color> : fmt::formatter<std::string_view> {
    auto format(const engine::Color& c, format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(c.ToString(), ctx);
    }
};
