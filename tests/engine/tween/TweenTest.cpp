/*
 * Checks the timing and lifetime rules of tweens that read and write plain values through a getter
 * and a setter: eases, loops, delay, time scale, pausing, killing, stale handles, linked targets
 * and capacity. Most tests animate the fixture's `value`, count callbacks in `completions` and
 * step the host by whole frames. A tween reads its start when it first plays after its delay, not
 * when it is created, and the next step already advances it, so n frames stand for n / 60 s. Once
 * finished it is removed unless auto-kill is off.
 */
#include "engine/tween/Tween.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace engine;

namespace {

constexpr float FRAME = 1.0f / 60.0f;

/// Frames of the 1/60 s host that cover `seconds` (the first frame after creation steps the tween).
int Frames(double seconds) {
    // The cast cuts off the fraction, so 0.5 is added to round to the nearest frame: a product of
    // 74.9999 still gives 75. This holds for non-negative times only.
    return static_cast<int>(seconds * 60.0 + 0.5);
}

struct TweenTest : ::testing::Test {
    HeadlessHost host;
    float value = 0;
    int completions = 0;

    // Both lambdas go through the fixture, so all tweens made here share one `value`; tests that
    // run two side by side give the second its own variable.
    TweenHandle FloatTo(float end, float seconds) {
        return Tween::To([this] { return value; }, [this](float v) { value = v; }, end, seconds);
    }
    // Fetched from the current engine at each call, so the tests can look at the manager's counts,
    // which handles do not show.
    TweenManager& manager() { return Engine::Current().GetOrAddModule<TweenManager>(); }
};

// --- Values and eases ---

TEST_F(TweenTest, DefaultEaseIsOutQuadAndTheEndIsExact) {
    value = 2;
    TweenHandle tween = FloatTo(6, 1);
    host.StepFrames(30);
    // Out-quad at half time is 1 - 0.5 * 0.5 = 0.75, so the value is 2 + 4 * 0.75 = 5.
    EXPECT_NEAR(value, 2 + 4 * 0.75f, 1e-4f);
    EXPECT_TRUE(tween.IsPlaying());
    host.StepFrames(30);
    EXPECT_EQ(value, 6.0f);
    EXPECT_FALSE(tween.IsActive()); // auto-killed
}

TEST_F(TweenTest, ZeroDurationCompletesOnItsFirstUpdate) {
    FloatTo(3, 0).OnComplete([this] { ++completions; });
    // Even with no duration, creating the tween writes nothing; the end arrives with the step.
    EXPECT_EQ(value, 0.0f);
    host.Step();
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ColourBlendsPerChannelWithoutClamping) {
    Color color{0, 0, 0, 0};
    Tween::To([&] { return color; }, [&](Color c) { color = c; }, Color{1, 0.5f, 0, 1}, 1)
        .SetEase(Ease::OutBack);
    host.StepFrames(48); // x = 0.8: out-back is past 1 there
    const float e = EvaluateEase(Ease::OutBack, 0.8f);
    // Stops the test if the ease is not past 1 here, since clamping could not be noticed then.
    ASSERT_GT(e, 1.0f);
    EXPECT_NEAR(color.r, e, 1e-4f);
    EXPECT_NEAR(color.g, 0.5f * e, 1e-4f);
    EXPECT_EQ(color.b, 0.0f);
    EXPECT_NEAR(color.a, e, 1e-4f);
}

TEST_F(TweenTest, QuaternionTurnsAlongTheShorterArc) {
    Quaternion q = Quaternion::Identity();
    Tween::To([&] { return q; }, [&](Quaternion v) { q = v; }, Quaternion::Euler(0, 90, 0), 1)
        .SetEase(Ease::Linear);
    host.StepFrames(30);
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion::Identity()), 45.0f, 0.05f);
    // Both angles are needed: a 45 degree turn the wrong way would also be 45 from the identity,
    // but 135 from the end.
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion::Euler(0, 90, 0)), 45.0f, 0.05f);
}

TEST_F(TweenTest, FromSetsTheStartAtOnceInsteadOfReadingIt) {
    value = 10;
    FloatTo(4, 1).SetEase(Ease::Linear).From(2);
    EXPECT_EQ(value, 2.0f);
    host.StepFrames(30);
    // Half way from 2 to 4. Had the tween read the old value 10 as its start, this would be 7.
    EXPECT_NEAR(value, 3.0f, 1e-4f);
}

