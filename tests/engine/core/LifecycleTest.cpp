/*
 * Drives the engine one frame at a time on a headless host and checks the order and timing of
 * component callbacks. Probe components append lines such as "A.Update" to a shared journal, which
 * the tests compare with the lines they expect, often clearing it first to leave setup callbacks
 * out. Small components defined here add what a probe does not do: switching other objects from
 * inside a callback, throwing, and logging to a list of their own. The time tests read the static
 * Time values after a known number of 1/60 s frames.
 */
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "engine/scene/SceneManager.h"
#include "support/Probe.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::Journal;
using testing_support::Probe;

namespace {

std::vector<std::string> Lines(std::initializer_list<const char*> lines) {
    return {lines.begin(), lines.end()};
}

struct LifecycleTest : ::testing::Test {
    Journal journal; // outlives the host: teardown callbacks still write to it
    HeadlessHost host;

    /// Loads a one-scene build list whose builder makes two objects with probes.
    void LoadTwoProbeScene() {
        // The builder captures the fixture and hands out a reference to its journal, so the scene
        // must be built and run while the fixture is alive.
        SceneManager::SetBuildList({{"Two", [this](Scene& scene) {
                                         scene.Create("A")->AddComponent<Probe>(journal, "A");
                                         scene.Create("B")->AddComponent<Probe>(journal, "B");
                                     }}});
        SceneManager::LoadScene(0);
    }
};

TEST_F(LifecycleTest, EverySceneAwakeRunsBeforeAnyStartAndStartBeforeFirstUpdate) {
    LoadTwoProbeScene();
    host.Step();
    // Awake and OnEnable come as a pair for each component, while the Starts form a pass of their
    // own once both pairs are done.
    const std::vector<std::string> expectedStart =
        Lines({"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "A.Start", "B.Start"});
    // This has to be an ASSERT: the lines below form begin() + 6, which would run past the end of
    // a shorter journal.
    ASSERT_GE(journal.lines.size(), expectedStart.size());
    EXPECT_EQ(std::vector<std::string>(journal.lines.begin(), journal.lines.begin() + 6), expectedStart);
    // Within a frame: fixed steps, then every Update, then every LateUpdate.
    std::vector<std::string> rest(journal.lines.begin() + 6, journal.lines.end());
    // A 1/60 s frame is shorter than a 0.02 s fixed step, so one frame need not contain a step.
    // Dropping these lines keeps the test independent of that.
    std::erase_if(rest, [](const std::string& l) { return l.ends_with("FixedUpdate"); });
    EXPECT_EQ(rest, Lines({"A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringPlayAwakesAtOnceAndStartsNextFrame) {
    // An empty first frame puts the engine in play before the object is created.
    host.Step();
    SceneObject* object = SceneObject::Create("Late");
    object->AddComponent<Probe>(journal, "L");
    // No frame has run since AddComponent, so both callbacks must have come from inside that call.
    EXPECT_EQ(journal.lines, Lines({"L.Awake", "L.OnEnable"}));
    host.Step();
    EXPECT_EQ(journal.Only("Start"), Lines({"L.Start"}));
    EXPECT_EQ(journal.Count("L.Update"), 1u);
}

TEST_F(LifecycleTest, ActivationChangesCallOnEnableAndOnDisableThroughTheHierarchy) {
    SceneObject* parent = SceneObject::Create("Parent");
    SceneObject* child = SceneObject::Create("Child", &parent->transform());
    child->AddComponent<Probe>(journal, "C");
    host.Step();
    journal.lines.clear();

    // Only the parent's own flag changes. The child keeps activeSelf true but counts as inactive
    // because an ancestor is off, and that combined state is what triggers the callbacks.
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(journal.lines, Lines({"C.OnDisable"}));
    host.Step();
    EXPECT_EQ(journal.Count("C.Update"), 0u);

    journal.lines.clear();
    child->SetActive(false); // no change in the hierarchy: already inactive
    // The parent is on again, but the child's own flag is now false, so its combined state stays
    // inactive and nothing is called.
    parent->SetActive(true);
    EXPECT_TRUE(journal.lines.empty());
    child->SetActive(true);
    EXPECT_EQ(journal.lines, Lines({"C.OnEnable"}));
}

/// Switches another object along with its own: on when enabled, off when disabled.
class Follower : public Component {
public:
    explicit Follower(SceneObject* other) : other_(other) {}

protected:
    void OnEnable() override { other_->SetActive(true); }
    void OnDisable() override { other_->SetActive(false); }

private:
    // Not owned. Both callbacks use it unchecked, so it must point to a live object whenever this
    // component is switched.
    SceneObject* other_;
};

TEST_F(LifecycleTest, ActivationChangedFromACallbackRunsInsideTheOuterChangeWhichThenGoesOn) {
    SceneObject* other = SceneObject::Create("Other");
    for (const char* name : {"Q1", "Q2"}) {
        SceneObject::Create(name, &other->transform())->AddComponent<Probe>(journal, name);
    }
    SceneObject* parent = SceneObject::Create("Parent");
    for (const char* name : {"C1", "C2", "C3"}) {
        SceneObject* child = SceneObject::Create(name, &parent->transform());
        child->AddComponent<Probe>(journal, name);
        // The Follower comes after the Probe on the same object, so C2 writes its own line before
        // Q1 and Q2 are switched.
        if (std::string_view(name) == "C2") {
            child->AddComponent<Follower>(other);
        }
    }
    host.Step();
    journal.lines.clear();

    // C1 goes off, then C2, whose Follower switches Other off in a nested call that finishes Q1
    // and Q2. Control then returns to the outer walk, which still has to reach C3.
    parent->SetActive(false);
    EXPECT_EQ(journal.lines,
              Lines({"C1.OnDisable", "C2.OnDisable", "Q1.OnDisable", "Q2.OnDisable", "C3.OnDisable"}));
    EXPECT_FALSE(other->activeSelf());
    journal.lines.clear();
    parent->SetActive(true);
    EXPECT_EQ(journal.lines,
              Lines({"C1.OnEnable", "C2.OnEnable", "Q1.OnEnable", "Q2.OnEnable", "C3.OnEnable"}));
    EXPECT_TRUE(other->activeInHierarchy());
}

TEST_F(LifecycleTest, ComponentOnInactiveObjectAwakesAtFirstActivationAndDisabledOneStartsWhenEnabled) {
    SceneObject* object = SceneObject::Create("Sleeper");
    // Switched off before the component is added, so adding it runs no callback.
    object->SetActive(false);
    auto* probe = object->AddComponent<Probe>(journal, "S");
    host.Step();
    EXPECT_TRUE(journal.lines.empty());

    // Disabled while still not awake: the activation below then brings Awake but no OnEnable, and
    // Start keeps waiting.
    probe->SetEnabled(false);
    object->SetActive(true);
    EXPECT_EQ(journal.lines, Lines({"S.Awake"})); // Awake even though the component is disabled
    host.Step();
    EXPECT_EQ(journal.Count("S.Start"), 0u);
    probe->SetEnabled(true);
    // Start and the first Update both fall in the first frame after enabling.
    host.Step();
    EXPECT_EQ(journal.Only("Start"), Lines({"S.Start"}));
    EXPECT_EQ(journal.Count("S.Update"), 1u);
}

TEST_F(LifecycleTest, FixedUpdateFollowsScaledTimeAndStopsAtTimeScaleZero) {
    SceneObject::Create("F")->AddComponent<Probe>(journal, "F");
    host.StepFrames(60); // one second at 1/60: fifty 0.02 s steps
    EXPECT_EQ(journal.Count("F.FixedUpdate"), 50u);
    Time::SetTimeScale(0);
    journal.lines.clear();
    // With scaled time standing still no fixed step comes due, yet Update still runs once per
    // frame.
    host.StepFrames(30);
    EXPECT_EQ(journal.Count("F.FixedUpdate"), 0u);
    EXPECT_EQ(journal.Count("F.Update"), 30u);
    Time::SetTimeScale(2);
    journal.lines.clear();
    host.StepFrames(30); // half a real second, one scaled second
    EXPECT_EQ(journal.Count("F.FixedUpdate"), 50u);
}

TEST_F(LifecycleTest, TimeAdvancesScaledAndUnscaled) {
    host.StepFrames(30);
    EXPECT_EQ(Time::frameCount(), 30);
    EXPECT_NEAR(Time::time(), 0.5, 1e-6);
    // The new scale applies to later frames only. Scaled time goes from 0.5 to 0.5 + 60/60 * 0.5 =
    // 1.0, while unscaled time goes from 0.5 to 1.5.
    Time::SetTimeScale(0.5f);
    host.StepFrames(60);
    EXPECT_NEAR(Time::time(), 1.0, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 1.5, 1e-6);
    EXPECT_NEAR(Time::deltaTime(), 0.5f / 60, 1e-7);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0f / 60, 1e-7);
}

TEST_F(LifecycleTest, FrameIntervalIsCappedAtAThirdOfASecond) {
    // Passes a frame interval of five seconds directly. The delta is cut to 1/3 s, but the real
    // time since startup keeps all five.
    host.engine().Frame(5.0);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0f / 3, 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 5.0, 1e-6);
}

TEST_F(LifecycleTest, FocusAndPauseReachActiveComponentsNextFrame) {
    SceneObject::Create("A")->AddComponent<Probe>(journal, "A");
    SceneObject* off = SceneObject::Create("Off");
    off->AddComponent<Probe>(journal, "Off");
    off->SetActive(false);
    host.Step();
    journal.lines.clear();
    host.engine().SetApplicationFocus(false);
    host.engine().SetApplicationPause(true);
    // The two calls above only note the change; components hear of it during the next step.
    EXPECT_TRUE(journal.lines.empty());
    host.Step();
    EXPECT_EQ(journal.Count("A.Blur"), 1u);
    EXPECT_EQ(journal.Count("A.Pause"), 1u);
    EXPECT_EQ(journal.Count("Off.Blur"), 0u);
}

/// Throws from Update to show a failing component does not stop the frame.
class Thrower : public Component {
protected:
    void Update() override { throw std::runtime_error("boom"); }
};

TEST_F(LifecycleTest, ExceptionInOneUpdateIsLoggedAndOthersStillRun) {
    LogCapture log;
    // Created before A, so it throws before A's turn. If the exception ended the walk, A.Update
    // would never be written.
    SceneObject::Create("T")->AddComponent<Thrower>();
    SceneObject::Create("A")->AddComponent<Probe>(journal, "A");
    host.StepFrames(2);
    EXPECT_EQ(journal.Count("A.Update"), 2u);
    // One error for each of the two frames: a component that throws is kept and called again.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Thrower.Update failed: boom"));
}

// --- The hook lists ---

/// Writes its name in Update and can switch another component on or off from there.
struct Ticker : Component {
    // Points to a vector in the test body. Update writes through it, so no frame may run once that
    // vector is gone.
    std::vector<std::string>* log = nullptr;
    std::string label;
    // A request for one switch; null means there is nothing to do.
    Component* enableOther = nullptr;
    Ticker(std::vector<std::string>* out, std::string name) : log(out), label(std::move(name)) {}

protected:
    void Update() override {
        log->push_back(label);
        if (enableOther != nullptr) {
            // Flips the current state, then clears the request so that the next frame does not
            // flip it back.
            enableOther->SetEnabled(!enableOther->enabled());
            enableOther = nullptr;
        }
    }
};

TEST_F(LifecycleTest, UpdatesRunInCreationOrderThroughDisablingAndEnablingMidWalk) {
    std::vector<std::string> log;
    std::vector<Ticker*> t;
    for (const char* name : {"A", "B", "C", "D"}) {
        t.push_back(SceneObject::Create(name)->AddComponent<Ticker>(&log, name));
    }
    host.Step();
    // A pooled object leaves and returns: it takes its place in creation order again, not the end.
    t[1]->sceneObject().SetActive(false);
    // Runs a whole frame without B, so its return is a real re-entry into the walk.
    host.Step();
    t[1]->sceneObject().SetActive(true);
    log.clear();
    host.Step();
    EXPECT_EQ(log, Lines({"A", "B", "C", "D"}));

    // Switched on by an earlier component during the walk: it runs this frame; by a later one: next frame.
    t[2]->SetEnabled(false);
    t[0]->SetEnabled(false);
    host.Step();
    t[1]->enableOther = t[2];
    t[3]->enableOther = t[0];
    log.clear();
    // A and C start this frame disabled. B switches C on before the walk gets there, so C runs; D
    // switches A on after its place has passed, so A waits. The result is B, C, D.
    host.Step();
    EXPECT_EQ(log, Lines({"B", "C", "D"}));
    log.clear();
    host.Step();
    EXPECT_EQ(log, Lines({"A", "B", "C", "D"}));
}

} // namespace
