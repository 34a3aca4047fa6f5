#include "engine/math/Quaternion.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

namespace {

// Rotation about a unit axis; callers pass exact basis axes or normalised ones.
Quaternion AboutUnitAxis(float angleRadians, const Vector3& axis) {
    const float half = angleRadians * 0.5f;
    const float sine = std::sin(half);
    return {axis.x * sine, axis.y * sine, axis.z * sine, std::cos(half)};
}

// Quaternion of the orthonormal basis whose columns are the images of +X, +Y and +Z.
// Shepperd's method: divide by the largest of the four candidates so no root is near zero.
Quaternion FromBasis(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis) {
    const float m00 = xAxis.x, m10 = xAxis.y, m20 = xAxis.z;
    const float m01 = yAxis.x, m11 = yAxis.y, m21 = yAxis.z;
    const float m02 = zAxis.x, m12 = zAxis.y, m22 = zAxis.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}

// Degrees wrapped into [0, 360); the final test catches -tiny + 360 rounding up to 360.
float WrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) {
        wrapped += 360.0f;
    }
    if (wrapped >= 360.0f) {
        wrapped -= 360.0f;
    }
    return wrapped == 0.0f ? 0.0f : wrapped; // no -0
}

} // namespace

// --- Construction ---

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
    const Quaternion qx = AboutUnitAxis(xDegrees * Mathf::Deg2Rad, Vector3::Right());
    const Quaternion qy = AboutUnitAxis(yDegrees * Mathf::Deg2Rad, Vector3::Up());
    const Quaternion qz = AboutUnitAxis(zDegrees * Mathf::Deg2Rad, Vector3::Forward());
    return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float angleDegrees, const Vector3& axis) {
    const Vector3 unitAxis = axis.Normalized();
    if (unitAxis == Vector3::Zero()) {
        return Identity();
    }
    return AboutUnitAxis(angleDegrees * Mathf::Deg2Rad, unitAxis);
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 zAxis = forward.Normalized();
    if (zAxis == Vector3::Zero()) {
        return Identity();
    }
    const Vector3 side = Vector3::Cross(up.Normalized(), zAxis);
    // Up along forward (or zero) leaves the roll undefined; take the shortest turn from +Z instead.
    if (side.Magnitude() < 1e-5f) {
        return FromToRotation(Vector3::Forward(), zAxis);
    }
    const Vector3 xAxis = side.Normalized();
    const Vector3 yAxis = Vector3::Cross(zAxis, xAxis);
    return FromBasis(xAxis, yAxis, zAxis);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = from.Normalized();
    const Vector3 b = to.Normalized();
    if (a == Vector3::Zero() || b == Vector3::Zero()) {
        return Identity();
    }
    const float cosine = Vector3::Dot(a, b);
    if (cosine >= 1.0f - 1e-6f) {
        return Identity();
    }
    if (cosine <= -1.0f + 1e-6f) {
        // Half a turn about a fixed perpendicular: about Y for anything off the X axis, so
        // turning +Z round to -Z is a yaw, not a roll over the top.
        Vector3 axis = Vector3::Cross(a, Vector3::Right());
        if (axis.SqrMagnitude() < 1e-6f) {
            axis = Vector3::Cross(a, Vector3::Up());
        }
        return AboutUnitAxis(Mathf::PI, axis.Normalized());
    }
    // Half-angle form: (cross, 1 + cos) normalised has half the angle between a and b.
    const Vector3 axis = Vector3::Cross(a, b);
    return Normalize({axis.x, axis.y, axis.z, 1.0f + cosine});
}

// --- Reading ---