// --- Loops and delay ---

TEST_F(TweenTest, YoyoLoopsPlayOddLoopsBackwardsWithTheSameEase) {
    FloatTo(1, 1).SetLoops(2, LoopType::Yoyo).OnComplete([this] { ++completions; });
    host.StepFrames(75); // 0.25 s into the backward loop: x' = 0.75, out-quad of that
    // Out-quad of 0.75 is 1 - 0.25 * 0.25 = 0.9375. Running a mirrored ease backwards would give
    // 0.5625 instead, so this tells the two apart.
    EXPECT_NEAR(value, EvaluateEase(Ease::OutQuad, 0.75f), 1e-4f);
    host.StepFrames(45);
    EXPECT_EQ(value, 0.0f); // an even number of back-and-forth loops ends on the start
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, RestartLoopsBeginAgainFromTheStartValue) {
    value = 1;
    FloatTo(2, 1).SetEase(Ease::Linear).SetLoops(3).OnComplete([this] { ++completions; });
    // One full loop plus 0.25 s of the second: 1 + 0.25 = 1.25.
    host.StepFrames(Frames(1.25));
    EXPECT_NEAR(value, 1.25f, 1e-4f);
    // 2.75 s in all, so 0.75 s into the third and last loop: 1 + 0.75 = 1.75.
    host.StepFrames(Frames(1.5));
    EXPECT_NEAR(value, 1.75f, 1e-4f);
    EXPECT_EQ(completions, 0);
    host.StepFrames(Frames(0.25));
    EXPECT_EQ(value, 2.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, DelayIsSpentOnceNeverBetweenLoops) {
    value = 5;
    FloatTo(1, 1).SetEase(Ease::Linear).SetDelay(0.5f).SetLoops(2).OnComplete([this] { ++completions; });
    // One frame short of the 30 that the delay lasts.
    host.StepFrames(Frames(0.5) - 1);
    EXPECT_EQ(value, 5.0f); // untouched during the delay
    value = 0;              // the start is read after the delay, so this is where it starts from
    // One frame uses up the delay, then 15 frames cover a quarter of the way from 0 to 1.
    host.StepFrames(1 + Frames(0.25));
    EXPECT_NEAR(value, 0.25f, 1e-4f);
    host.StepFrames(Frames(1.0)); // 0.25 s into the second loop: no second delay
    EXPECT_NEAR(value, 0.25f, 1e-4f);
    // Brings the total to 150 frames, which is 0.5 s of delay plus two loops of 1 s.
    host.StepFrames(Frames(0.75));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
    // Two different negative counts, as any negative number of loops should mean endless and not
    // just -1.
    for (int loops : {-1, -7}) {
        value = 0;
        completions = 0;
        TweenHandle tween =
            FloatTo(1, 0.25f).SetLoops(loops, LoopType::Yoyo).OnComplete([this] { ++completions; });
        // Ten seconds are 40 loops of 0.25 s, so a loop count taken as 1 or 7 would have run out
        // long before.
        host.StepFrames(Frames(10));
        EXPECT_TRUE(tween.IsPlaying()) << loops;
        // The length including loops has no finite value here; -1 stands for that.
        EXPECT_EQ(tween.Duration(true), -1.0f);
        tween.Kill(true); // an endless tween is just removed
        EXPECT_FALSE(tween.IsActive());
        EXPECT_EQ(completions, 0) << loops;
    }
}

// --- Time ---

TEST_F(TweenTest, UnscaledTweensRunAtTimeScaleZeroWhileScaledOnesFreeze) {
    float scaled = 0;
    float unscaled = 0;
    Tween::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1, 1).SetEase(Ease::Linear);
    Tween::To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1, 1)
        .SetEase(Ease::Linear)
        .SetUnscaled();
    host.StepFrames(15);
    // The scaled tween gains 0.25 before the freeze, nothing during it and 0.5 in the 15 frames at
    // double speed, 0.75 in all. The unscaled one sees 15 + 30 + 15 = 60 plain frames and
    // finishes.
    Time::SetTimeScale(0);
    host.StepFrames(30);
    EXPECT_NEAR(scaled, 0.25f, 1e-4f);
    EXPECT_NEAR(unscaled, 0.75f, 1e-4f);
    Time::SetTimeScale(2);
    host.StepFrames(15);
    EXPECT_NEAR(scaled, 0.75f, 1e-4f);
    EXPECT_EQ(unscaled, 1.0f);
}

