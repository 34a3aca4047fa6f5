#pragma once

#include "engine/math/Mathf.h"

#include <fmt/core.h>

#include <string>
#include <string_view>

namespace engine {

/// A 2D vector or point; an aggregate, so `Vector2{.x = 1}` works.
struct Vector2 {
    float x = 0;
    float y = 0;

    // --- Constants ---

    static constexpr Vector2 Zero() { return {0, 0}; }
    static constexpr Vector2 One() { return {1, 1}; }
    static constexpr Vector2 Up() { return {0, 1}; }
    static constexpr Vector2 Down() { return {0, -1}; }
    static constexpr Vector2 Left() { return {-1, 0}; }
    static constexpr Vector2 Right() { return {1, 0}; }

    // --- Components ---

    /// Component by index: 0 = x, 1 = y; any other index is a broken invariant.
    float& operator[](int index);
    /// Component by index: 0 = x, 1 = y; any other index is a broken invariant.
    float operator[](int index) const;

    // --- Length ---

    /// Euclidean length.
    float Magnitude() const { return std::sqrt(x * x + y * y); }
    /// Squared length (no root).
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    /// Unit vector in this direction, or zero when the length is at most 1e-5.
    Vector2 Normalized() const;
    /// Makes this a unit vector, or zero when its length is at most 1e-5.
    void Normalize() { *this = Normalized(); }

    // --- Arithmetic ---

    constexpr Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }

    // --- Operations ---

    /// Component-wise product.
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Distance(const Vector2& a, const Vector2& b);
    /// a + (b - a) t with t clamped to [0, 1].
    static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
    /// a + (b - a) t for any t.
    static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t);
    /// current moved towards target by at most maxDelta along the straight line, never past it.
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDelta);
    /// Unsigned angle in degrees in [0, 180]; 0 when either vector is (near) zero.
    static float Angle(const Vector2& from, const Vector2& to);
    /// Angle in degrees, positive when `to` lies counter-clockwise of `from`.
    static float SignedAngle(const Vector2& from, const Vector2& to);
    /// v shortened to at most maxLength, direction kept.
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength);
    /// direction mirrored on the line with the given normal.
    static constexpr Vector2 Reflect(const Vector2& direction, const Vector2& normal);
    /// v turned 90 degrees counter-clockwise.
    static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
    static constexpr Vector2 Min(const Vector2& a, const Vector2& b);
    static constexpr Vector2 Max(const Vector2& a, const Vector2& b);

    // --- Text ---

    /// "(x, y)" with two decimals, e.g. "(1.00, 2.00)".
    std::string ToString() const;
};

constexpr Vector2 operator+(const Vector2& a, const Vector2& b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(const Vector2& a, const Vector2& b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator-(const Vector2& v) {
    return {-v.x, -v.y};
}
constexpr Vector2 operator*(const Vector2& v, float s) {
    return {v.x * s, v.y * s};
}
constexpr Vector2 operator*(float s, const Vector2& v) {
    return {v.x * s, v.y * s};
}
constexpr Vector2 operator/(const Vector2& v, float s) {
    return {v.x / s, v.y / s};
}

/// Approximate equality: the squared distance is below 1e-10.
constexpr bool operator==(const Vector2& a, const Vector2& b) {
    return (a - b).SqrMagnitude() < 1e-10f;
}
constexpr bool operator!=(const Vector2& a, const Vector2& b) {
    return !(a == b);
}

constexpr Vector2 Vector2::Lerp(const Vector2& a, const Vector2& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}
constexpr Vector2 Vector2::LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
constexpr Vector2 Vector2::Reflect(const Vector2& direction, const Vector2& normal) {
    return direction - 2.0f * Dot(normal, direction) * normal;
}
constexpr Vector2 Vector2::Min(const Vector2& a, const Vector2& b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
}
constexpr Vector2 Vector2::Max(const Vector2& a, const Vector2& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
}

} // namespace engine

template <> struct fmt::formatter<engine::Vector2> : fmt::formatter<std::string_view> {
    auto format(const engine::Vector2& v, format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(v.ToString(), ctx);
    }
};
