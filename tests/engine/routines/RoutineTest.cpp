/*
 * Hands coroutine bodies to a component, steps a headless host by whole frames and checks on which
 * frame each wait resumes. Starting a routine runs its body up to the first wait; the rest runs
 * inside host steps, so checks placed around a step pin down a resumption. Other tests end
 * routines early, by handle, by deactivation, by destruction or by an exception, and ask the
 * engine whether they still run. The last one counts shared ownership to see that captures are
 * released.
 */
#include "engine/backend/HeadlessHost.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

/// Runs whatever routine a test hands it and counts frames at resumption.
class Runner : public Component {
public:
    // The returned handle tests false if the routine could not start, as on an inactive object.
    RoutineHandle Run(Routine routine) { return StartRoutine(std::move(routine)); }
};

struct RoutineTest : ::testing::Test {
    HeadlessHost host; // 1/60 s frames
    Runner* runner = nullptr;

    void SetUp() override {
        runner = SceneObject::Create("Runner")->AddComponent<Runner>();
        // Gets the runner's first frame over with before a test begins to count.
        host.Step();
    }
};

// The wait factory is taken by value, so the coroutine frame keeps its own copy and can ask it for
// a new awaiter on each round. The frames vector is only referenced and must outlive the routine.
Routine RecordFrames(std::vector<int>& frames, std::function<detail::WaitAwaiter()> wait, int times) {
    for (int i = 0; i < times; ++i) {
        co_await wait();
        frames.push_back(Time::frameCount());
    }
}

TEST_F(RoutineTest, BodyRunsAtOnceUpToItsFirstWait) {
    int stage = 0;
    // A coroutine lambda's captures live in the lambda object, not in the coroutine frame. The
    // lambda therefore needs a name that outlives the routine; a temporary would leave the resumed
    // body with dangling captures.
    auto body = [&]() -> Routine {
        stage = 1;
        co_await WaitFrames(1);
        stage = 2;
    };
    runner->Run(body());
    EXPECT_EQ(stage, 1);
    host.Step();
    EXPECT_EQ(stage, 2);
}

