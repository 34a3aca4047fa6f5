/*
 * Builds 4x4 transforms, combines and inverts them, and applies them to points and directions. The
 * builders fill elements by row and column, so the storage order stays hidden in the accessor,
 * while inversion, determinant and equality walk the flat array. A vertex typically passes through
 * an object matrix from TRS, then WorldToCamera, then Perspective or Ortho, multiplied right to
 * left. Inverse and Determinant share one cofactor routine that works in double precision.
 */
#include "engine/math/Matrix4x4.h"

#include <fmt/format.h>

namespace engine {

// --- Construction ---

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    // Rotation columns scaled per axis, translation in the last column: T * R * S without two products.
    Matrix4x4 result = Rotate(rotation);
    // Scaling columns gives R * S, so scale acts along the object's own axes; scaling rows would
    // give S * R and shear a rotated object. The bottom row stays (0, 0, 0, 1) from Rotate.
    for (int row = 0; row < 3; ++row) {
        result(row, 0) *= scale.x;
        result(row, 1) *= scale.y;
        result(row, 2) *= scale.z;
    }
    result(0, 3) = position.x;
    result(1, 3) = position.y;
    result(2, 3) = position.z;
    return result;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& offset) {
    Matrix4x4 result;
    result(0, 3) = offset.x;
    result(1, 3) = offset.y;
    result(2, 3) = offset.z;
    return result;
}

// The quaternion must be of unit length, as nothing here normalises it and another length would
// distort the result. A quarter turn about Y has y and w near 0.7071, so yy and wy are 1 and
// column 2 becomes (1, 0, 0): +Z turns to +X.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
    // Columns are q * Right, q * Up, q * Forward; the same products as Quaternion * Vector3.
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    Matrix4x4 result;
    result(0, 0) = 1.0f - (yy + zz);
    result(1, 0) = xy + wz;
    result(2, 0) = xz - wy;
    result(0, 1) = xy - wz;
    result(1, 1) = 1.0f - (xx + zz);
    result(2, 1) = yz + wx;
    result(0, 2) = xz + wy;
    result(1, 2) = yz - wx;
    result(2, 2) = 1.0f - (xx + yy);
    return result;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& scale) {
    Matrix4x4 result;
    result(0, 0) = scale.x;
    result(1, 1) = scale.y;
    result(2, 2) = scale.z;
    return result;
}

Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float near, float far) {
    // Half the vertical angle spans from the view axis to the top edge, so 90 degrees gives a
    // focal factor of 1. Only x is divided by aspect, which keeps the vertical field fixed when
    // the width changes.
    const float focal = 1.0f / std::tan(fovDegrees * Mathf::Deg2Rad * 0.5f);
    // Starting from the identity would leave a 1 at (3, 3) and add it to w.
    Matrix4x4 result = Zero();
    result(0, 0) = focal / aspect;
    result(1, 1) = focal;
    // With near 1 and far 3 these two elements are -2 and -3. View z -1 gives -1 over w 1, and z
    // -3 gives 3 over w 3, so depth runs from -1 to 1. Near and far must differ.
    result(2, 2) = (far + near) / (near - far);
    result(2, 3) = 2.0f * far * near / (near - far);
    // Makes w equal to -z, the distance ahead of the camera, so the later divide shrinks far
    // things.
    result(3, 2) = -1.0f;
    return result;
}

// Opposite bounds must differ, since each axis divides by its extent. For left 0 and right 10 the
// x scale is 0.2 and the offset -1, taking 0 to -1 and 10 to 1. The bottom row stays that of the
// identity, so w is 1 and no perspective divide is needed.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float near, float far) {
    Matrix4x4 result;
    result(0, 0) = 2.0f / (right - left);
    result(1, 1) = 2.0f / (top - bottom);
    // Negative because visible points have negative view z: with near 1 and far 3, z -1 maps to -1
    // and z -3 to 1.
    result(2, 2) = -2.0f / (far - near);
    result(0, 3) = -(right + left) / (right - left);
    result(1, 3) = -(top + bottom) / (top - bottom);
    result(2, 3) = -(far + near) / (far - near);
    return result;
}

Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
    // When the direction normalises to zero, LookRotation returns the identity, leaving just the
    // move to `from`. For a view matrix use WorldToCamera, which inverts the transform.
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::One());
}

