/*
 * Checks the 4x4 matrix against independent results: quaternion rotation of scaled points,
 * products of simpler matrices, and frustum or box corners with known images. Random but
 * repeatable transforms from Samples feed the composition and inverse tests, while hand-picked
 * values cover singular matrices, projections and cameras. Points are column vectors, so in a
 * product the rightmost matrix acts first. World space looks along +Z, but camera space looks down
 * -Z, and the projection tests therefore use negative z.
 */
#include "engine/math/Matrix4x4.h"

#include "engine/math/MathExpect.h"
#include "engine/math/RandomSource.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::VectorsNear;

::testing::AssertionResult MatricesNear(const Matrix4x4& actual, const Matrix4x4& expected, float tolerance) {
    // The tolerance is absolute and applies to each element. The first element that exceeds it
    // ends the comparison, and both matrices are printed.
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(actual.m[i] - expected.m[i]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << actual.m[i] << " vs " << expected.m[i] << "\n"
                   << actual.ToString() << "expected\n"
                   << expected.ToString();
        }
    }
    return ::testing::AssertionSuccess();
}

// A fixed spread of transforms: large and small, negative and non-uniform scales.
struct TransformSample {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

std::vector<TransformSample> Samples() {
    // The fixed seed gives the same 50 transforms on each run, so a failing sample can be
    // reproduced.
    RandomSource random(2024);
    std::vector<TransformSample> samples;
    for (int i = 0; i < 50; ++i) {
        // The y scale is always negative, so each sample mirrors. All three ranges stay clear of
        // 0, which keeps the matrices invertible for the inverse test. Braced lists are evaluated
        // left to right, so the draws happen in a fixed order.
        samples.push_back({random.InsideUnitSphere() * 100,
                           random.RotationUniform(),
                           {random.Range(0.1f, 5.0f), random.Range(-3.0f, -0.2f), random.Range(0.5f, 2.0f)}});
    }
    return samples;
}

TEST(Matrix4x4, StoresColumnMajorWithRowColumnAccess) {
    // Element (row, column) is stored at m[column * 4 + row], so the translation column fills
    // m[12] to m[14], and t(2, 3) reads m[14].
    const Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
    EXPECT_EQ(t.m[12], 1);
    EXPECT_EQ(t.m[13], 2);
    EXPECT_EQ(t.m[14], 3);
    EXPECT_EQ(t(0, 3), 1);
    EXPECT_EQ(t(2, 3), 3);
    EXPECT_EQ(t(3, 0), 0);
    EXPECT_EQ(t.GetPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(Matrix4x4{}, Matrix4x4::Identity());
}

TEST(Matrix4x4, TRSAgreesWithQuaternionRotationOfScaledPoints) {
    const Vector3 local{0.7f, -1.5f, 2.25f};
    for (const TransformSample& s : Samples()) {
        const Matrix4x4 trs = Matrix4x4::TRS(s.position, s.rotation, s.scale);
        // The expected value scales first, then rotates; the translation is added only for points,
        // since MultiplyVector treats its input as a direction.
        const Vector3 expectedVector = s.rotation * Vector3::Scale(s.scale, local);
        // The bottom row of a TRS matrix is 0 0 0 1, so the version that divides by w and the one
        // that does not must agree.
        EXPECT_TRUE(VectorsNear(trs.MultiplyPoint3x4(local), s.position + expectedVector, 1e-4f));
        EXPECT_TRUE(VectorsNear(trs.MultiplyPoint(local), s.position + expectedVector, 1e-4f));
        EXPECT_TRUE(VectorsNear(trs.MultiplyVector(local), expectedVector, 1e-5f));
        const Matrix4x4 product =
            Matrix4x4::Translate(s.position) * Matrix4x4::Rotate(s.rotation) * Matrix4x4::Scale(s.scale);
        EXPECT_TRUE(MatricesNear(trs, product, 1e-5f));
    }
}

TEST(Matrix4x4, InverseUndoesTransformsAndProjections) {
    for (const TransformSample& s : Samples()) {
        const Matrix4x4 trs = Matrix4x4::TRS(s.position, s.rotation, s.scale);
        // Both orders are checked. The tolerance is looser than for composition because positions
        // reach 100 units and magnify rounding errors.
        EXPECT_TRUE(MatricesNear(trs * trs.Inverse(), Matrix4x4::Identity(), 1e-4f));
        EXPECT_TRUE(MatricesNear(trs.Inverse() * trs, Matrix4x4::Identity(), 1e-4f));
    }
    // A projective matrix (bottom row not 0 0 0 1) and an arbitrary dense one.
    const Matrix4x4 projection = Matrix4x4::Perspective(60, 1.5f, 0.3f, 1000);
    EXPECT_TRUE(MatricesNear(projection * projection.Inverse(), Matrix4x4::Identity(), 1e-4f));
    const Matrix4x4 dense{{2, -1, 0, 3, 1, 4, -2, 0, 0, 5, 1, -1, 7, 0, 2, 1}};
    EXPECT_TRUE(MatricesNear(dense * dense.Inverse(), Matrix4x4::Identity(), 1e-5f));
    EXPECT_TRUE(MatricesNear(dense.Inverse().Inverse(), dense, 1e-4f));
}

TEST(Matrix4x4, SingularInverseIsZero) {
    // A scale of 0 on one axis makes the determinant 0. The answer is then the zero matrix, not
    // infinities, so a caller can detect it.
    EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).Inverse(), Matrix4x4::Zero());
    EXPECT_EQ(Matrix4x4::Zero().Inverse(), Matrix4x4::Zero());
    EXPECT_FLOAT_EQ(Matrix4x4::Scale({2, 3, 4}).Determinant(), 24);
    // Translation and rotation leave the determinant alone, so only the scales count: 1 * -2 * 1 =
    // -2, negative for a mirroring transform.
    EXPECT_FLOAT_EQ(Matrix4x4::TRS({5, 6, 7}, Quaternion::Euler(10, 20, 30), {1, -2, 1}).Determinant(), -2);
}

