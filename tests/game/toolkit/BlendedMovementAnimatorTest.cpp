/*
 * Checks that a walker's displacement per frame becomes a motion between 0 and 1, eased and handed
 * to an animator. The fixture moves the walker and then steps the host, so each frame sees one
 * displacement; speed is that displacement times 60, divided by the maximum speed. Tests read the
 * target for the raw ratio of the last frame and the current value for the eased one. The local
 * mode must ignore what the parent does.
 */
#include "game/toolkit/BlendedMovementAnimator.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/render/Animator.h"

#include <gtest/gtest.h>

using namespace engine;
using game::BlendedMovementAnimator;

namespace {

struct BlendedMovementAnimatorTest : ::testing::Test {
    // The host comes first because members are initialised in order and the carrier's object is
    // created right after it, in its scene.
    HeadlessHost host; // 1/60 s frames
    SceneObject* carrier = SceneObject::Create("Carrier");
    BlendedMovementAnimator* mover = nullptr;
    Animator* animator = nullptr;

    /// A walker under the carrier, its animator on a child model.
    void MakeWalker(float maxSpeed, bool useLocal, bool discardVertical) {
        // The settings and the child model are in place before the walker wakes, so the component
        // can limit its maximum speed and find the animator at that moment.
        SceneObject* walker = Instantiate(Template{"Walker",
                                                   [&](SceneObject& root) {
                                                       auto* m = root.AddComponent<BlendedMovementAnimator>();
                                                       m->maxSpeed = maxSpeed;
                                                       m->useLocalPosition = useLocal;
                                                       m->discardVerticalMovement = discardVertical;
                                                       SceneObject* model =
                                                           SceneObject::Create("Model", &root.transform());
                                                       model->AddComponent<Animator>();
                                                   }},
                                          &carrier->transform());
        mover = walker->GetComponent<BlendedMovementAnimator>();
        animator = walker->GetComponentInChildren<Animator>();
    }

    /// Moves the walker by `step` (world space) before each of `frames` frames.
    void Walk(const Vector3& step, int frames) {
        // Moving before stepping makes the displacement visible to the frame that follows, and
        // leaves the targets of that last frame to be checked.
        for (int i = 0; i < frames; ++i) {
            mover->transform().SetPosition(mover->transform().position() + step);
            host.Step();
        }
    }
};

TEST_F(BlendedMovementAnimatorTest, MotionEasesTowardsSpeedOverMaxSpeedAndReachesTheAnimator) {
    MakeWalker(60, false, false);
    // The animator was not assigned by the test: the component found it on the child model.
    EXPECT_EQ(mover->animator.Get(), animator);
    Walk({0.5f, 0, 0}, 1); // 30 units per second of 60: half motion
    EXPECT_FLOAT_EQ(mover->motion.targetValue, 0.5f);
    EXPECT_GT(mover->motion.currentValue, 0);
    EXPECT_LT(mover->motion.currentValue, 0.5f);
    // 120 more frames, two seconds, are enough for the eased value to settle on the target. The
    // animator must hold exactly the eased value, not the target.
    Walk({0.5f, 0, 0}, 120);
    EXPECT_NEAR(mover->motion.currentValue, 0.5f, 1e-4f);
    EXPECT_EQ(animator->GetFloat("Motion"), mover->motion.currentValue);

    // 5 units a frame are 300 per second, five times the maximum, and the ratio is cut to 1.
    Walk({5, 0, 0}, 1); // far beyond full speed
    EXPECT_EQ(mover->motion.targetValue, 1);
    Walk({0, 0, 0}, 200);
    EXPECT_NEAR(animator->GetFloat("Motion"), 0, 1e-6f);
}

TEST_F(BlendedMovementAnimatorTest, VerticalMovementCanBeIgnored) {
    MakeWalker(1, false, true);
    // One unit upwards per frame is 60 per second against a maximum of 1. Counted, it would give
    // full motion; ignored, it leaves exactly 0.
    Walk({0, 1, 0}, 10);
    EXPECT_EQ(mover->motion.currentValue, 0);
    // Only the sideways part counts: 0.01 times 60 is 0.6 of the maximum of 1, although the walker
    // still rises.
    Walk({0.01f, 1, 0}, 1);
    EXPECT_NEAR(mover->motion.targetValue, 0.6f, 1e-4f);
}

TEST_F(BlendedMovementAnimatorTest, RidingOnAMovingParentOrChangingParentsIsNoMotionInLocalMode) {
    MakeWalker(1, true, false);
    // The carrier's scale of 2 makes local and world distances differ. The walker's local position
    // does not change while the carrier moves 60 units per second, so the motion has to stay
    // exactly 0.
    carrier->transform().SetLocalScale({2, 2, 2});
    for (int i = 0; i < 10; ++i) {
        carrier->transform().Translate({1, 0, 0});
        host.Step();
    }
    EXPECT_EQ(mover->motion.currentValue, 0);

    // Re-parented in place: the old position is carried into the new parent's space.
    SceneObject* platform = SceneObject::Create("Platform");
    // The new parent is moved and turned, so the walker's local coordinates jump although it stays
    // in place in the world. Comparing them with the old ones directly would read as a burst of
    // speed.
    platform->transform().SetPosition({-40, 3, 7});
    platform->transform().SetEulerAngles({0, 90, 0});
    mover->transform().SetParent(&platform->transform(), true);
    host.Step();
    EXPECT_NEAR(mover->motion.targetValue, 0, 1e-3f);
    // Leaving for no parent makes the local space the world itself, and this change must not count
    // as movement either.
    mover->transform().SetParent(nullptr, true);
    host.Step();
    EXPECT_NEAR(mover->motion.targetValue, 0, 1e-3f);
}

TEST_F(BlendedMovementAnimatorTest, MaxSpeedNeverDropsBelowATenth) {
    // A maximum speed of 0 would be a division by zero; it is raised to 0.1 when the walker is
    // created.
    MakeWalker(0, false, false);
    EXPECT_EQ(mover->maxSpeed, 0.1f);
    Walk({0.001f, 0, 0}, 1); // 0.06 units per second of 0.1
    EXPECT_NEAR(mover->motion.targetValue, 0.6f, 1e-3f);
}

} // namespace
