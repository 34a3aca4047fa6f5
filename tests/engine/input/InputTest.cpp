/*
 * Injects touch, key, mouse and focus events, steps a headless host and checks what components and
 * queries see in each frame. Injected events wait for the start of the next frame. Moves of one
 * finger merge within a frame, while a press and the release after it are spread over two frames
 * so that neither is missed. A watcher component records finger 1 during Update, which lets a test
 * compare the whole sequence of phases and not just the state after the last step.
 */
#include "engine/input/Input.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

/// Records what Update sees of finger 1 each frame.
class TouchWatcher : public Component {
public:
    std::vector<TouchPhase> phases;
    std::vector<Vector2> deltas;
    std::vector<bool> focusChanges;

protected:
    void Update() override {
        const Touch touch = Input::FindTouch(1);
        // Frames in which the finger is not down add nothing, so both lists stay the same length
        // and an entry in one matches the entry in the other.
        if (touch.valid) {
            phases.push_back(touch.phase);
            deltas.push_back(touch.deltaPosition);
        }
    }
    void OnApplicationFocus(bool hasFocus) override { focusChanges.push_back(hasFocus); }
};

struct InputTest : ::testing::Test {
    HeadlessHost host;
    // Members are built in the order of declaration, so the host exists before this object is
    // created.
    TouchWatcher* watcher = SceneObject::Create("Watcher")->AddComponent<TouchWatcher>();
};

TEST_F(InputTest, TouchPhasesRunBeganStationaryMovedEndedAcrossFrames) {
    Input::InjectTouch(1, TouchPhase::Began, {10, 10});
    host.Step();
    host.Step(); // no event: the finger rests
    Input::InjectTouch(1, TouchPhase::Moved, {15, 10});
    // Two moves in one frame become a single Moved whose delta spans both: from (10, 10) to (20,
    // 14) is (10, 4).
    Input::InjectTouch(1, TouchPhase::Moved, {20, 14});
    host.Step();
    // The release carries a position too, so the Ended frame still has a delta: (20, 20) - (20,
    // 14) = (0, 6).
    Input::InjectTouch(1, TouchPhase::Ended, {20, 20});
    host.Step();
    // The ended touch is gone by this fifth frame, so the watcher holds four entries.
    host.Step();

    EXPECT_EQ(watcher->phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Stationary,
                                                        TouchPhase::Moved, TouchPhase::Ended}));
    EXPECT_EQ(watcher->deltas, (std::vector<Vector2>{{0, 0}, {0, 0}, {10, 4}, {0, 6}}));
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::FindTouch(1).valid);
    EXPECT_FALSE(Input::GetTouch(0).valid);
}

TEST_F(InputTest, TouchesAreListedInTheOrderTheyWentDown) {
    Input::InjectTouch(7, TouchPhase::Began, {1, 1});
    Input::InjectTouch(3, TouchPhase::Began, {2, 2});
    host.Step();
    ASSERT_EQ(Input::touchCount(), 2);
    // The index follows the order of pressing and not the finger id, so 7 comes before 3.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(1).startPosition, (Vector2{2, 2}));
    // An index out of range, negative ones included, gives a touch that is not valid.
    EXPECT_FALSE(Input::GetTouch(2).valid);
    EXPECT_FALSE(Input::GetTouch(-1).valid);
}

TEST_F(InputTest, TapWithinOneFrameStillShowsItsBeganFrame) {
    Input::InjectTouch(1, TouchPhase::Began, {5, 5});
    Input::InjectTouch(1, TouchPhase::Moved, {6, 5});
    Input::InjectTouch(1, TouchPhase::Ended, {6, 5});
    Input::InjectTouch(1, TouchPhase::Began, {50, 50});
    // The four events take three frames: Began, which absorbs the move, then Ended, then the
    // second Began. The fourth frame has no event left and shows Stationary.
    host.StepFrames(4);
    EXPECT_EQ(watcher->phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended,
                                                        TouchPhase::Began, TouchPhase::Stationary}));
    EXPECT_EQ(Input::FindTouch(1).startPosition, (Vector2{50, 50}));
}