Vector3 Quaternion::EulerAngles() const {
    const Quaternion q = Normalized();
    // Elements (row, column) of R = Ry Rx Rz. Row 1 is (cos x sin z, cos x cos z, -sin x).
    const float r00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    const float r01 = 2.0f * (q.x * q.y - q.w * q.z);
    const float r10 = 2.0f * (q.x * q.y + q.w * q.z);
    const float r11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    const float r12 = 2.0f * (q.y * q.z - q.w * q.x);
    const float r20 = 2.0f * (q.x * q.z - q.w * q.y);
    const float r21 = 2.0f * (q.y * q.z + q.w * q.x);
    const float sinX = -r12;
    const float cosX = std::sqrt(r10 * r10 + r11 * r11);
    // atan2 rather than asin(sin x): full precision near +-90 degrees of pitch.
    const float pitch = std::atan2(sinX, cosX);
    // Near +-90 pitch (gimbal lock) yaw and roll each carry an error of float epsilon / cos x,
    // but only yaw - roll (pitch up) or yaw + roll (pitch down) turns the object noticeably.
    // That combination is read from elements scaled by 1 + |sin x|, which stay well conditioned:
    //   r01 - r20 = (1 + sin x) sin(y - z), r00 + r21 = (1 + sin x) cos(y - z)
    //   r01 + r20 = -(1 - sin x) sin(y + z), r00 - r21 = (1 - sin x) cos(y + z)
    // At the lock itself roll is pure rounding noise and is set to 0.
    const float roll = cosX > 1e-6f ? std::atan2(r10, r11) : 0.0f;
    const float yaw =
        sinX >= 0.0f ? std::atan2(r01 - r20, r00 + r21) + roll : std::atan2(-(r01 + r20), r00 - r21) - roll;
    return {WrapDegrees(pitch * Mathf::Rad2Deg), WrapDegrees(yaw * Mathf::Rad2Deg),
            WrapDegrees(roll * Mathf::Rad2Deg)};
}

void Quaternion::ToAngleAxis(float& angleDegrees, Vector3& axis) const {
    const Quaternion q = Normalized();
    const float sine = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    // atan2 keeps small angles exact where acos(w) would flatten near w = 1.
    angleDegrees = 2.0f * std::atan2(sine, q.w) * Mathf::Rad2Deg;
    axis = sine > 1e-7f ? Vector3{q.x / sine, q.y / sine, q.z / sine} : Vector3::Right();
}

// --- Algebra ---

Quaternion Quaternion::Inverse(const Quaternion& q) {
    const float sqrNorm = Dot(q, q);
    if (sqrNorm <= 0.0f) {
        return q;
    }
    return {-q.x / sqrNorm, -q.y / sqrNorm, -q.z / sqrNorm, q.w / sqrNorm};
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
    const float norm = std::sqrt(Dot(q, q));
    if (norm < Mathf::Epsilon) {
        return Identity();
    }
    return {q.x / norm, q.y / norm, q.z / norm, q.w / norm};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    const float dot = std::min(std::fabs(Dot(a, b)), 1.0f);
    // The same tolerance as ==, so equal rotations report exactly 0.
    return dot > 0.999999f ? 0.0f : std::acos(dot) * 2.0f * Mathf::Rad2Deg;
}

// --- Interpolation ---

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    float cosine = Dot(a, b);
    Quaternion end = b;
    // q and -q are the same rotation; flipping b makes the path the shorter arc.
    if (cosine < 0.0f) {
        cosine = -cosine;
        end = {-b.x, -b.y, -b.z, -b.w};
    }
    float weightA = 1.0f - t;
    float weightB = t;
    // Near the same rotation sin(theta) vanishes; the chord is then as good as the arc.
    if (cosine < 0.9995f) {
        const float theta = std::acos(cosine);
        const float sine = std::sin(theta);
        weightA = std::sin((1.0f - t) * theta) / sine;
        weightB = std::sin(t * theta) / sine;
    }
    return Normalize({a.x * weightA + end.x * weightB, a.y * weightA + end.y * weightB,
                      a.z * weightA + end.z * weightB, a.w * weightA + end.w * weightB});
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    const float weightA = 1.0f - t;
    const float weightB = t * sign;
    return Normalize({a.x * weightA + b.x * weightB, a.y * weightA + b.y * weightB,
                      a.z * weightA + b.z * weightB, a.w * weightA + b.w * weightB});
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) {
        return to;
    }
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

// --- Text ---

std::string Quaternion::ToString() const {
    return fmt::format("({:.5f}, {:.5f}, {:.5f}, {:.5f})", x, y, z, w);
}

} // namespace engine
