/*
 * Tests sequences of tweens by running them on a headless host whose frames last 1/60 s, so that
 * positions on the timeline can be worked out from the number of frames. Value supplies plain
 * floats to tween, and Record notes the name and time of each callback for CalledAt, CallCount and
 * ExpectFiredAt. A sequence is built first and played by stepping the host; once a step has
 * started it, nothing more can be added. The tests cover placement, long frames, loops, nesting
 * and killing.
 */
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr double FRAME = 1.0 / 60.0;

/// A float the tests tween, with a linear tween to `end` over `seconds` ready to be added to a sequence.
struct Value {
    float v = 0;
    // The tween's getter and setter hold `this`, so a Value must stay where it is while the tween
    // can still run.
    TweenHandle To(float end, float seconds) {
        return Tween::To([this] { return v; }, [this](float x) { v = x; }, end, seconds)
            .SetEase(Ease::Linear);
    }
};

struct SequenceTest : ::testing::Test {
    HeadlessHost host; // 1/60 s frames; the sequence's clock after frame k reads k / 60 = Time::time()
    std::vector<std::pair<std::string, double>> calls;

    std::function<void()> Record(std::string name) {
        // The name is captured by value because the callback runs long after Record has returned;
        // the time is the clock of the frame that fires it.
        return [this, name] { calls.emplace_back(name, Time::timeAsDouble()); };
    }
    /// The time `name` was first called, or -1.
    double CalledAt(const std::string& name) const {
        for (const auto& [who, when] : calls) {
            if (who == name) {
                return when;
            }
        }
        // -1 lies before any place on a timeline, so ExpectFiredAt fails for a callback that never
        // ran.
        return -1;
    }
    int CallCount(const std::string& name) const {
        int n = 0;
        for (const auto& call : calls) {
            n += call.first == name ? 1 : 0;
        }
        return n;
    }
};

/// A callback placed at `at` fires in the first frame whose time reaches it.
void ExpectFiredAt(double firedAt, double at, const char* what) {
    // A place at 0.75 s allows frames from 0.75 to just under 0.7667 s, with a little slack for
    // rounding at the lower end.
    EXPECT_GE(firedAt, at - 1e-6) << what;
    EXPECT_LT(firedAt, at + FRAME) << what;
}

// --- Building ---

TEST_F(SequenceTest, PlacementsFollowTheTimeline) {
    struct Case {
        const char* name;
        std::function<void(SequenceHandle, Value&)> build;
        float duration;
    };
    // "insert" runs from 1 to 1.25 and the append follows the latest end, giving 1.75. In the
    // delayed join, the first tween waits until 0.5 within its place at 0; the joined one starts
    // there as well and ends at 1.0.
    const std::vector<Case> cases = {
        {"append, append", [](SequenceHandle s, Value& v) { s.Append(v.To(1, 0.5f)).Append(v.To(2, 0.25f)); },
         0.75f},
        {"append, join", [](SequenceHandle s, Value& v) { s.Append(v.To(1, 0.5f)).Join(v.To(2, 0.25f)); },
         0.5f},
        {"a delay is folded into the place",
         [](SequenceHandle s, Value& v) { s.Append(v.To(1, 0.5f).SetDelay(0.25f)); }, 0.75f},
        {"loops count",
         [](SequenceHandle s, Value& v) { s.Append(v.To(1, 0.25f).SetLoops(3, LoopType::Yoyo)); }, 0.75f},
        {"insert", [](SequenceHandle s, Value& v) { s.Insert(1, v.To(1, 0.25f)).Append(v.To(2, 0.5f)); },
         1.75f},
        {"join after an interval starts with it",
         [](SequenceHandle s, Value& v) { s.Append(v.To(1, 0.25f)).AppendInterval(0.5f).Join(v.To(2, 1)); },
         1.25f},
        {"join after a delayed append starts after its delay",
         [](SequenceHandle s, Value& v) { s.Append(v.To(1, 0.25f).SetDelay(0.5f)).Join(v.To(2, 0.5f)); },
         1.0f},
        {"prepend", [](SequenceHandle s, Value& v) { s.Append(v.To(1, 0.5f)).Prepend(v.To(2, 0.25f)); },
         0.75f},
        {"prepend interval", [](SequenceHandle s, Value&) { s.AppendInterval(0.5f).PrependInterval(0.25f); },
         0.75f},
        {"callbacks add no length",
         [](SequenceHandle s, Value&) { s.AppendCallback([] {}).InsertCallback(0.5f, [] {}); }, 0.5f},
    };
    for (const Case& c : cases) {
        Value v;
        SequenceHandle sequence = Tween::Sequence();
        c.build(sequence, v);
        EXPECT_FLOAT_EQ(sequence.Duration(), c.duration) << c.name;
        // The tweens point at `v`, which dies with this pass of the loop.
        sequence.Kill();
    }
}