// The rightmost factor acts first: move the camera to the origin, undo its rotation, then flip Z.
// An unrotated camera at (0, 0, -10) sees the world origin at view (0, 0, -10), ten units ahead.
Matrix4x4 Matrix4x4::WorldToCamera(const Vector3& position, const Quaternion& rotation) {
    // The inverse of the camera's rigid transform, then a Z flip: our frame is left-handed with
    // +Z forward, GL view space is right-handed looking down -Z.
    return Scale({1, 1, -1}) * Rotate(Quaternion::Inverse(rotation)) * Translate(-position);
}

// --- Transforming ---

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    const Matrix4x4& a = *this;
    // Needs a non-zero w; under Perspective that excludes points with view z 0. For affine
    // matrices w is 1, so MultiplyPoint3x4 gives the same answer without the divide.
    const float w = a(3, 0) * p.x + a(3, 1) * p.y + a(3, 2) * p.z + a(3, 3);
    return MultiplyPoint3x4(p) / w;
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
            a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
            a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

// The result keeps any scale and is not normalised. Surface normals under uneven scale need the
// inverse transpose instead.
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z, a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

// --- Algebra ---

namespace {

// Cofactors (adjugate) of a 4x4 held in any consistent layout: the inverse of the transpose is
// the transpose of the inverse, so the same expressions serve column-major storage.
void Adjugate(const double* s, double* inv) {
    // Each output is a signed 3x3 determinant, stored transposed: inv[4] comes from s without its
    // first four entries and without 5, 9 and 13, making it the cofactor of s[1]. The two arrays
    // must not overlap, since s is still read after inv is partly written.
    inv[0] = s[5] * s[10] * s[15] - s[5] * s[11] * s[14] - s[9] * s[6] * s[15] + s[9] * s[7] * s[14] +
             s[13] * s[6] * s[11] - s[13] * s[7] * s[10];
    inv[4] = -s[4] * s[10] * s[15] + s[4] * s[11] * s[14] + s[8] * s[6] * s[15] - s[8] * s[7] * s[14] -
             s[12] * s[6] * s[11] + s[12] * s[7] * s[10];
    inv[8] = s[4] * s[9] * s[15] - s[4] * s[11] * s[13] - s[8] * s[5] * s[15] + s[8] * s[7] * s[13] +
             s[12] * s[5] * s[11] - s[12] * s[7] * s[9];
    inv[12] = -s[4] * s[9] * s[14] + s[4] * s[10] * s[13] + s[8] * s[5] * s[14] - s[8] * s[6] * s[13] -
              s[12] * s[5] * s[10] + s[12] * s[6] * s[9];
    inv[1] = -s[1] * s[10] * s[15] + s[1] * s[11] * s[14] + s[9] * s[2] * s[15] - s[9] * s[3] * s[14] -
             s[13] * s[2] * s[11] + s[13] * s[3] * s[10];
    inv[5] = s[0] * s[10] * s[15] - s[0] * s[11] * s[14] - s[8] * s[2] * s[15] + s[8] * s[3] * s[14] +
             s[12] * s[2] * s[11] - s[12] * s[3] * s[10];
    inv[9] = -s[0] * s[9] * s[15] + s[0] * s[11] * s[13] + s[8] * s[1] * s[15] - s[8] * s[3] * s[13] -
             s[12] * s[1] * s[11] + s[12] * s[3] * s[9];
    inv[13] = s[0] * s[9] * s[14] - s[0] * s[10] * s[13] - s[8] * s[1] * s[14] + s[8] * s[2] * s[13] +
              s[12] * s[1] * s[10] - s[12] * s[2] * s[9];
    inv[2] = s[1] * s[6] * s[15] - s[1] * s[7] * s[14] - s[5] * s[2] * s[15] + s[5] * s[3] * s[14] +
             s[13] * s[2] * s[7] - s[13] * s[3] * s[6];
    inv[6] = -s[0] * s[6] * s[15] + s[0] * s[7] * s[14] + s[4] * s[2] * s[15] - s[4] * s[3] * s[14] -
             s[12] * s[2] * s[7] + s[12] * s[3] * s[6];
    inv[10] = s[0] * s[5] * s[15] - s[0] * s[7] * s[13] - s[4] * s[1] * s[15] + s[4] * s[3] * s[13] +
              s[12] * s[1] * s[7] - s[12] * s[3] * s[5];
    inv[14] = -s[0] * s[5] * s[14] + s[0] * s[6] * s[13] + s[4] * s[1] * s[14] - s[4] * s[2] * s[13] -
              s[12] * s[1] * s[6] + s[12] * s[2] * s[5];
    // For an affine matrix s[3], s[7] and s[11] are 0, which makes inv[3], inv[7] and inv[11]
    // vanish too, so the inverse stays affine.
    inv[3] = -s[1] * s[6] * s[11] + s[1] * s[7] * s[10] + s[5] * s[2] * s[11] - s[5] * s[3] * s[10] -
             s[9] * s[2] * s[7] + s[9] * s[3] * s[6];
    inv[7] = s[0] * s[6] * s[11] - s[0] * s[7] * s[10] - s[4] * s[2] * s[11] + s[4] * s[3] * s[10] +
             s[8] * s[2] * s[7] - s[8] * s[3] * s[6];
    inv[11] = -s[0] * s[5] * s[11] + s[0] * s[7] * s[9] + s[4] * s[1] * s[11] - s[4] * s[3] * s[9] -
              s[8] * s[1] * s[7] + s[8] * s[3] * s[5];
    inv[15] = s[0] * s[5] * s[10] - s[0] * s[6] * s[9] - s[4] * s[1] * s[10] + s[4] * s[2] * s[9] +
              s[8] * s[1] * s[6] - s[8] * s[2] * s[5];
}

} // namespace