// --- Play state ---

TEST_F(TweenTest, PausedAtCreationReadsItsStartWhenFirstPlayed) {
    TweenHandle tween =
        FloatTo(10, 1).SetEase(Ease::Linear).SetAutoKill(false).Pause().OnComplete([this] { ++completions; });
    host.StepFrames(10);
    EXPECT_EQ(value, 0.0f);
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_TRUE(tween.IsActive());

    // Changed while the tween is paused and has not yet read its start, so it must begin from 4.
    value = 4;
    tween.Play();
    host.Step();
    // One linear frame of the way from 4 to 10: 4 + 6 / 60 = 4.1.
    EXPECT_NEAR(value, 4 + 6 * FRAME, 1e-4f);

    host.StepFrames(60);
    EXPECT_EQ(value, 10.0f);
    EXPECT_TRUE(tween.IsActive()); // kept: auto-kill is off
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_EQ(completions, 1);

    tween.Restart(); // replays from the start it read, not from the current value
    // Restart writes the start at once, before any step.
    EXPECT_EQ(value, 4.0f);
    host.StepFrames(60);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, KillWithCompleteAppliesTheEndAndCallsOnCompleteOnce) {
    struct Case {
        const char* name;
        int framesBefore;
        float delay;
    };
    // The three cases differ in what the tween knows when killed: midway it has read its start, in
    // its delay or before any step it has not. The end must be applied all the same.
    for (const Case& c :
         {Case{"midway", 20, 0.0f}, Case{"in its delay", 5, 1.0f}, Case{"before any step", 0, 0.0f}}) {
        value = 1;
        completions = 0;
        TweenHandle tween = FloatTo(9, 1).SetDelay(c.delay).OnComplete([this] { ++completions; });
        host.StepFrames(c.framesBefore);
        tween.Kill(true);
        EXPECT_EQ(value, 9.0f) << c.name;
        EXPECT_EQ(completions, 1) << c.name;
        EXPECT_FALSE(tween.IsActive()) << c.name;
        // A second kill and some more frames must not call the callback again.
        tween.Kill(true);
        host.StepFrames(5);
        EXPECT_EQ(completions, 1) << c.name;
    }
}

TEST_F(TweenTest, KillWithoutCompleteLeavesTheValueAndCallsNothing) {
    TweenHandle tween = FloatTo(1, 1).SetEase(Ease::Linear).OnComplete([this] { ++completions; });
    host.StepFrames(30);
    const float reached = value;
    tween.Kill();
    host.StepFrames(60);
    EXPECT_EQ(value, reached);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, TweensCreatedDuringTheTweenUpdateWaitForTheNextOne) {
    float second = 0;
    int secondWrites = 0;
    // A tween of no length serves as a trigger: its callback runs inside the tween update, which
    // is when the second tween has to be created.
    FloatTo(1, 0).OnComplete([&] {
        Tween::To([&] { return second; },
                  [&](float v) {
                      second = v;
                      ++secondWrites;
                  },
                  1, 1)
            .SetEase(Ease::Linear);
    });
    host.Step();
    EXPECT_EQ(value, 1.0f);
    // A setter call in the same update would have made this 1.
    EXPECT_EQ(secondWrites, 0);
    host.Step();
    EXPECT_EQ(secondWrites, 1);
    // Its first update advances it by one frame only; the frame in which it was created is not
    // made up for.
    EXPECT_NEAR(second, FRAME, 1e-5f);
}

// --- Handles ---

TEST_F(TweenTest, AHandleToARemovedTweenControlsNothing) {
    TweenHandle old = FloatTo(1, 0.1f);
    host.StepFrames(10); // completed and removed
    ASSERT_FALSE(old.IsActive());

    float other = 0;
    TweenHandle fresh = Tween::To([&] { return other; }, [&](float v) { other = v; }, 1, 1);
    // An index alone cannot tell the two tweens apart, so a handle must also know which use of the
    // slot it belongs to.
    EXPECT_EQ(fresh.id().index, old.id().index); // the slot is reused...
    // Any one of these calls, if it reached the new tween, would keep `other` from ending at 1.
    old.Pause().SetLoops(-1).Kill();             // ...but the old handle reaches nothing
    EXPECT_TRUE(fresh.IsPlaying());
    host.StepFrames(60);
    EXPECT_EQ(other, 1.0f);

    TweenHandle none;
    // A handle that never had a tween accepts the same chained calls and does nothing.
    none.SetEase(Ease::InBack).Play().Kill(true);
    EXPECT_FALSE(none.IsActive());
    EXPECT_EQ(none.Duration(), 0.0f);
}

