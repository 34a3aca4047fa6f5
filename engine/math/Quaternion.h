#pragma once

#include "engine/math/Vector3.h"

#include <fmt/core.h>

#include <string>
#include <string_view>

namespace engine {

/// A rotation as a unit quaternion (x, y, z imaginary, w real) in the left-handed, Y-up frame:
/// seen from an axis' tip looking back at the origin, a positive angle turns clockwise, so
/// positive yaw turns +Z (forward) towards +X (right) and positive pitch turns +Z towards -Y.
/// An aggregate; the default value is the identity.
struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    // --- Construction ---

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
    /// Rotation by the Euler angles in degrees, applied about Z first, then X, then Y (q = qY qX qZ).
    static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
    /// Euler(degrees.x, degrees.y, degrees.z).
    static Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    /// Rotation by angleDegrees about axis (any length); identity for a zero axis.
    static Quaternion AngleAxis(float angleDegrees, const Vector3& axis);
    /// Rotation whose +Z points along forward and whose +Y lies in the plane of forward and up.
    /// Identity for a zero forward; FromToRotation(Forward, forward) when forward is parallel to up.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::Up());
    /// Shortest rotation turning the direction from into the direction to; identity if either is zero.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);

    // --- Reading ---

    /// Euler angles in degrees, each in [0, 360), such that Euler(EulerAngles()) is this rotation.
    Vector3 EulerAngles() const;
    /// Angle in degrees in [0, 360] and unit axis of this rotation; the axis is +X for the identity.
    void ToAngleAxis(float& angleDegrees, Vector3& axis) const;

    // --- Algebra ---

    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    /// The reverse rotation (conjugate over squared norm).
    static Quaternion Inverse(const Quaternion& q);
    /// q scaled to unit length; identity when q is zero.
    static Quaternion Normalize(const Quaternion& q);
    /// This scaled to unit length; identity when zero.
    Quaternion Normalized() const { return Normalize(*this); }
    /// Scales this to unit length; identity when zero.
    void Normalize() { *this = Normalize(*this); }
    /// Angle in degrees in [0, 180] between two rotations.
    static float Angle(const Quaternion& a, const Quaternion& b);

    // --- Interpolation ---

    /// Spherical interpolation along the shorter arc, t clamped to [0, 1], result normalised.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    /// Spherical interpolation along the shorter arc for any t, result normalised.
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    /// Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    /// Normalised linear interpolation along the shorter arc for any t.
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    /// from turned towards to by at most maxDegrees, never past it.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);

    // --- Text ---

    /// "(x, y, z, w)" with five decimals.
    std::string ToString() const;
};

/// Composition: (a * b) * v == a * (b * v), so b is applied first.
constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

/// v rotated by the (unit) quaternion q.
constexpr Vector3 operator*(const Quaternion& q, const Vector3& v) {
    const float x2 = q.x * 2.0f;
    const float y2 = q.y * 2.0f;
    const float z2 = q.z * 2.0f;
    const float xx = q.x * x2;
    const float yy = q.y * y2;
    const float zz = q.z * z2;
    const float xy = q.x * y2;
    const float xz = q.x * z2;
    const float yz = q.y * z2;
    const float wx = q.w * x2;
    const float wy = q.w * y2;
    const float wz = q.w * z2;
    return {(1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
            (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
            (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z};
}

/// Same rotation: |dot| > 0.999999 (q and -q are the same rotation).
constexpr bool operator==(const Quaternion& a, const Quaternion& b) {
    const float dot = Quaternion::Dot(a, b);
    return (dot < 0 ? -dot : dot) > 0.999999f;
}
constexpr bool operator!=(const Quaternion& a, const Quaternion& b) {
    return !(a == b);
}

} // namespace engine

template <> struct fmt::formatter<engine::Quaternion> : fmt::formatter<std::string_view> {
    auto format(const engine::Quaternion& q, format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(q.ToString(), ctx);
    }
};