Matrix4x4 Matrix4x4::Inverse() const {
    // Double precision: float cofactors of a deep transform chain lose several digits.
    double source[16];
    double adjugate[16];
    for (int i = 0; i < 16; ++i) {
        source[i] = m[i];
    }
    Adjugate(source, adjugate);
    // Expands along the first stored column, reusing its cofactors from adjugate entries 0, 4, 8
    // and 12. Scale (2, 4, 5) gives 2 * 20 = 40, and the first inverse element is 20 / 40 = 0.5.
    const double determinant = source[0] * adjugate[0] + source[1] * adjugate[4] + source[2] * adjugate[8] +
                               source[3] * adjugate[12];
    // Only an exact zero counts as singular, such as a scale with a zero axis; a nearly singular
    // matrix is still divided and can give very large elements.
    if (determinant == 0.0) {
        return Zero();
    }
    Matrix4x4 result;
    for (int i = 0; i < 16; ++i) {
        result.m[i] = static_cast<float>(adjugate[i] / determinant);
    }
    return result;
}

Matrix4x4 Matrix4x4::Transpose() const {
    Matrix4x4 result;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            result(row, col) = (*this)(col, row);
        }
    }
    return result;
}

// For a TRS matrix this is the product of the three scales, negative when an odd number of axes
// are mirrored. Narrowing to float can turn a tiny value into 0 although Inverse, testing the
// double, still inverts: scales of 1e-16 give 1e-48.
float Matrix4x4::Determinant() const {
    double source[16];
    double adjugate[16];
    for (int i = 0; i < 16; ++i) {
        source[i] = m[i];
    }
    Adjugate(source, adjugate);
    return static_cast<float>(source[0] * adjugate[0] + source[1] * adjugate[4] + source[2] * adjugate[8] +
                              source[3] * adjugate[12]);
}

// Sums go into a separate result, so assigning the product back to an operand is fine. Order
// matters: moving by 1 along X times doubling takes x = 1 to 3, the reverse order to 4.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 result = Matrix4x4::Zero();
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a(row, k) * b(k, col);
            }
            result(row, col) = sum;
        }
    }
    return result;
}

// A matrix holding NaN is unequal even to itself, while 0 and -0 match. Rounding can make a matrix
// times its inverse differ from the identity here.
bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 16; ++i) {
        if (a.m[i] != b.m[i]) {
            return false;
        }
    }
    return true;
}

// --- Text ---

std::string Matrix4x4::ToString() const {
    std::string text;
    // Prints by row rather than in storage order, so translation ends the first three lines. The
    // last line also ends in a newline.
    for (int row = 0; row < 4; ++row) {
        const Matrix4x4& a = *this;
        text += fmt::format("{:.5f}\t{:.5f}\t{:.5f}\t{:.5f}\n", a(row, 0), a(row, 1), a(row, 2), a(row, 3));
    }
    return text;
}

} // namespace engine
