/*
 * Steps a headless engine frame by frame and checks tweens that move, scale, rotate, jump, shake
 * and punch a transform, then what becomes of them when their target is destroyed or its tweens
 * are killed. The fixture builds the host first and creates one object in it; a test starts tweens
 * on that object's transform, advances a known number of 1/60 s frames and compares the transform
 * with values worked out by hand. Resting values are mostly compared exactly, values on the way
 * with a tolerance.
 */
#include "engine/backend/HeadlessHost.h"
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace engine;

namespace {

struct TransformTweensTest : ::testing::Test {
    HeadlessHost host; // 1/60 s frames
    SceneObject* object = nullptr;
    Transform* transform = nullptr;

    void SetUp() override {
        object = SceneObject::Create("Tweened");
        transform = &object->transform();
    }

    /// Steps `frames` frames and returns the local position after each.
    std::vector<Vector3> SampleLocalPositions(int frames) {
        // The first sample is taken after one frame, so the start pose is not in the list:
        // samples[i] belongs to time (i + 1) / 60 s. For a 1 s tween, 60 samples therefore end on
        // the landing pose.
        std::vector<Vector3> samples;
        for (int i = 0; i < frames; ++i) {
            host.Step();
            samples.push_back(transform->localPosition());
        }
        return samples;
    }
};

// Plain float equality on each component, with no tolerance: a tween must write its end value
// itself and not just come close through rounding. A failure also names the axis that is off.
void ExpectExactly(const Vector3& actual, const Vector3& expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

// --- Moving, scaling, rotating ---

TEST_F(TransformTweensTest, MoveReachesItsWorldEndUnderAMovedParent) {
    SceneObject* parent = SceneObject::Create("Parent");
    parent->transform().SetPosition({1, 0, 0});
    transform->SetParent(&parent->transform(), false);
    Tween::Move(*transform, {5, 2, 0}, 0.5f);
    host.StepFrames(30);
    EXPECT_EQ(transform->position(), (Vector3{5, 2, 0}));
    // The parent sits at x = 1, so world x = 5 is local 5 - 1 = 4.
    EXPECT_EQ(transform->localPosition(), (Vector3{4, 2, 0}));
}

TEST_F(TransformTweensTest, SingleAxisMovesLeaveTheOtherAxesToEachOther) {
    transform->SetLocalPosition({1, 2, 3});
    Tween::LocalMoveX(*transform, -0.37f, 0.3f);
    // X ends after 18 frames while Y runs for 30, so for 12 frames only Y writes. It must not put
    // back an old x. At frame 15 the linear Y is half way: 2 + (5 - 2) * 0.5 = 3.5.
    Tween::LocalMoveY(*transform, 5, 0.5f).SetEase(Ease::Linear);
    host.StepFrames(15);
    EXPECT_NEAR(transform->localPosition().y, 3.5f, 1e-4f);
    EXPECT_EQ(transform->localPosition().z, 3.0f);
    host.StepFrames(15);
    ExpectExactly(transform->localPosition(), {-0.37f, 5, 3});
}

TEST_F(TransformTweensTest, UniformScaleFromZeroSetsItAtOnce) {
    transform->SetLocalScale({3, 3, 3});
    Tween::Scale(*transform, 0.5f, 1).SetEase(Ease::OutBack).From(0);
    // No frame has run yet: From has already replaced the scale of 3 with its start.
    EXPECT_EQ(transform->localScale(), Vector3::Zero());
    // The overshoot peaks somewhere between frames of interest, so the highest scale over the
    // whole run is kept.
    float peak = 0;
    for (int i = 0; i < 60; ++i) {
        host.Step();
        peak = std::max(peak, transform->localScale().x);
    }
    EXPECT_GT(peak, 0.5f); // out-back overshoots the end
    ExpectExactly(transform->localScale(), {0.5f, 0.5f, 0.5f});
}

TEST_F(TransformTweensTest, EulerRotationTakesTheShortWayRound) {
    transform->SetRotation(Quaternion::Euler(0, 350, 0));
    Tween::Rotate(*transform, {0, 10, 0}, 1).SetEase(Ease::Linear);
    // From 350 to 10 is a 20 degree turn the short way. Half of it is 10 degrees, and 350 + 10 =
    // 360 is the identity.
    host.StepFrames(30);
    EXPECT_LT(Quaternion::Angle(transform->rotation(), Quaternion::Identity()), 0.05f); // through 0, not 180
    host.StepFrames(30);
    EXPECT_LT(Quaternion::Angle(transform->rotation(), Quaternion::Euler(0, 10, 0)), 0.01f);
}

TEST_F(TransformTweensTest, QuaternionRotationFollowsTheArc) {
    const Quaternion end = Quaternion::AngleAxis(120, {1, 1, 0});
    Tween::LocalRotateQuaternion(*transform, end, 1).SetEase(Ease::Linear);
    host.StepFrames(15);
    // 15 of 60 linear frames are a quarter of the arc: 120 / 4 = 30 degrees.
    EXPECT_NEAR(Quaternion::Angle(transform->localRotation(), Quaternion::Identity()), 30.0f, 0.05f);
    host.StepFrames(45);
    EXPECT_EQ(transform->localRotation(), end);
}

// --- Jump ---

TEST_F(TransformTweensTest, JumpPeaksAtItsHeightOncePerHopAndLandsOnItsEnd) {
    for (int jumps : {1, 3}) {
        // Each pass starts from the same place again. With y = 1 at both ends and a height of 2,
        // each hop should top out at y = 3.
        transform->SetPosition({0, 1, 0});
        Tween::Jump(*transform, {4, 1, 2}, 2, jumps, 1);
        const std::vector<Vector3> samples = SampleLocalPositions(60);
        int peaks = 0;
        float highest = 0;
        // The first and last samples are skipped because a peak needs a neighbour on both sides.
        for (size_t i = 1; i + 1 < samples.size(); ++i) {
            // Strict on the way up but not on the way down, so two equal samples at the top count
            // as one peak and not as two or none.
            if (samples[i].y > samples[i - 1].y && samples[i].y >= samples[i + 1].y) {
                ++peaks;
                // A frame rarely falls exactly on the top of a hop, hence the wide tolerance below
                // 3. The check on the highest sample after the loop allows only rounding above it.
                EXPECT_NEAR(samples[i].y, 3.0f, 0.05f) << jumps << " jumps, peak " << peaks;
            }
            highest = std::max(highest, samples[i].y);
        }
        EXPECT_EQ(peaks, jumps);
        EXPECT_LE(highest, 3.0f + 1e-5f);
        ExpectExactly(transform->position(), {4, 1, 2});
    }
}

TEST_F(TransformTweensTest, JumpHorizontalAndHopsFollowTheEase) {
    // With a linear ease the single hop peaks exactly half way, at x = 2.
    transform->SetPosition({0, 0, 0});
    Tween::LocalJump(*transform, {4, 0, 0}, 1, 1, 1).SetEase(Ease::Linear);
    host.StepFrames(30);
    EXPECT_NEAR(transform->localPosition().x, 2.0f, 1e-4f);
    EXPECT_NEAR(transform->localPosition().y, 1.0f, 1e-4f);
}

// --- Shake and punch ---

TEST_F(TransformTweensTest, ShakeStaysWithinItsStrengthAndEndsExactlyOnItsStart) {
    const Vector3 start{1, 2, 3};
    transform->SetLocalPosition(start);
    TweenHandle shake = Tween::ShakePosition(*transform, 0.5f, 0.8f, 10, 90);
    float farthest = 0;
    // 30 frames are the whole 0.5 s, so the last sample is already the restored start.
    for (const Vector3& p : SampleLocalPositions(30)) {
        farthest = std::max(farthest, (p - start).Magnitude());
    }
    // The lower bound matters as much as the upper one: a shake that never moved the object would
    // pass all the other checks.
    EXPECT_GT(farthest, 0.2f);
    EXPECT_LE(farthest, 0.8f + 1e-5f);
    EXPECT_FALSE(shake.IsActive());
    ExpectExactly(transform->localPosition(), start);
}

TEST_F(TransformTweensTest, VectorShakeKeepsAZeroAxisStillAndFadesOut) {
    transform->SetLocalPosition({0, 0, 0});
    Tween::ShakePosition(*transform, 1, Vector3{0, 2, 0}, 20);
    const std::vector<Vector3> samples = SampleLocalPositions(60);
    float firstQuarter = 0;
    float lastQuarter = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(samples[i].x, 0.0f);
        EXPECT_EQ(samples[i].z, 0.0f);
        // 60 samples split into quarters of 15: indices 0 to 14 are the first, 45 to 59 the last.
        if (i < 15) {
            firstQuarter = std::max(firstQuarter, std::fabs(samples[i].y));
        } else if (i >= 45) {
            lastQuarter = std::max(lastQuarter, std::fabs(samples[i].y));
        }
    }
    // Shows that there was real movement early on, so the fading check below does not compare two
    // tiny numbers.
    EXPECT_GT(firstQuarter, 0.5f);
    EXPECT_LT(lastQuarter, firstQuarter);
}

/// The directions a rotation shake gives over 30 frames in a fresh context seeded with `seed`.
std::vector<Vector3> ShakeRun(uint64_t seed) {
    HeadlessHostConfig config;
    config.seed = seed;
    // The host is local, so each call draws from a newly seeded random source that no earlier
    // shake has advanced.
    HeadlessHost host(config);
    Transform& t = SceneObject::Create("Shaken")->transform();
    Tween::ShakeRotation(t, 0.5f);
    std::vector<Vector3> samples;
    for (int i = 0; i < 30; ++i) {
        host.Step();
        // Turning a fixed vector makes rotations comparable as directions. A roll about the
        // forward axis alone would not show here.
        samples.push_back(t.localRotation() * Vector3::Forward());
    }
    return samples;
}

// A plain TEST without the fixture, because ShakeRun builds its own host and no second one should
// be alive beside it.
TEST(TransformTweens, ShakeDrawsFromTheContextsSeededRandomSource) {
    const std::vector<Vector3> first = ShakeRun(7);
    EXPECT_EQ(first, ShakeRun(7));
    EXPECT_NE(first, ShakeRun(8));
}

TEST_F(TransformTweensTest, PunchReachesThePunchAndSpringsBackToItsStart) {
    struct Case {
        float elasticity;
        bool reboundsPastStart;
    };
    for (const Case& c : {Case{1.0f, true}, Case{0.0f, false}}) {
        transform->SetLocalPosition({0, 1, 0});
        Tween::PunchPosition(*transform, {0, 2, 0}, 1, 10, c.elasticity);
        // Both starting values lie outside the possible motion, which spans y = -1 to 3, so the
        // first sample replaces them.
        float highest = -10;
        float lowest = 10;
        for (const Vector3& p : SampleLocalPositions(60)) {
            highest = std::max(highest, p.y);
            lowest = std::min(lowest, p.y);
        }
        // Start 1 plus punch 2 gives a top of 3; a frame may just miss it, so 2.9 is enough.
        EXPECT_GT(highest, 2.9f) << c.elasticity;
        EXPECT_LE(highest, 3.0f + 1e-5f) << c.elasticity;
        // Compares the observed rebound with the expected one, so the case fails both when a
        // rebound is missing and when an unwanted one appears.
        EXPECT_EQ(lowest < 1.0f - 0.1f, c.reboundsPastStart) << c.elasticity;
        // With a rebound the swing below the start may be as large as the punch, down to 1 - 2 =
        // -1. Without one, y may not drop below 1 by more than rounding.
        EXPECT_GE(lowest, 1.0f - 1e-5f - (c.reboundsPastStart ? 2.0f : 0.0f)) << c.elasticity;
        ExpectExactly(transform->localPosition(), {0, 1, 0});
    }
}

TEST_F(TransformTweensTest, PunchScaleAndRotationEndOnTheirStart) {
    transform->SetLocalScale({1, 1, 1});
    Tween::PunchScale(*transform, {0.3f, 0.3f, 0.3f}, 0.4f);
    Tween::PunchRotation(*transform, {0, 0, 25}, 0.4f, 10, 1);
    // 12 of the 24 frames that 0.4 s takes: both punches are under way on the same transform.
    host.StepFrames(12);
    EXPECT_NE(transform->localScale(), Vector3::One());
    host.StepFrames(12);
    ExpectExactly(transform->localScale(), {1, 1, 1});
    EXPECT_LT(Quaternion::Angle(transform->localRotation(), Quaternion::Identity()), 1e-3f);
}

// --- Targets ---

TEST_F(TransformTweensTest, TweenOfADestroyedObjectIsKilledWithoutRunning) {
    SceneObject* child = SceneObject::Create("Child", transform);
    int completions = 0;
    TweenHandle own = Tween::Move(*transform, {5, 0, 0}, 1).OnComplete([&] { ++completions; });
    TweenHandle ofChild = Tween::ShakeScale(child->transform(), 1).OnComplete([&] { ++completions; });
    // The third case: the child's tween is owned by a sequence, which must die with it and not go
    // on to its callback.
    SequenceHandle sequence =
        Tween::Sequence().Append(Tween::LocalMoveY(child->transform(), 3, 0.5f)).AppendCallback([&] {
            ++completions;
        });
    host.StepFrames(3);
    Destroy(object); // the child goes with it
    host.Step();
    own.Kill(true); // destroyed already, not yet swept: completing would write to freed memory
    // Longer than the 60 frames of the longest tween, so anything still alive would have completed
    // and raised the counter.
    host.StepFrames(90);
    EXPECT_FALSE(own.IsActive());
    EXPECT_FALSE(ofChild.IsActive());
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_EQ(completions, 0);
}

TEST_F(TransformTweensTest, KillTweensOfKillsOnlyThatTargetsTweens) {
    Transform& other = SceneObject::Create("Other")->transform();
    int completions = 0;
    float linked = 0;
    Tween::Move(*transform, {1, 0, 0}, 1).OnComplete([&] { ++completions; });
    Tween::Scale(*transform, 2, 1);
    // The lambdas never touch the transform; SetTarget alone makes this tween one of the
    // transform's.
    Tween::To([&] { return linked; }, [&](float v) { linked = v; }, 4, 1).SetTarget(transform);
    SequenceHandle sequence = Tween::Sequence().Append(Tween::LocalMoveZ(*transform, 3, 1));
    TweenHandle untouched = Tween::Move(other, {1, 0, 0}, 1);
    host.StepFrames(6);

    EXPECT_TRUE(Tween::IsTweening(*transform));
    // The four are the move, the scale, the linked float tween and the move inside the sequence.
    // The tween on `other` is not counted.
    EXPECT_EQ(Tween::KillTweensOf(transform, true), 4);
    // The first move aims at z = 0 and the sequence's move at z = 3, so this result needs the
    // sequence's end to be applied after the other one.
    ExpectExactly(transform->position(), {1, 0, 3});
    EXPECT_EQ(transform->localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(linked, 4.0f);
    // Only the move has a completion callback.
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_FALSE(Tween::IsTweening(*transform));
    EXPECT_TRUE(untouched.IsPlaying());

    // The usual pattern: kill what runs on a transform, then start afresh.
    Tween::KillTweensOf(transform);
    Tween::LocalMoveX(*transform, -2, 0.1f);
    host.StepFrames(6);
    EXPECT_EQ(transform->localPosition().x, -2.0f);
}

} // namespace
