#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <string>

namespace engine {

/// A 4x4 float matrix stored column-major as GL expects (element (row, col) at m[col * 4 + row]);
/// it acts on column vectors, so (A * B) applies B first. The default value is the identity.
struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // --- Construction ---

    static constexpr Matrix4x4 Identity() { return {}; }
    /// All sixteen elements zero.
    static constexpr Matrix4x4 Zero() { return {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}; }
    /// Translate(position) * Rotate(rotation) * Scale(scale): scales, then rotates, then moves.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    static Matrix4x4 Translate(const Vector3& offset);
    /// The rotation matrix of a unit quaternion.
    static Matrix4x4 Rotate(const Quaternion& rotation);
    static Matrix4x4 Scale(const Vector3& scale);
    /// GL projection: fovDegrees vertical, view space looking down -Z, depth [near, far] to [-1, 1].
    static Matrix4x4 Perspective(float fovDegrees, float aspect, float near, float far);
    /// GL orthographic projection of the view-space box onto [-1, 1] in each axis (looking down -Z).
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float near, float far);
    /// Object-to-world matrix of something at `from` whose +Z faces `to` (LookRotation with up).
    static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up = Vector3::Up());
    /// GL view matrix of a camera at position with rotation (looking along its +Z): world to a
    /// right-handed view space looking down -Z, ready for Perspective / Ortho.
    static Matrix4x4 WorldToCamera(const Vector3& position, const Quaternion& rotation);

    // --- Elements ---

    float& operator()(int row, int col) { return m[col * 4 + row]; }
    float operator()(int row, int col) const { return m[col * 4 + row]; }
    /// The translation column (m03, m13, m23).
    Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }

    // --- Transforming ---

    /// Full projective transform of the point (x, y, z, 1), divided by the resulting w.
    Vector3 MultiplyPoint(const Vector3& point) const;
    /// Affine transform of a point: the bottom row is taken as (0, 0, 0, 1), no divide.
    Vector3 MultiplyPoint3x4(const Vector3& point) const;
    /// Transform of a direction: the upper 3x3 only, no translation.
    Vector3 MultiplyVector(const Vector3& vector) const;

    // --- Algebra ---

    /// General inverse; all zeros when the matrix is singular (determinant exactly 0).
    Matrix4x4 Inverse() const;
    Matrix4x4 Transpose() const;
    float Determinant() const;

    // --- Text ---

    /// Four lines, one per row, elements with five decimals separated by tabs.
    std::string ToString() const;
};

/// Matrix product; (a * b) applied to a point applies b first.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);

/// Element-wise equality, exact.
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) {
    return !(a == b);
}

} // namespace engine
