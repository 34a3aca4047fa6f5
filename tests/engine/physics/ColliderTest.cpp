/*
 * Checks how sphere and box colliders combine their local values with the object's transform into
 * a world shape and bounds, and how a collider finds the rigidbody it belongs to. Each test builds
 * a small hierarchy and reads the answer straight from the collider, without stepping a frame or
 * running an overlap query.
 */
#include "../math/MathExpect.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct ColliderTest : ::testing::Test {
    // Built anew for each test before its body runs, so the objects of one test don't reach the
    // next.
    HeadlessHost host;
};

TEST_F(ColliderTest, SphereFollowsTheTransformAndScalesByItsLargestAxis) {
    SceneObject* parent = SceneObject::Create("Parent");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    // The mirrored axis has the greatest magnitude on purpose: taking the largest signed value
    // would give 2 x 0.5 = 1 instead of 3 x 0.5 = 1.5.
    parent->transform().SetLocalScale({2, -3, 1});
    SceneObject* child = SceneObject::Create("Child", &parent->transform());
    child->transform().SetLocalScale({1, 1, 0.5f});
    auto* sphere = child->AddComponent<SphereCollider>(Vector3{1, 0, 0}, 0.5f);

    const WorldShape shape = sphere->worldShape();
    EXPECT_EQ(shape.kind, ShapeKind::Sphere);
    EXPECT_TRUE(test::VectorsNear(shape.center, child->transform().TransformPoint({1, 0, 0}), 1e-5f));
    EXPECT_FLOAT_EQ(shape.radius, 1.5f); // |-3| is the largest axis of the lossy scale (2, -3, 0.5)
    EXPECT_TRUE(test::VectorsNear(sphere->bounds().extents, {1.5f, 1.5f, 1.5f}, 1e-6f));
}

TEST_F(ColliderTest, BoxIsTurnedByTheWorldRotationAndScaledPerAxis) {
    SceneObject* parent = SceneObject::Create("Parent");
    parent->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    parent->transform().SetLocalScale({2, 1, 1});
    SceneObject* child = SceneObject::Create("Child", &parent->transform());
    child->transform().SetLocalPosition({0, 0, 1});
    // The child has no turn of its own, so the parent's scale of 2 falls exactly on the box's
    // local x. The negative z size checks that half extents come out positive.
    auto* box = child->AddComponent<BoxCollider>(Vector3{0, 1, 0}, Vector3{1, 2, -4});

    const WorldShape shape = box->worldShape();
    EXPECT_EQ(shape.kind, ShapeKind::Box);
    EXPECT_TRUE(test::VectorsNear(shape.center, child->transform().TransformPoint({0, 1, 0}), 1e-5f));
    EXPECT_TRUE(
        test::VectorsNear(shape.halfExtents, {1, 1, 2}, 1e-6f)); // size (1, 2, |-4|) x scale (2, 1, 1) / 2
    EXPECT_TRUE(test::VectorsNear(shape.axes[0], child->transform().right(), 1e-5f));
    EXPECT_TRUE(test::VectorsNear(shape.axes[2], child->transform().forward(), 1e-5f));
    // Turned a quarter about y, the box's local x (half 1) runs along world z and its z (half 2) along x.
    EXPECT_TRUE(test::VectorsNear(box->bounds().extents, {2, 1, 1}, 1e-5f));
}

TEST_F(ColliderTest, AttachedRigidbodyIsTheNearestOnTheWayUp) {
    SceneObject* root = SceneObject::Create("Root");
    auto* rootBody = root->AddComponent<Rigidbody>();
    SceneObject* car = SceneObject::Create("Car", &root->transform());
    auto* carBody = car->AddComponent<Rigidbody>();
    SceneObject* wheel = SceneObject::Create("Wheel", &car->transform());
    auto* wheelCollider = wheel->AddComponent<SphereCollider>();
    auto* carCollider = car->AddComponent<BoxCollider>();
    auto* rootCollider = root->AddComponent<BoxCollider>();
    auto* loose = SceneObject::Create("Loose")->AddComponent<SphereCollider>();

    // The search begins at the collider's own object: the car's collider stops at carBody and
    // never reaches rootBody, while the wheel has no body and goes up one level. With no body on
    // the way the result is null.
    EXPECT_EQ(wheelCollider->attachedRigidbody(), carBody);
    EXPECT_EQ(carCollider->attachedRigidbody(), carBody);
    EXPECT_EQ(rootCollider->attachedRigidbody(), rootBody);
    EXPECT_EQ(loose->attachedRigidbody(), nullptr);
}

} // namespace