TEST_F(TweenTest, GetterSetterTweenLinkedToAnObjectDiesWithIt) {
    SceneObject* owner = SceneObject::Create("Owner");
    int writes = 0;
    TweenHandle tween =
        Tween::To([] { return 0.0f; }, [&](float) { ++writes; }, 1, 1).SetTarget(owner).OnComplete([this] {
            ++completions;
        });
    host.StepFrames(5);
    EXPECT_EQ(writes, 5);
    Destroy(owner);
    host.Step(); // the destruction happens at the end of this frame
    // Taken after the step, because the tween may still write in the frame at whose end its owner
    // goes.
    const int before = writes;
    host.StepFrames(60);
    EXPECT_EQ(writes, before);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, ATweenWaitingOutItsDelayDiesWithItsTargetAtTheNextUpdate) {
    SceneObject* owner = SceneObject::Create("Owner");
    int reads = 0;
    int writes = 0;
    TweenHandle tween = Tween::To(
                            [&] {
                                ++reads;
                                return 0.0f;
                            },
                            [&](float) { ++writes; }, 1, 0.5f)
                            .SetDelay(1)
                            .SetTarget(owner)
                            .OnComplete([this] { ++completions; });
    host.StepFrames(5);
    // Five frames into a delay of 60, so neither the getter nor the setter has been called yet.
    EXPECT_TRUE(tween.IsActive());
    EXPECT_EQ(manager().TweenCount(), 1);
    Destroy(owner);
    host.Step(); // the destruction happens at the end of this frame, after its tween update
    // The handle reports the target's end straight away, while the manager still counts the tween
    // until its next update removes it.
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(manager().TweenCount(), 1);
    host.Step(); // the next tween update finds the target gone, still inside the delay, and drops it
    EXPECT_EQ(manager().TweenCount(), 0);
    // Delay and duration together are 90 frames, so a tween that survived would have read, written
    // and completed by now.
    host.StepFrames(120);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, ThrowingCallbackCostsOnlyItsOwnTween) {
    LogCapture log(LogLevel::Error);
    float other = 0;
    // Created first and finished in the same step as the next one, so an exception that got out of
    // its callback would keep the other from being updated.
    FloatTo(1, 0).OnComplete([] { throw std::runtime_error("boom"); });
    Tween::To([&] { return other; }, [&](float v) { other = v; }, 1, 0);
    host.Step();
    EXPECT_EQ(other, 1.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
}

// --- Capacity ---

TEST_F(TweenTest, ExceedingTheCapacityGrowsItWithOneWarningPerKind) {
    LogCapture log(LogLevel::Warning);
    Tween::SetCapacity(2, 1);
    std::vector<float> values(5, 0.0f);
    for (float& v : values) {
        // Each tween holds a reference to an element, so the vector must not be resized while they
        // run.
        Tween::To([&v] { return v; }, [&v](float x) { v = x; }, 1, 0.5f);
    }
    for (int i = 0; i < 3; ++i) {
        // An interval holds no tween, so these sequences leave the tween count at 5.
        Tween::Sequence().AppendInterval(0.5f);
    }
    EXPECT_EQ(manager().TweenCount(), 5);
    EXPECT_EQ(manager().SequenceCount(), 3);
    EXPECT_GE(manager().tweenCapacity(), 5);
    // Five tweens against room for 2 and three sequences against room for 1: one warning for each
    // kind, however often its storage has to grow.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "capacity"));
    // 0.5 s is 30 frames; the extra one leaves room for rounding.
    host.StepFrames(31);
    for (float v : values) {
        EXPECT_EQ(v, 1.0f);
    }
    EXPECT_EQ(manager().TweenCount(), 0);
    EXPECT_EQ(manager().SequenceCount(), 0);
}

} // namespace