TEST_F(SequenceTest, JoinIntervalAndCallbacksPlayOnTheirPlaces) {
    Value a;
    Value b;
    Value c;
    Tween::Sequence()
        .Append(a.To(1, 0.5f))
        .Join(b.To(1, 0.25f))
        .AppendInterval(0.25f)
        .AppendCallback(Record("after interval"))
        .Append(c.To(1, 0.5f))
        .InsertCallback(0.1f, Record("early"))
        .OnComplete(Record("complete"));

    host.StepFrames(15); // 0.25 s
    EXPECT_NEAR(a.v, 0.5f, 1e-4f);
    EXPECT_EQ(b.v, 1.0f);
    host.StepFrames(25); // 0.667 s: c's start has not been reached, so it reads its start later
    EXPECT_EQ(a.v, 1.0f);
    EXPECT_EQ(c.v, 0.0f);
    // c's tween begins at 0.75 s, so it picks up this 7 and at 1.0 s, half of its 0.5 s, stands at
    // 7 + (1 - 7) / 2 = 4.
    c.v = 7;
    host.StepFrames(20); // 1.0 s: c is half way from 7 to 1
    EXPECT_NEAR(c.v, 4.0f, 1e-3f);
    host.StepFrames(20);
    EXPECT_EQ(c.v, 1.0f);

    ExpectFiredAt(CalledAt("early"), 0.1, "early");
    ExpectFiredAt(CalledAt("after interval"), 0.75, "after interval");
    ExpectFiredAt(CalledAt("complete"), 1.25, "complete");
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(SequenceTest, ALongFrameShowsEveryTweenItPassesInOrder) {
    Transform& t = SceneObject::Create("Held")->transform();
    float xAtCallback = 0;
    SequenceHandle sequence = Tween::Sequence()
                                  .Append(Tween::LocalMoveX(t, 5, 0.005f))
                                  .AppendCallback([&] { xAtCallback = t.localPosition().x; })
                                  .Append(Tween::LocalMoveX(t, 2, 0.005f))
                                  .Append(Tween::Scale(t, 3, 0.005f));
    host.Step(); // one 1/60 s frame covers the whole 0.015 s timeline
    // The callback must see the first move finished and the second not yet begun, although all of
    // them fall in the same frame.
    EXPECT_EQ(xAtCallback, 5.0f);
    EXPECT_EQ(t.localPosition().x, 2.0f); // the second move started from the first one's end
    EXPECT_EQ(t.localScale(), (Vector3{3, 3, 3}));
    EXPECT_FALSE(sequence.IsActive());
}

// --- Loops ---

TEST_F(SequenceTest, YoyoPlaysTheTimelineBackwardsAndCallbacksFireOnEachPass) {
    Value a;
    Value b;
    Tween::Sequence()
        .Append(a.To(1, 0.5f))
        .AppendCallback(Record("middle"))
        .Append(b.To(1, 0.5f))
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete(Record("complete"));
    host.StepFrames(75); // 1.25 s: 0.25 s back from the end
    EXPECT_EQ(a.v, 1.0f);
    // The position on the way back is 2 - 1.25 = 0.75 s, half way through b's tween.
    EXPECT_NEAR(b.v, 0.5f, 1e-4f);
    host.StepFrames(30); // 1.75 s: back in the first tween
    EXPECT_EQ(b.v, 0.0f);
    EXPECT_NEAR(a.v, 0.5f, 1e-4f);
    host.StepFrames(15);
    EXPECT_EQ(a.v, 0.0f);
    EXPECT_EQ(CallCount("middle"), 2);
    // The callback at 0.5 s is passed forwards at 0.5 s and again at 2 - 0.5 = 1.5 s.
    ExpectFiredAt(calls.at(1).second, 1.5, "middle on the way back");
    EXPECT_EQ(CallCount("complete"), 1);
}

TEST_F(SequenceTest, RestartLoopsRewindTheTimelineToItsFirstStart) {
    Transform& t = SceneObject::Create("Looped")->transform();
    Tween::Sequence()
        .InsertCallback(0, Record("start"))
        .Append(Tween::LocalMoveX(t, 1, 0.5f).SetEase(Ease::Linear))
        .Append(Tween::Scale(t, 3, 0.5f).SetEase(Ease::Linear))
        .SetLoops(2);
    host.StepFrames(45);
    EXPECT_NEAR(t.localScale().x, 2.0f, 1e-4f);
    host.StepFrames(30); // 1.25 s: in the first tween again; the second is back at its start
    EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-4f);
    // The rewind must undo the scale of the first pass, which had ended at 3, before its turn
    // comes again.
    EXPECT_EQ(t.localScale(), Vector3::One());
    host.StepFrames(45);
    EXPECT_EQ(t.localPosition().x, 1.0f);
    EXPECT_EQ(t.localScale(), (Vector3{3, 3, 3}));
    EXPECT_EQ(CallCount("start"), 2);
}

