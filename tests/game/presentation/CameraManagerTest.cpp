/*
 * Checks how CameraManager chooses the main camera and turns 2D input into a direction on the
 * ground. The choice prefers the manager's own camera and falls back to the engine's tagged one,
 * then to null. The conversion builds on a camera's orientation, so the tests set known angles and
 * compare with axes worked out by hand. Destroyed objects are gone only after a host step, which
 * is why one follows each group of Destroy calls.
 */
#include "game/presentation/CameraManager.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using engine::Camera;
using engine::HeadlessHost;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// Rotations go through float trigonometry, so each component is compared within a small tolerance
// instead of exactly.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

Camera* MakeCamera(const char* name, bool tagMain) {
    Camera* camera = SceneObject::Create(name)->AddComponent<Camera>();
    camera->SetTagMain(tagMain);
    return camera;
}

// Members are initialised in declaration order, so host has to stay first: the cameras are created
// in the scene it sets up.
struct CameraManagerTest : ::testing::Test {
    HeadlessHost host;
    Camera* tagged = MakeCamera("Tagged", true);
    Camera* rendering = MakeCamera("Rendering", false);
};

TEST_F(CameraManagerTest, MainCameraIsTheManagersCameraOverTheEnginesMainOne) {
    EXPECT_EQ(CameraManager::GetMainCamera(), tagged); // no manager yet

    auto* manager = SceneObject::Create("CameraManager")->AddComponent<CameraManager>();
    EXPECT_EQ(CameraManager::GetMainCamera(), tagged); // a manager without its camera set
    manager->mainCam = rendering;
    EXPECT_EQ(CameraManager::GetMainCamera(), rendering);

    // The manager still refers to this camera, and has to notice that it is gone and fall back to
    // the tagged one.
    engine::Destroy(&rendering->sceneObject());
    host.Step();
    EXPECT_EQ(CameraManager::GetMainCamera(), tagged);

    manager->mainCam = tagged;
    engine::Destroy(&manager->sceneObject());
    // The rendering camera is already gone, so this removes the last one and leaves nothing to
    // fall back to.
    engine::Destroy(&tagged->sceneObject());
    host.Step();
    EXPECT_EQ(CameraManager::GetMainCamera(), nullptr);
}

TEST_F(CameraManagerTest, RelativeInputRunsAlongTheCamerasFlattenedAxes) {
    auto* manager = SceneObject::Create("CameraManager")->AddComponent<CameraManager>();
    manager->mainCam = rendering;
    // Looking down at 40 degrees, turned 90 degrees to the right: forward on the ground is +x, right is -z.
    rendering->transform().SetEulerAngles({40, 90, 0});
    // Input y runs along forward and x along right. For the last input below, 0.5 * (0, 0, -1)
    // plus -2 * (1, 0, 0) gives (-2, 0, -0.5).
    ExpectNear(manager->ConvertToCameraRelativeInput(Vector2{0, 1}), {1, 0, 0});
    ExpectNear(manager->ConvertToCameraRelativeInput(Vector2{1, 0}), {0, 0, -1});
    // Both axes are unit length on the ground whatever the pitch, so the input keeps its size.
    ExpectNear(manager->ConvertToCameraRelativeInput(Vector2{0.5f, -2}), {-2, 0, -0.5f});
}

TEST_F(CameraManagerTest, StraightDownCameraHasNoGroundForward) {
    auto* manager = SceneObject::Create("CameraManager")->AddComponent<CameraManager>();
    manager->mainCam = rendering;
    // Forward points straight down, so nothing is left of it once flattened, and it must count as
    // zero instead of being scaled to unit length. Right is still +x, so (1, 1) keeps just its x
    // part.
    rendering->transform().SetEulerAngles({90, 0, 0});
    ExpectNear(manager->ConvertToCameraRelativeInput(Vector2{0, 1}), Vector3::Zero());
    ExpectNear(manager->ConvertToCameraRelativeInput(Vector2{1, 1}), {1, 0, 0});
}

TEST_F(CameraManagerTest, RelativeInputIsZeroWithoutAnyCamera) {
    auto* manager = SceneObject::Create("CameraManager")->AddComponent<CameraManager>();
    engine::Destroy(&tagged->sceneObject());
    engine::Destroy(&rendering->sceneObject());
    host.Step();
    // Compared exactly, since without a camera the result is a plain zero and involves no
    // rotation.
    EXPECT_EQ(manager->ConvertToCameraRelativeInput(Vector2{1, 1}), Vector3::Zero());
}

} // namespace
} // namespace game
