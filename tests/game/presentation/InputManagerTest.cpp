/*
 * Follows a touch through InputManager's states: None, Start, Continue while held, End, then None
 * again. Press, Move and Release feed simulated fingers through the fixture, whose starts,
 * continues and ends lists collect the data reported at each stage. Tests compare those lists with
 * the manager's current state and touch data, so both the number of reports and their frame
 * matter. Positions are divided by the screen width, and one finger is followed at a time.
 */
#include "engine/log/LogCapture.h"
#include "engine/time/Time.h"
#include "engine/ui/Screen.h"
#include "tests/game/presentation/TouchInputFixture.h"

#include <cmath>

using namespace engine;
using touch_test::Data;
using touch_test::State;

namespace {

using InputManagerTest = touch_test::TouchInputTest;

TEST_F(InputManagerTest, HeldFingerContinuesFromTheNextFrameAndItsReleaseEndsAtOnce) {
    EXPECT_EQ(manager->touchState, State::None);

    Press(1, {300, 500});
    EXPECT_EQ(manager->touchState, State::Start); // the car starts one frame after the touch
    // The press records its frame number, and the state stays at Start until a later frame.
    EXPECT_EQ(manager->delayFrameMarker(), Time::frameCount());
    EXPECT_EQ(manager->activeFinger(), 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(continues.empty());

    host.StepFrames(5);
    EXPECT_EQ(manager->touchState, State::Continue);
    // One report per frame, beginning with the first frame after the press.
    EXPECT_EQ(continues.size(), 5u);

    Release(1, {300, 500});
    EXPECT_EQ(manager->touchState, State::End); // the whole release frame sees the end
    EXPECT_EQ(manager->activeFinger(), std::nullopt);
    EXPECT_EQ(ends.size(), 1u);
    // The release frame reports an end without also reporting another continue.
    EXPECT_EQ(continues.size(), 5u);

    // End lasts for one frame; the next clears the state and the data, and further frames must not
    // report the end again.
    host.Step();
    EXPECT_EQ(manager->touchState, State::None);
    EXPECT_EQ(manager->touchData, Data{});
    host.StepFrames(3);
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(InputManagerTest, TapReleasedBeforeTheNextFrameNeverContinues) {
    Press(1, {300, 500});
    // No frame step lies between press and release, so the touch goes from Start straight to End.
    Release(1, {300, 500});
    EXPECT_EQ(manager->touchState, State::End);
    host.Step();
    EXPECT_EQ(manager->touchState, State::None);
    EXPECT_TRUE(continues.empty());
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(InputManagerTest, PositionsAreScreenPixelsOverScreenWidthOnBothAxes) {
    Screen::SetSize(1080, 1920);
    Press(1, {540, 1620});
    // 540 / 1080 is 0.5 and 1620 / 1080 is 1.5. Dividing y by the height would give about 0.84, so
    // values above 1 are normal on a tall screen.
    EXPECT_EQ(manager->initialTouchPos(), (Vector3{0.5f, 1.5f, 0}));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], (Data{{0.5f, 1.5f, 0}, {0.5f, 1.5f, 0}, {}, {}}));

    Move(1, {648, 1404});
    // This field keeps raw pixels, unlike the touch data.
    EXPECT_EQ(manager->fingerScreenPos, (Vector3{648, 1404, 0}));
    // 648 / 1080 is 0.6 and 1404 / 1080 is 1.3. On the first move the frame delta equals the whole
    // delta, as the previous position is the press itself.
    const Data expected{{0.5f, 1.5f, 0}, {0.6f, 1.3f, 0}, {0.1f, -0.2f, 0}, {0.1f, -0.2f, 0}};
    EXPECT_EQ(manager->touchData, expected);
    ASSERT_EQ(continues.size(), 1u);
    EXPECT_EQ(continues[0], expected);

    // The end reports where the finger was lifted.
    Release(1, {756, 1404});
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].currentPos, (Vector3{0.7f, 1.3f, 0}));
    EXPECT_EQ(ends[0].absoluteDelta, (Vector3{0.2f, -0.2f, 0}));
    EXPECT_EQ(manager->fingerScreenPos, (Vector3{756, 1404, 0}));
}