TEST_F(SequenceTest, EndlessTweenInsideASequencePlaysOnce) {
    LogCapture log(LogLevel::Warning);
    Value a;
    SequenceHandle sequence = Tween::Sequence().Append(a.To(1, 0.5f).SetLoops(-1));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "endless"));
    // The endless loop counts as a single pass; otherwise the sequence would have no end.
    EXPECT_FLOAT_EQ(sequence.Duration(), 0.5f);
    host.StepFrames(30);
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_EQ(a.v, 1.0f);
}

// --- Nesting and killing ---

TEST_F(SequenceTest, NestedSequencePlaysInItsPlace) {
    Value a;
    Value b;
    SequenceHandle inner = Tween::Sequence().AppendCallback(Record("inner start")).Append(b.To(1, 0.25f));
    Tween::Sequence().Append(a.To(1, 0.5f)).Append(inner).AppendCallback(Record("outer end"));
    EXPECT_FLOAT_EQ(inner.Duration(), 0.25f);
    host.StepFrames(36); // 0.6 s
    EXPECT_EQ(a.v, 1.0f);
    // b is 0.6 - 0.5 = 0.1 s into its 0.25 s tween, hence 0.4.
    EXPECT_NEAR(b.v, 0.4f, 1e-3f);
    host.StepFrames(10);
    ExpectFiredAt(CalledAt("inner start"), 0.5, "inner start");
    ExpectFiredAt(CalledAt("outer end"), 0.75, "outer end");
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(SequenceTest, KillWithCompletePlaysOutTheRestAtOnce) {
    Value a;
    Value b;
    SequenceHandle sequence = Tween::Sequence()
                                  .Append(a.To(1, 0.5f))
                                  .AppendCallback(Record("between"))
                                  .Append(b.To(2, 0.5f))
                                  .OnComplete(Record("complete"));
    host.StepFrames(10);
    // Called at about 0.167 s, inside the first tween: `true` brings both tweens to their ends and
    // fires the callbacks, which the plain Kill() in the next test does not.
    sequence.Kill(true);
    EXPECT_EQ(a.v, 1.0f);
    EXPECT_EQ(b.v, 2.0f);
    EXPECT_EQ(CallCount("between"), 1);
    EXPECT_EQ(CallCount("complete"), 1);
    // Another second shows that the finished sequence does not fire its callbacks again.
    host.StepFrames(60);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(SequenceTest, CallbackThatKillsItsSequenceStopsTheRest) {
    Value a;
    // Declared on its own line because the first callback refers to it, and assigned before a step
    // runs that callback.
    SequenceHandle sequence;
    sequence = Tween::Sequence()
                   .AppendCallback([&] { sequence.Kill(); })
                   .AppendCallback(Record("after kill"))
                   .Append(a.To(1, 0.5f));
    host.StepFrames(40);
    EXPECT_EQ(CallCount("after kill"), 0);
    EXPECT_EQ(a.v, 0.0f);
    EXPECT_FALSE(sequence.IsActive());
}

TEST_F(SequenceTest, AStartedSequenceOrTweenCannotBeAddedTo) {
    LogCapture log(LogLevel::Warning);
    Value a;
    Value b;
    SequenceHandle sequence = Tween::Sequence().Append(a.To(1, 1));
    TweenHandle started = b.To(1, 1);
    // One step starts both the sequence and the loose tween, so the two additions below come too
    // late and each logs a warning.
    host.Step();
    sequence.Append(b.To(5, 1));
    Tween::Sequence().Append(started);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_FLOAT_EQ(sequence.Duration(), 1.0f);
    EXPECT_TRUE(started.IsPlaying()); // still plays on its own
}

TEST_F(SequenceTest, DelayedCallFiresOnceAfterItsSeconds) {
    Tween::DelayedCall(0.5f, Record("call"));
    // Steps a full second, twice the delay, so a repeated call would show in the count.
    host.StepFrames(60);
    EXPECT_EQ(CallCount("call"), 1);
    ExpectFiredAt(CalledAt("call"), 0.5, "delayed call");
}

} // namespace