TEST_F(RoutineTest, WaitsResumeOnTheExpectedFrames) {
    struct Case {
        const char* name;
        std::function<detail::WaitAwaiter()> wait;
        std::vector<int> expected; // frames relative to the start frame
    };
    // Each wait is taken three times in a row and counts from the frame where the previous one
    // resumed, hence 7, 14, 21 for 0.1 s. Even a wait of zero seconds costs one frame.
    const std::vector<Case> cases = {
        {"one frame", [] { return WaitFrames(1); }, {1, 2, 3}},
        {"three frames", [] { return WaitFrames(3); }, {3, 6, 9}},
        // The deadline is the next frame's time plus the wait: 0.1 s = 6 frames after that one.
        {"scaled 0.1 s", [] { return WaitSeconds(0.1); }, {7, 14, 21}},
        {"real 0.1 s", [] { return WaitRealtime(0.1); }, {7, 14, 21}},
        {"zero seconds", [] { return WaitSeconds(0); }, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<int> frames;
        const int startFrame = Time::frameCount();
        runner->Run(RecordFrames(frames, c.wait, 3));
        // The slowest case ends on frame 21, so the routine is over before its frames vector goes
        // out of scope.
        host.StepFrames(25);
        for (int& f : frames) {
            f -= startFrame;
        }
        EXPECT_EQ(frames, c.expected) << c.name;
    }
}

TEST_F(RoutineTest, ARoutineThatChangesItsKindOfWaitIsResumedInTheRightPass) {
    std::vector<int> frames;
    bool ready = true;
    auto child = []() -> Routine { co_await WaitFrames(3); };
    auto body = [&]() -> Routine {
        const int start = Time::frameCount();
        co_await WaitFrames(2);
        frames.push_back(Time::frameCount() - start);
        co_await WaitSeconds(0.1); // deadline from the next frame's time: 6 frames after it
        frames.push_back(Time::frameCount() - start);
        co_await WaitUntil([r = &ready] { return *r; }); // checked from the next frame on
        frames.push_back(Time::frameCount() - start);
        co_await child(); // started in the condition pass; ends in a frame pass, then this resumes
        frames.push_back(Time::frameCount() - start);
        co_await WaitFrames(1);
        frames.push_back(Time::frameCount() - start);
    };
    runner->Run(body());
    host.StepFrames(30);
    // Traced from the start: 2 frames; then 1 + 6 for the 0.1 s deadline, giving 9; the condition
    // is already true and passes on 10; the child's 3 frames give 13, with the parent resuming on
    // that same frame; one more gives 14.
    EXPECT_EQ(frames, (std::vector<int>{2, 9, 10, 13, 14}));
}

TEST_F(RoutineTest, TimeScaleZeroStallsScaledWaitsButNotRealOnes) {
    bool scaledDone = false;
    bool realDone = false;
    auto scaled = [&]() -> Routine {
        co_await WaitSeconds(0.5);
        scaledDone = true;
    };
    auto real = [&]() -> Routine {
        co_await WaitRealtime(0.5);
        realDone = true;
    };
    Time::SetTimeScale(0);
    runner->Run(scaled());
    runner->Run(real());
    // 120 frames are two real seconds, far more than the half second asked for, while scaled time
    // has not moved.
    host.StepFrames(120);
    EXPECT_FALSE(scaledDone);
    EXPECT_TRUE(realDone);
    Time::SetTimeScale(1);
    // With time running again, the scaled wait needs about 31 frames: one, plus 30 for the half
    // second.
    host.StepFrames(40);
    EXPECT_TRUE(scaledDone);
}

TEST_F(RoutineTest, WaitUntilChecksFromTheNextFrameAndWaitWhileIsItsMirror) {
    bool flag = true;
    int untilFrame = 0;
    int whileFrame = 0;
    auto until = [&]() -> Routine {
        co_await WaitUntil([&] { return flag; });
        untilFrame = Time::frameCount();
    };
    auto whileRoutine = [&]() -> Routine {
        co_await WaitWhile([&] { return flag; });
        whileFrame = Time::frameCount();
    };
    const int start = Time::frameCount();
    runner->Run(until()); // already true, yet it waits for the next frame's check
    runner->Run(whileRoutine());
    EXPECT_EQ(untilFrame, 0);
    host.Step();
    EXPECT_EQ(untilFrame, start + 1);
    host.StepFrames(3);
    EXPECT_EQ(whileFrame, 0);
    flag = false;
    host.Step();
    // One step, three steps and one more after the flag fell: the condition is seen on the very
    // next frame.
    EXPECT_EQ(whileFrame, start + 5);
}

TEST_F(RoutineTest, AwaitingARoutineResumesWhenItEnds) {
    std::vector<std::string> trace;
    auto child = [&]() -> Routine {
        trace.push_back("child begins");
        co_await WaitFrames(2);
        trace.push_back("child ends");
    };
    auto parent = [&]() -> Routine {
        trace.push_back("parent begins");
        // The child starts inside this await, which is why both "begins" lines are there before
        // any step.
        co_await child();
        trace.push_back("parent resumes");
    };
    runner->Run(parent());
    EXPECT_EQ(trace, (std::vector<std::string>{"parent begins", "child begins"}));
    host.StepFrames(3);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"parent begins", "child begins", "child ends", "parent resumes"}));
}

TEST_F(RoutineTest, StopOnDestroyAndOnDeactivationButNotOnDisable) {
    int ticks = 0;
    auto ticker = [&]() -> Routine {
        // Never ends by itself, so a count that stands still proves the routine was stopped from
        // outside.
        for (;;) {
            co_await WaitFrames(1);
            ++ticks;
        }
    };
    RoutineHandle handle = runner->Run(ticker());
    host.StepFrames(2);
    EXPECT_EQ(ticks, 2);

    runner->SetEnabled(false); // disabling the component alone keeps its routines
    host.Step();
    EXPECT_EQ(ticks, 3);

    runner->sceneObject().SetActive(false);
    // Already gone without a step: deactivation ends routines on the spot.
    EXPECT_FALSE(host.engine().routines().IsRunning(handle));
    host.StepFrames(2);
    EXPECT_EQ(ticks, 3);
    runner->sceneObject().SetActive(true); // reactivation does not restart it
    host.StepFrames(2);
    EXPECT_EQ(ticks, 3);

    // The old routine cannot be resumed, so a new call makes a fresh one and the handle is
    // replaced.
    handle = runner->Run(ticker());
    host.Step();
    EXPECT_EQ(ticks, 4);
    Destroy(&runner->sceneObject());
    host.Step(); // the destruction waits for the end of the frame, so this frame still ticks
    EXPECT_EQ(ticks, 5);
    host.StepFrames(3);
    EXPECT_EQ(ticks, 5);
    // Asked of the engine, because the runner itself no longer exists.
    EXPECT_FALSE(host.engine().routines().IsRunning(handle));
}