TEST_F(InputTest, EventsInjectedDuringAFrameApplyAtTheNextFrameStart) {
    host.Step();
    struct Injector : Component {
        void Update() override {
            // One step has already run, so the next is frame 2. The test on the count keeps later
            // frames from injecting the key again.
            if (Time::frameCount() == 2) {
                Input::InjectKey(Key::Space, true);
            }
        }
    };
    SceneObject::Create("Injector")->AddComponent<Injector>();
    host.Step(); // frame 2 injects during Update
    EXPECT_FALSE(Input::GetKey(Key::Space));
    host.Step();
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
}

TEST_F(InputTest, KeyEdgesLastOneFrameAndAReleaseInTheSameFrameWaits) {
    Input::InjectKey(Key::A, true);
    Input::InjectKey(Key::A, false);
    host.Step();
    EXPECT_TRUE(Input::GetKeyDown(Key::A));
    // The release is held back for one frame, so the key reads as down here although both events
    // were injected before the step.
    EXPECT_TRUE(Input::GetKey(Key::A));
    EXPECT_FALSE(Input::GetKeyUp(Key::A));
    host.Step();
    EXPECT_FALSE(Input::GetKeyDown(Key::A));
    EXPECT_FALSE(Input::GetKey(Key::A));
    EXPECT_TRUE(Input::GetKeyUp(Key::A));
    host.Step();
    EXPECT_FALSE(Input::GetKeyUp(Key::A));

    Input::InjectKey(Key::F5, true);
    host.Step();
    // The key is already down, so this second press changes nothing and GetKeyDown stays false.
    Input::InjectKey(Key::F5, true); // a key repeat is no new press
    host.Step();
    EXPECT_TRUE(Input::GetKey(Key::F5));
    EXPECT_FALSE(Input::GetKeyDown(Key::F5));
}

TEST_F(InputTest, FocusLossReachesComponentsAndCancelsFingersAndKeys) {
    Input::InjectTouch(1, TouchPhase::Began, {5, 5});
    Input::InjectKey(Key::Escape, true);
    host.Step();
    // No release is injected for the finger or the key; losing the focus has to end both by
    // itself.
    Input::InjectFocus(false);
    Input::InjectPause(true);
    host.Step();
    EXPECT_FALSE(host.engine().applicationHasFocus());
    EXPECT_TRUE(host.engine().applicationPaused());
    EXPECT_EQ(watcher->focusChanges, (std::vector<bool>{false}));
    // The watcher records during Update, so the components still get an update in the frame that
    // pauses and can react to the cancel.
    EXPECT_EQ(watcher->phases.back(), TouchPhase::Canceled);
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    host.Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, MouseButtonActsAsAFinger) {
    Input::InjectMouseMove({30, 40});
    host.Step();
    EXPECT_EQ(Input::mousePosition(), (Vector2{30, 40}));
    EXPECT_EQ(Input::touchCount(), 0);
    Input::InjectMouseButton(true, {30, 40});
    // Press and move fall in the same frame: the phase stays Began, but the position is already
    // the latest, (35, 40).
    Input::InjectMouseMove({35, 40});
    host.Step();
    const Touch touch = Input::FindTouch(Input::MOUSE_FINGER_ID);
    ASSERT_TRUE(touch.valid);
    EXPECT_EQ(touch.phase, TouchPhase::Began);
    EXPECT_EQ(touch.position, (Vector2{35, 40}));
    Input::InjectMouseButton(false, {35, 40});
    host.Step();
    EXPECT_EQ(Input::FindTouch(Input::MOUSE_FINGER_ID).phase, TouchPhase::Ended);
}

TEST_F(InputTest, EventsForFingersThatAreNotDownAreReportedAndIgnored) {
    // Created before the events are injected, so it is already listening when the warnings are
    // logged.
    LogCapture log;
    Input::InjectTouch(4, TouchPhase::Moved, {1, 1});
    Input::InjectTouch(4, TouchPhase::Ended, {1, 1});
    host.Step();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "finger 4 moved while not down"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "finger 4 lifted while not down"));
    EXPECT_EQ(Input::touchCount(), 0);
}

} // namespace