TEST_F(InputManagerTest, WithoutSmoothingFrameDeltaIsTheMovementSinceThePreviousFrame) {
    // 540 px wide: 54 px is 0.1.
    Press(1, {0, 0});
    host.Step();
    EXPECT_EQ(manager->touchData.frameDelta, Vector3{});

    // The steps are 54 px right, 108 px up, 54 px back and a rest, giving 0.1, 0.2, -0.1 and 0.
    // The whole delta is still measured from the press, so (0, 108) ends at (0, 0.2).
    const std::vector<Vector2> path{{54, 0}, {54, 108}, {0, 108}, {0, 108}};
    const std::vector<Vector3> expected{{0.1f, 0, 0}, {0, 0.2f, 0}, {-0.1f, 0, 0}, {0, 0, 0}};
    for (size_t i = 0; i < path.size(); ++i) {
        Move(1, path[i]);
        EXPECT_EQ(manager->touchData.frameDelta, expected[i]) << "step " << i;
    }
    EXPECT_EQ(manager->touchData.absoluteDelta, (Vector3{0, 0.2f, 0}));
}

TEST_F(InputManagerTest, SmoothedFrameDeltaFadesAsTheTrailingPositionCatchesUp) {
    manager->frameDeltaSmoothing = 0.1f;
    Press(1, {0, 0});
    host.Step();
    Move(1, {54, 0});
    EXPECT_NEAR(manager->touchData.frameDelta.x, 0.1f, 1e-6f); // the trailing position was still at the start

    // Each frame the trailing position closes the share 1 - e^(-dt / smoothing) of the gap.
    const float keep = std::exp(-Time::deltaTime() / 0.1f);
    float gap = 0.1f;
    for (int frame = 0; frame < 4; ++frame) {
        host.Step();
        gap *= keep;
        EXPECT_NEAR(manager->touchData.frameDelta.x, gap, 1e-5f) << "frame " << frame;
    }
    // Smoothing touches the frame delta alone; the distance from the press is exact.
    EXPECT_NEAR(manager->touchData.absoluteDelta.x, 0.1f, 1e-6f);
}

TEST_F(InputManagerTest, FocusLossEndsTheHeldTouchOnceAndALaterReleaseChangesNothing) {
    Press(1, {300, 500});
    host.Step();
    Input::InjectFocus(false);
    host.Step();
    EXPECT_EQ(manager->touchState, State::End);
    EXPECT_EQ(ends.size(), 1u);

    // Every late way of ending: the surface's release, a direct end, another focus loss.
    manager->OnPointerUp(1);
    manager->EndTouch();
    Input::InjectFocus(true);
    host.Step();
    Input::InjectFocus(false);
    host.Step();
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_EQ(manager->touchState, State::None);
}

TEST_F(InputManagerTest, FingerWhoseReleaseTheSurfaceMissesEndsInTheUpdate) {
    Press(1, {300, 500});
    host.Step();
    // With the surface inactive no pointer-up arrives, so the manager's own update has to notice
    // that the finger is gone; otherwise the touch would stay in Continue.
    playArea->SetActive(false); // its release handler no longer hears the finger
    Release(1, {300, 500});
    EXPECT_EQ(manager->touchState, State::End);
    EXPECT_EQ(ends.size(), 1u);
    host.Step();
    EXPECT_EQ(manager->touchState, State::None);
}

TEST_F(InputManagerTest, PressWithoutAFingerDownWarnsAndStartsNothing) {
    LogCapture log;
    // Called directly, without a simulated finger behind the id, so there is no position to start
    // from.
    manager->OnPointerDown(4);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "OnPointerDown is called but there is no finger!"));
    EXPECT_EQ(manager->touchState, State::None);
    EXPECT_TRUE(starts.empty());
    // With no active finger the generated data is empty.
    EXPECT_EQ(manager->GenerateTouchData(), Data{});
}

} // namespace