TEST_F(RoutineTest, StartOnInactiveObjectFailsAndStopByHandle) {
    int ticks = 0;
    auto ticker = [&]() -> Routine {
        for (;;) {
            co_await WaitFrames(1);
            ++ticks;
        }
    };
    runner->sceneObject().SetActive(false);
    // The body never gets to tick, and the routine is not kept for a later activation: the final
    // count of 1 comes from the second start alone.
    EXPECT_FALSE(runner->Run(ticker()));
    runner->sceneObject().SetActive(true);
    RoutineHandle handle = runner->Run(ticker());
    host.Step();
    runner->StopRoutine(handle);
    runner->StopRoutine(handle); // a second stop is harmless
    host.StepFrames(2);
    EXPECT_EQ(ticks, 1);
}

TEST_F(RoutineTest, RoutineThatStopsItselfOrThrowsEndsCleanly) {
    int after = 0;
    // Assigned only when Run returns, so the body must not read it before its first wait.
    RoutineHandle self;
    auto stopper = [&]() -> Routine {
        co_await WaitFrames(1);
        // The body is running here, so the stop takes hold at the next co_await, from which it is
        // never resumed.
        runner->StopRoutine(self);
        co_await WaitFrames(1);
        ++after;
    };
    auto thrower = [&]() -> Routine {
        co_await WaitFrames(1);
        throw std::runtime_error("routine failure");
    };
    self = runner->Run(stopper());
    RoutineHandle failing = runner->Run(thrower());
    // The exception ends its own routine and does not escape from the host's step.
    host.StepFrames(3);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(host.engine().routines().IsRunning(failing));
    EXPECT_EQ(host.engine().routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, StartRoutineInsideStartRunsBeforeTheFirstUpdate) {
    struct Starter : Component {
        std::vector<std::string> trace;
        void Start() override { StartRoutine(Body()); }
        void Update() override { trace.push_back("Update"); }
        Routine Body() {
            trace.push_back("Start body");
            co_await WaitFrames(2);
            trace.push_back("after two frames");
        }
    };
    auto* starter = SceneObject::Create("Starter")->AddComponent<Starter>();
    // Start runs the body up to its wait before the first Update. Two frames later the routine
    // resumes after that frame's Update, so three updates stand before the last line.
    host.StepFrames(3);
    EXPECT_EQ(starter->trace,
              (std::vector<std::string>{"Start body", "Update", "Update", "Update", "after two frames"}));
}

} // namespace

// What a wait's condition captures is released exactly once, however the routine ends: resumed, or
// stopped while it waits (a stopped routine's frame is destroyed at its suspension point). Conditions that
// own something are named before the co_await: written in place, GCC 12 would destroy them twice (and
// WaitUntil refuses them at compile time).
TEST_F(RoutineTest, AConditionsCapturesAreReleasedOnceWhetherTheWaitEndsOrIsStopped) {
    for (const bool stopWhileWaiting : {false, true}) {
        SCOPED_TRACE(stopWhileWaiting ? "stopped while waiting" : "resumed");
        // The use count is the probe: every living copy of a condition's capture adds one to it.
        auto held = std::make_shared<int>(0);
        // Captures nothing and takes the pointer as a parameter, so the coroutine frame owns its
        // copy and destroys it with itself.
        auto waiter = [](std::shared_ptr<int> value) -> Routine {
            const auto started = [value] { return *value > 0; };
            co_await WaitUntil(started);
            const std::function<bool()> further = [value] { return *value > 1; };
            // Captures only a reference to a condition that lives in the coroutine frame, so this
            // lambda owns nothing and may be written in place.
            co_await WaitWhile([&further] { return !further(); });
        };
        RoutineHandle handle = runner->Run(waiter(held));
        host.Step();
        // At least the test's pointer and the routine's own copy; the exact number depends on how
        // many copies the wait holds.
        EXPECT_GE(held.use_count(), 2);
        if (stopWhileWaiting) {
            runner->StopRoutine(handle);
        } else {
            *held = 2;
            // The value 2 satisfies both conditions, so the two waits pass on successive frames
            // and three steps are enough.
            host.StepFrames(3);
        }
        EXPECT_FALSE(host.engine().routines().IsRunning(handle));
        host.Step();
        // Back to the test's own pointer: a copy that was never released would keep the count
        // above 1.
        EXPECT_EQ(held.use_count(), 1);
    }
}
