/*
 * Drives the play-area surface with injected touches and checks which finger the input manager
 * follows. The finger that goes down on the surface becomes the active one, and its state runs to
 * Continue and then End, while fingers on a button or arriving second change nothing. Press, Move
 * and Release each run one frame, so a further Step means one more frame with the finger
 * unchanged.
 */
#include "tests/game/presentation/TouchInputFixture.h"

using namespace engine;
using touch_test::State;

namespace {

using TouchSurfaceTest = touch_test::TouchInputTest;

TEST_F(TouchSurfaceTest, FingerDownOnAButtonNeverDrivesEvenOverThePlayArea) {
    Press(1, BUTTON_POINT);
    host.StepFrames(3);
    Move(1, {300, 500}); // slides off the button onto the play area
    host.StepFrames(3);
    EXPECT_EQ(manager->touchState, State::None);
    Release(1, {300, 500});
    host.Step();
    EXPECT_EQ(manager->touchState, State::None);
    EXPECT_TRUE(starts.empty());
    EXPECT_TRUE(ends.empty());
}

TEST_F(TouchSurfaceTest, SecondFingerIsIgnoredAndItsReleaseKeepsTheFirstDriving) {
    Press(1, {300, 500});
    host.Step();
    Press(2, {400, 700});
    host.Step();
    EXPECT_EQ(manager->activeFinger(), 1);
    EXPECT_EQ(starts.size(), 1u);
    // The position still belongs to the first finger; had the second taken over, it would read
    // (400, 700).
    EXPECT_EQ(manager->fingerScreenPos, (Vector3{300, 500, 0}));

    Release(2, {400, 700});
    host.Step();
    EXPECT_EQ(manager->touchState, State::Continue);
    EXPECT_TRUE(ends.empty());

    // Release has already run the frame that applies it, so End is read without another Step.
    Release(1, {300, 500});
    EXPECT_EQ(manager->touchState, State::End);
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(TouchSurfaceTest, FingerOnThePlayAreaDrivesWhileAnotherIsHeldOnAButton) {
    Press(1, BUTTON_POINT);
    Press(2, {300, 500});
    host.Step();
    EXPECT_EQ(manager->activeFinger(), 2);
    EXPECT_EQ(manager->touchState, State::Continue);
    EXPECT_EQ(manager->fingerScreenPos, (Vector3{300, 500, 0}));
    Release(1, BUTTON_POINT); // the button finger's release is not the driving finger's
    EXPECT_EQ(manager->touchState, State::Continue);
}

TEST_F(TouchSurfaceTest, MouseButtonOnThePlayAreaDrivesLikeAFinger) {
    // Injected directly, so the case steps the frames itself. Two frames match a Press followed by
    // one Step, enough to reach Continue.
    Input::InjectMouseButton(true, {300, 500});
    host.StepFrames(2);
    EXPECT_EQ(manager->activeFinger(), Input::MOUSE_FINGER_ID);
    EXPECT_EQ(manager->touchState, State::Continue);
    Input::InjectMouseButton(false, {300, 500});
    host.Step();
    EXPECT_EQ(manager->touchState, State::End);
}

TEST_F(TouchSurfaceTest, SurfaceWithoutAnInputManagerIgnoresTouches) {
    // The fixture's manager pointer must not be used after this. The case reads just the recorded
    // starts, which the fixture owns.
    Destroy(&manager->sceneObject());
    host.Step();
    Press(1, {300, 500});
    Release(1, {300, 500});
    EXPECT_TRUE(starts.empty());
}

} // namespace