TEST(Matrix4x4, TransposeSwapsRowsAndColumns) {
    const Matrix4x4 a{{2, -1, 0, 3, 1, 4, -2, 0, 0, 5, 1, -1, 7, 0, 2, 1}};
    const Matrix4x4 b = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 45, 0), {2, 2, 2});
    EXPECT_EQ(a.Transpose()(1, 3), a(3, 1));
    EXPECT_EQ(a.Transpose().Transpose(), a);
    // Transposing a product reverses its factors. With the dense matrix as one factor, a wrong
    // order would show.
    EXPECT_TRUE(MatricesNear((a * b).Transpose(), b.Transpose() * a.Transpose(), 1e-5f));
}

TEST(Matrix4x4, PerspectiveMapsTheFrustumToGLClipSpace) {
    const float near = 1;
    const float far = 50;
    const Matrix4x4 p = Matrix4x4::Perspective(90, 2, near, far);
    // fov 90: the frustum's top edge leaves at 45 degrees; aspect 2 doubles its width.
    EXPECT_TRUE(VectorsNear(p.MultiplyPoint({2, 1, -near}), {1, 1, -1}, 1e-5f));
    // At distance 50 the half height is 50 and the half width 100, so this is the lower left far
    // corner. Dividing by w = 50 brings x and y to -1, and the far plane lands at z = 1.
    EXPECT_TRUE(VectorsNear(p.MultiplyPoint({-100, -50, -far}), {-1, -1, 1}, 1e-4f));
    // Depth is not linear: at distance 10 of 50 it is 51/49 - 100/490, about 0.837, so most of the
    // range is spent close to the near plane.
    EXPECT_NEAR(p.MultiplyPoint({0, 0, -10}).z,
                (far + near) / (far - near) - 2 * far * near / ((far - near) * 10), 1e-5f);
}

TEST(Matrix4x4, OrthoMapsTheBoxToTheUnitCube) {
    // Near and far are distances in front of the viewer, so they correspond to z = -0.5 and z =
    // -20. The last check uses the middle of the box: (2, 2, -10.25).
    const Matrix4x4 o = Matrix4x4::Ortho(-4, 8, -2, 6, 0.5f, 20);
    EXPECT_TRUE(VectorsNear(o.MultiplyPoint({-4, -2, -0.5f}), {-1, -1, -1}, 1e-6f));
    EXPECT_TRUE(VectorsNear(o.MultiplyPoint({8, 6, -20}), {1, 1, 1}, 1e-6f));
    EXPECT_TRUE(VectorsNear(o.MultiplyPoint({2, 2, -10.25f}), {0, 0, 0}, 1e-6f));
}

TEST(Matrix4x4, WorldToCameraLooksDownMinusZAndLookAtFacesTheTarget) {
    const Vector3 eye{1, 2, 3};
    const Quaternion yawRight = Quaternion::Euler(0, 90, 0); // looking along +X, its right is -Z
    const Matrix4x4 view = Matrix4x4::WorldToCamera(eye, yawRight);
    // The point lies 10 units ahead of the eye, and ahead is -Z in camera space. The next two
    // points are one unit to the right and one unit up.
    EXPECT_TRUE(VectorsNear(view.MultiplyPoint3x4({11, 2, 3}), {0, 0, -10}, 1e-5f));
    EXPECT_TRUE(VectorsNear(view.MultiplyPoint3x4({1, 2, 2}), {1, 0, 0}, 1e-5f));
    EXPECT_TRUE(VectorsNear(view.MultiplyPoint3x4({1, 3, 3}), {0, 1, 0}, 1e-5f));

    const Vector3 target{-4, 7, 0};
    // LookAt places an object in the world and is not a view matrix: its position is the eye
    // itself, and it turns the forward axis towards the target.
    const Matrix4x4 look = Matrix4x4::LookAt(eye, target);
    EXPECT_EQ(look.GetPosition(), eye);
    EXPECT_TRUE(VectorsNear(look.MultiplyVector(Vector3::Forward()), (target - eye).Normalized(), 1e-5f));
    EXPECT_NEAR(look.MultiplyVector(Vector3::Right()).y, 0, 1e-6f); // no roll with the default up
}

} // namespace
} // namespace engine
