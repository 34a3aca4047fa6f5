#pragma once

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"

#include <fmt/core.h>

#include <string>
#include <string_view>

namespace engine {

/// A 3D vector or point in the left-handed, Y-up frame (+X right, +Y up, +Z forward); an
/// aggregate, so `Vector3{.x = 1}` and `Vector3{1, 2, 3}` work.
struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    // --- Constants ---

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Down() { return {0, -1, 0}; }
    static constexpr Vector3 Left() { return {-1, 0, 0}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
    static constexpr Vector3 Back() { return {0, 0, -1}; }

    // --- Components ---

    /// Component by index: 0 = x, 1 = y, 2 = z; any other index is a broken invariant.
    float& operator[](int index);
    /// Component by index: 0 = x, 1 = y, 2 = z; any other index is a broken invariant.
    float operator[](int index) const;

    /// (v.x, v.y, 0).
    static constexpr Vector3 FromXY(const Vector2& v) { return {v.x, v.y, 0}; }
    /// (x, y), dropping z.
    constexpr Vector2 ToXY() const { return {x, y}; }

    // --- Length ---

    /// Euclidean length.
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    /// Squared length (no root).
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    /// Unit vector in this direction, or zero when the length is at most 1e-5.
    Vector3 Normalized() const;
    /// Makes this a unit vector, or zero when its length is at most 1e-5.
    void Normalize() { *this = Normalized(); }
    /// v.Normalized().
    static Vector3 Normalize(const Vector3& v) { return v.Normalized(); }

    // --- Arithmetic ---

    constexpr Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    // --- Operations ---

    /// Component-wise product.
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static constexpr float Dot(const Vector3& a, const Vector3& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    /// Cross product; in this left-handed frame Cross(Right, Up) == Forward.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b);
    static float Distance(const Vector3& a, const Vector3& b);
    /// a + (b - a) t with t clamped to [0, 1].
    static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
    /// a + (b - a) t for any t.
    static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
    /// Turns a towards b along the arc while its length goes linearly from |a| to |b|; t clamped.
    /// Falls back to Lerp when either is (near) zero or they are (near) parallel.
    static Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
    /// current moved towards target by at most maxDelta along the straight line, never past it.
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
    /// Critically damped approach of current to target over roughly smoothTime seconds; updates velocity.
    static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                              float smoothTime, float maxSpeed, float deltaTime);
    /// Unsigned angle in degrees in [0, 180]; 0 when either vector is (near) zero.
    static float Angle(const Vector3& from, const Vector3& to);
    /// Angle(from, to), negative when cross(from, to) points away from axis.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
    /// v shortened to at most maxLength, direction kept.
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
    /// v's component along onNormal (any length); zero for a zero normal.
    static Vector3 Project(const Vector3& v, const Vector3& onNormal);
    /// v without its component along planeNormal (any length); v itself for a zero normal.
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
    /// direction mirrored on the plane with the given unit normal.
    static constexpr Vector3 Reflect(const Vector3& direction, const Vector3& normal);
    static constexpr Vector3 Min(const Vector3& a, const Vector3& b);
    static constexpr Vector3 Max(const Vector3& a, const Vector3& b);

    // --- Text ---

    /// "(x, y, z)" with two decimals, e.g. "(1.00, 2.00, 3.00)".
    std::string ToString() const;
};

constexpr Vector3 operator+(const Vector3& a, const Vector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(const Vector3& a, const Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator-(const Vector3& v) {
    return {-v.x, -v.y, -v.z};
}
constexpr Vector3 operator*(const Vector3& v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vector3 operator*(float s, const Vector3& v) {
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vector3 operator/(const Vector3& v, float s) {
    return {v.x / s, v.y / s, v.z / s};
}

/// Approximate equality: the squared distance is below 1e-10.
constexpr bool operator==(const Vector3& a, const Vector3& b) {
    return (a - b).SqrMagnitude() < 1e-10f;
}
constexpr bool operator!=(const Vector3& a, const Vector3& b) {
    return !(a == b);
}

constexpr Vector3 Vector3::Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}
constexpr Vector3 Vector3::LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
constexpr Vector3 Vector3::Reflect(const Vector3& direction, const Vector3& normal) {
    return direction - 2.0f * Dot(normal, direction) * normal;
}
constexpr Vector3 Vector3::Min(const Vector3& a, const Vector3& b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
}
constexpr Vector3 Vector3::Max(const Vector3& a, const Vector3& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}

} // namespace engine

template <> struct fmt::formatter<engine::Vector3> : fmt::formatter<std::string_view> {
    auto format(const engine::Vector3& v, format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(v.ToString(), ctx);
    }
};
