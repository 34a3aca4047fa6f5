/*
 * Drives an Animator through a small locomotion state machine and checks parameter storage,
 * transitions, triggers and state time. The tests write parameters, let the headless host run
 * frames or seconds, and then read the current state. Writes show in the parameters at once, but a
 * transition waits for the next step. Without a controller the same component just stores
 * parameters.
 */
#include "engine/render/Animator.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct AnimatorTest : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so every test starts with its own host.
    HeadlessHost host;

    Animator* Make(AnimatorControllerDef controller = {}) {
        return SceneObject::Create("Runner")->AddComponent<Animator>(std::move(controller));
    }

    /// Idle <-> Run on the "speed" float, Jump from any state on the "jump" trigger, back to Idle at its end.
    static AnimatorControllerDef Locomotion() {
        AnimatorControllerDef def;
        // Defaults are floats whatever the parameter's type; 1.0 makes "grounded" start as true.
        def.parameters = {{"speed", AnimatorParameterType::Float, 0.0f},
                          {"grounded", AnimatorParameterType::Bool, 1.0f},
                          {"jump", AnimatorParameterType::Trigger, 0.0f}};
        // The second value is the length in seconds and the third tells whether the state loops:
        // Jump runs 0.4 s once.
        def.states = {{"Idle", 1.0f, true, 1.0f}, {"Run", 0.5f, true, 1.0f}, {"Jump", 0.4f, false, 1.0f}};
        // An empty source name stands for any state, and all conditions of a row must hold. The
        // last row has no condition and leaves Jump at normalized time 1.
        def.transitions = {
            {"Idle", "Run", {{"speed", AnimatorConditionMode::Greater, 0.1f}}},
            {"Run", "Idle", {{"speed", AnimatorConditionMode::Less, 0.1f}}},
            {"", "Jump", {{"jump", AnimatorConditionMode::If}, {"grounded", AnimatorConditionMode::If}}},
            {"Jump", "Idle", {}, true, 1.0f},
        };
        return def;
    }
};

TEST_F(AnimatorTest, ParametersKeepTheirValuesByType) {
    Animator* animator = Make(Locomotion());
    EXPECT_FLOAT_EQ(animator->GetFloat("speed"), 0.0f);
    EXPECT_TRUE(animator->GetBool("grounded")); // the declared default
    animator->SetFloat("speed", 3.5f);
    // "lane" is not declared by the controller; the first write creates it as an integer.
    animator->SetInteger("lane", 2);
    animator->SetBool("grounded", false);
    EXPECT_FLOAT_EQ(animator->GetFloat("speed"), 3.5f);
    EXPECT_EQ(animator->GetInteger("lane"), 2);
    EXPECT_FALSE(animator->GetBool("grounded"));
    // Reads of a missing or differently typed parameter give the zero value.
    EXPECT_FLOAT_EQ(animator->GetFloat("missing"), 0.0f);
    // "lane" holds the integer 2, yet a float read gives 0: nothing is converted.
    EXPECT_FLOAT_EQ(animator->GetFloat("lane"), 0.0f);
    EXPECT_FALSE(animator->HasParameter("missing"));
}

TEST_F(AnimatorTest, WriteOfTheWrongTypeIsIgnoredWithAWarning) {
    Animator* animator = Make(Locomotion());
    // Has to exist before the writes below, whose warnings it counts, one for each.
    LogCapture log;
    animator->SetFloat("grounded", 5.0f);
    animator->SetTrigger("speed");
    EXPECT_TRUE(animator->GetBool("grounded"));
    EXPECT_FLOAT_EQ(animator->GetFloat("speed"), 0.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'grounded' which is a bool parameter"));
}

TEST_F(AnimatorTest, WithoutControllerItIsAParameterStore) {
    Animator* animator = Make();
    animator->SetFloat("Blend", 0.25f);
    EXPECT_TRUE(animator->HasParameter("Blend"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Blend"), 0.25f);
    EXPECT_EQ(animator->currentStateName(), "");
    host.StepFrames(3); // nothing to advance, nothing breaks
    EXPECT_FLOAT_EQ(animator->GetFloat("Blend"), 0.25f);
}

TEST_F(AnimatorTest, TransitionsFollowTheParametersEachFrame) {
    Animator* animator = Make(Locomotion());
    // The first listed state is current before any frame has run.
    EXPECT_EQ(animator->currentStateName(), "Idle");
    animator->SetFloat("speed", 2.0f);
    host.Step();
    EXPECT_EQ(animator->currentStateName(), "Run");
    animator->SetFloat("speed", 0.0f);
    host.Step();
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionItFires) {
    Animator* animator = Make(Locomotion());
    animator->SetBool("grounded", false);
    animator->SetTrigger("jump");
    host.StepFrames(2);
    EXPECT_EQ(animator->currentStateName(), "Idle"); // not grounded: the trigger waits
    EXPECT_TRUE(animator->IsTriggerSet("jump"));
    animator->SetBool("grounded", true);
    host.Step();
    EXPECT_EQ(animator->currentStateName(), "Jump");
    EXPECT_FALSE(animator->IsTriggerSet("jump"));
    // Non-looping Jump holds its end, then exits to Idle once its 0.4 s have run.
    host.StepSeconds(0.3);
    EXPECT_EQ(animator->currentStateName(), "Jump");
    // 0.3 s and 0.15 s make 0.45 s, just past Jump's 0.4 s.
    host.StepSeconds(0.15);
    EXPECT_EQ(animator->currentStateName(), "Idle");

    // Set and reset within one frame, the trigger is gone before a transition can see it.
    animator->SetTrigger("jump");
    animator->ResetTrigger("jump");
    host.Step();
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, StateTimeRunsOnScaledTimeAndSpeed) {
    Animator* animator = Make(Locomotion());
    host.StepSeconds(0.5);
    // Idle is 1 s long, so half a second is half its length; the tolerance leaves room for
    // stepping in whole frames.
    EXPECT_NEAR(animator->currentNormalizedTime(), 0.5f, 0.02f);
    animator->SetSpeed(2.0f);
    host.StepSeconds(0.25);
    // 0.25 s at double speed adds another 0.5. A frame of error counts twice here, which the wider
    // tolerance covers.
    EXPECT_NEAR(animator->currentNormalizedTime(), 1.0f, 0.04f);
    Time::SetTimeScale(0);
    const float held = animator->currentStateTime();
    host.StepSeconds(1);
    EXPECT_FLOAT_EQ(animator->currentStateTime(), held);
    // Play switches at once, without a step and even with time stopped. Its second argument is
    // normalized: 0.5 is 0.25 s into Run.
    animator->Play("Run", 0.5f);
    EXPECT_EQ(animator->currentStateName(), "Run");
    EXPECT_FLOAT_EQ(animator->currentNormalizedTime(), 0.5f);
}

} // namespace
