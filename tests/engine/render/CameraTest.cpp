/*
 * Checks the camera's conversions between world, viewport and screen space, its matrices and the
 * choice of the main camera. The table sends a world point to the screen and back, directly and
 * along a ray, for both projections and various poses. The fixture tests use a camera at the
 * origin on a 540 by 960 screen, where the expected values can be worked out by hand.
 */
#include "engine/render/Camera.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/ui/Screen.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

using namespace engine;

namespace {

// Compares each component on its own and carries on after a failure, so one run shows all the
// components that are off.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct CameraCase {
    // Free text with spaces, which a test name could not hold; it appears only in failure output.
    const char* label;
    bool orthographic;
    Vector3 position;
    Vector3 euler;
    Vector3 world;
};

void PrintTo(const CameraCase& c, std::ostream* out) {
    *out << c.label;
}

struct CameraRoundTrip : ::testing::TestWithParam<CameraCase> {};

TEST_P(CameraRoundTrip, WorldToScreenAndBackGivesThePoint) {
    const CameraCase& c = GetParam();
    HeadlessHost host;
    Screen::SetSize(540, 960);
    SceneObject* object = SceneObject::Create("Camera");
    object->transform().SetPosition(c.position);
    object->transform().SetRotation(Quaternion::Euler(c.euler));
    auto* camera = object->AddComponent<Camera>();
    // The size and the field of view are both set whatever the mode, so a row needs to choose only
    // the projection.
    camera->SetOrthographic(c.orthographic);
    camera->SetOrthographicSize(8);
    camera->SetFieldOfView(50);

    const Vector3 screen = camera->WorldToScreenPoint(c.world);
    // The expected depth comes from the transform rather than the camera. In "ortho ahead" the
    // camera is at z = -10 and the point at z = 5, so it is 15.
    const Vector3 view = object->transform().InverseTransformPoint(c.world);
    EXPECT_NEAR(screen.z, view.z, 1e-3f) << c.label; // z is the distance in front of the camera
    // The way back needs the depth in screen.z; x and y alone would name a whole line of points.
    ExpectNear(camera->ScreenToWorldPoint(screen), c.world, 2e-3f);

    // The ray through the screen point passes through the world point.
    const Ray ray = camera->ScreenPointToRay(screen);
    // Projecting on the ray works wherever along it the origin lies, but gives a distance only for
    // a unit direction, which is checked last.
    const float along = Vector3::Dot(c.world - ray.origin, ray.direction);
    ExpectNear(ray.GetPoint(along), c.world, 2e-3f);
    EXPECT_NEAR(ray.direction.Magnitude(), 1.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CameraRoundTrip,
    ::testing::Values(CameraCase{"ortho ahead", true, {0, 0, -10}, {0, 0, 0}, {1, 2, 5}},
                      CameraCase{"ortho looking down", true, {0, 20, 0}, {90, 0, 0}, {3, 0, -4}},
                      CameraCase{"ortho tilted", true, {5, 12, -8}, {40, 30, 0}, {4, 0, 6}},
                      CameraCase{"ortho rolled", true, {0, 0, 0}, {0, 0, 35}, {-2, 1, 9}},
                      CameraCase{"perspective ahead", false, {0, 0, -10}, {0, 0, 0}, {1, 2, 5}},
                      CameraCase{"perspective tilted", false, {5, 12, -8}, {40, 30, 0}, {4, 0, 6}},
                      CameraCase{"perspective off centre", false, {-3, 4, 2}, {10, -60, 0}, {-12, 1, 8}},
                      CameraCase{"perspective far", false, {0, 1, 0}, {0, 0, 0}, {30, -20, 400}}));

struct CameraTest : ::testing::Test {
    HeadlessHost host;
    Camera* camera = nullptr;
    void SetUp() override {
        // An aspect of 540 / 960 = 0.5625, the factor in the expected values of the tests.
        Screen::SetSize(540, 960);
        SceneObject* object = SceneObject::Create("Camera");
        camera = object->AddComponent<Camera>();
    }
};

TEST_F(CameraTest, KnownPointsLandWhereProjectionPutsThem) {
    // Perspective, 90 degrees: a point at 45 degrees above the axis sits on the top edge.
    camera->SetFieldOfView(90);
    ExpectNear(camera->WorldToScreenPoint({0, 0, 10}), {270, 480, 10}, 1e-3f);
    // At 90 degrees the half height equals the depth, as tan 45 is 1. At depth 10 the top edge is
    // at y = 10 and the left edge at x = -5.625.
    ExpectNear(camera->WorldToViewportPoint({0, 10, 10}), {0.5f, 1.0f, 10}, 1e-5f);
    ExpectNear(camera->WorldToViewportPoint({-10 * 0.5625f, 0, 10}), {0.0f, 0.5f, 10}, 1e-5f);
    // Orthographic, half height 5: the corner of the view box maps to the screen's corner.
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(5);
    // Orthographic x and y do not depend on depth: the half width is 5 * 0.5625 = 2.8125 at any z.
    ExpectNear(camera->WorldToScreenPoint({5 * 0.5625f, 5, 3}), {540, 960, 3}, 1e-2f);
    ExpectNear(camera->ViewportToWorldPoint({0, 0, 7}), {-5 * 0.5625f, -5, 7}, 1e-4f);
}

TEST_F(CameraTest, MatricesFollowGlClipConventions) {
    camera->SetNearClipPlane(1);
    camera->SetFarClipPlane(100);
    camera->transform().SetPosition({0, 0, -5});
    // The world-to-camera matrix applies first. With the camera at z = -5, the near plane at 1
    // lies at world z = -4 and the far plane at 100 at z = 95.
    const Matrix4x4 viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
    // In front of the camera: near plane to depth -1, far plane to +1.
    EXPECT_NEAR(viewProjection.MultiplyPoint({0, 0, -4}).z, -1.0f, 1e-4f);
    EXPECT_NEAR(viewProjection.MultiplyPoint({0, 0, 95}).z, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(camera->aspect(), 540.0f / 960.0f);
    camera->SetAspect(2);
    EXPECT_FLOAT_EQ(camera->aspect(), 2);
    camera->ResetAspect();
    Screen::SetSize(1000, 500);
    EXPECT_FLOAT_EQ(camera->aspect(), 2);
}

TEST_F(CameraTest, ViewportRectScalesScreenPoints) {
    // The right half of the screen starts at x = 270 and is 270 wide, so a point on the axis lands
    // at 270 + 135 = 405, whatever the field of view.
    camera->SetRect({0.5f, 0, 0.5f, 1});
    EXPECT_EQ(camera->pixelWidth(), 270);
    camera->SetFieldOfView(60);
    ExpectNear(camera->WorldToScreenPoint({0, 0, 4}), {405, 480, 4}, 1e-3f);
}

TEST_F(CameraTest, MainIsTheFirstTaggedEnabledCameraElseTheFirst) {
    SceneObject* second = SceneObject::Create("Second");
    auto* tagged = second->AddComponent<Camera>();
    // Neither camera is tagged yet, so the one created first, in SetUp, is chosen.
    EXPECT_EQ(Camera::main(), camera);
    tagged->SetTagMain(true);
    EXPECT_EQ(Camera::main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), camera);
    camera->sceneObject().SetActive(false);
    // The tagged camera is still disabled and the other's object is now inactive, so no candidate
    // is left.
    EXPECT_EQ(Camera::main(), nullptr);
}

} // namespace
