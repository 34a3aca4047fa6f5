/*
 * Feeds hand-built SDL events to a translator and checks the engine input events that come out,
 * without opening a window. Each helper fills in one zeroed event, and the fixture hands it to a
 * translator that lives for a single test. What the translator remembers carries over between
 * calls: window metrics, held fingers, whether it is paused and whether a close was asked for. The
 * order of calls within a test therefore matters, and the tests that check positions set the
 * metrics first. The last test checks the key mapping function directly.
 */
#include "engine/backend/sdl/SdlInput.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// `which` is SDL's mouse id: 0 stands for an ordinary mouse here, while SDL_TOUCH_MOUSEID marks
// mouse events that SDL makes from touches. Positions are in window points from the top left.
SDL_Event MouseButton(bool down, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.which = which;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = which;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// Unlike the mouse helpers, x and y are fractions of the window from 0 to 1, as SDL reports
// touches.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

SDL_Event KeyEvent(bool down, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = key;
    event.key.repeat = repeat;
    return event;
}

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

class SdlInputTranslatorTest : public ::testing::Test {
protected:
    // The vector is new for each call, so its size counts what this one event produced; only the
    // translator keeps state.
    std::vector<InputEvent> Translate(const SDL_Event& event) {
        std::vector<InputEvent> out;
        translator.Translate(event, out);
        return out;
    }

    SdlInputTranslator translator;
};

TEST_F(SdlInputTranslatorTest, LeftMouseButtonIsTheMouseFingerInDrawablePixelsFromTheBottom) {
    // A high-density window: 270 x 480 points over 540 x 960 pixels.
    translator.SetWindowMetrics(270, 480, 540, 960);
    const auto down = Translate(MouseButton(true, 10, 40));
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].kind, InputEvent::Kind::Touch);
    EXPECT_EQ(down[0].fingerId, Input::MOUSE_FINGER_ID);
    EXPECT_EQ(down[0].phase, TouchPhase::Began);
    // There are two pixels per point, so x = 10 gives 20, and y = 40 gives 80 from the top, which
    // is 880 from the bottom.
    EXPECT_FLOAT_EQ(down[0].position.x, 20);
    EXPECT_FLOAT_EQ(down[0].position.y, 960 - 80);

    const auto move = Translate(MouseMotion(100, 0));
    ASSERT_EQ(move.size(), 1u);
    // Motion is reported as MouseMove rather than as a moved touch, even though the button is
    // still held.
    EXPECT_EQ(move[0].kind, InputEvent::Kind::MouseMove);
    EXPECT_FLOAT_EQ(move[0].position.x, 200);
    EXPECT_FLOAT_EQ(move[0].position.y, 960);

    const auto up = Translate(MouseButton(false, 100, 0));
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].phase, TouchPhase::Ended);
    EXPECT_EQ(up[0].fingerId, Input::MOUSE_FINGER_ID);
}

TEST_F(SdlInputTranslatorTest, OtherButtonsAndTheMouseCopiesOfTouchesAreIgnored) {
    translator.SetWindowMetrics(540, 960, 540, 960);
    EXPECT_TRUE(Translate(MouseButton(true, 5, 5, 0, SDL_BUTTON_RIGHT)).empty());
    // SDL can report one touch both as a finger and as a mouse; letting the copy through would
    // count it twice.
    EXPECT_TRUE(Translate(MouseButton(true, 5, 5, SDL_TOUCH_MOUSEID)).empty());
    EXPECT_TRUE(Translate(MouseMotion(5, 5, SDL_TOUCH_MOUSEID)).empty());
}

TEST_F(SdlInputTranslatorTest, TouchesTakeTheSmallestFreeFingerIdsAndGiveThemBack) {
    translator.SetWindowMetrics(540, 960, 540, 960);
    // SDL's finger ids are arbitrary, so 7001 gets 0 and 42 gets 1 by order of arrival, not by
    // value.
    const auto first = Translate(Finger(SDL_FINGERDOWN, 7001, 0.5f, 0.25f));
    const auto second = Translate(Finger(SDL_FINGERDOWN, 42, 0.1f, 0.1f));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].fingerId, 0);
    EXPECT_EQ(second[0].fingerId, 1);
    EXPECT_FLOAT_EQ(first[0].position.x, 270);
    // 0.25 of 960 is 240 from the top, so 720 from the bottom.
    EXPECT_FLOAT_EQ(first[0].position.y, 720);

    const auto moved = Translate(Finger(SDL_FINGERMOTION, 42, 0.2f, 0.1f));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].fingerId, 1);
    EXPECT_EQ(moved[0].phase, TouchPhase::Moved);

    const auto lifted = Translate(Finger(SDL_FINGERUP, 7001, 0.5f, 0.25f));
    ASSERT_EQ(lifted.size(), 1u);
    EXPECT_EQ(lifted[0].fingerId, 0);
    EXPECT_EQ(lifted[0].phase, TouchPhase::Ended);
    // Finger 0 is free again; 1 is still held.
    EXPECT_EQ(Translate(Finger(SDL_FINGERDOWN, 9, 0, 0))[0].fingerId, 0);
    // Finger 9 has just taken 0 and finger 42 still holds 1, which leaves 2.
    EXPECT_EQ(Translate(Finger(SDL_FINGERDOWN, 10, 0, 0))[0].fingerId, 2);
    // A finger the window never saw go down means nothing.
    EXPECT_TRUE(Translate(Finger(SDL_FINGERMOTION, 555, 0, 0)).empty());
}

TEST_F(SdlInputTranslatorTest, FocusLossForgetsTheFingersTheModelCancels) {
    Translate(Finger(SDL_FINGERDOWN, 3, 0, 0));
    const auto lost = Translate(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // The held finger gets no Ended touch of its own; the focus event is all that comes out.
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].kind, InputEvent::Kind::Focus);
    EXPECT_FALSE(lost[0].value);
    EXPECT_TRUE(Translate(Finger(SDL_FINGERUP, 3, 0, 0)).empty());
    const auto gained = Translate(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    ASSERT_EQ(gained.size(), 1u);
    EXPECT_TRUE(gained[0].value);
}

TEST_F(SdlInputTranslatorTest, MinimisingPausesAndRestoringResumesOnce) {
    EXPECT_TRUE(Translate(WindowEvent(SDL_WINDOWEVENT_RESTORED)).empty()); // from maximised: nothing paused
    const auto minimised = Translate(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    ASSERT_EQ(minimised.size(), 1u);
    EXPECT_EQ(minimised[0].kind, InputEvent::Kind::Pause);
    EXPECT_TRUE(minimised[0].value);
    const auto restored = Translate(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_FALSE(restored[0].value);
    // The first restore already ended the pause, so a second has nothing to resume.
    EXPECT_TRUE(Translate(WindowEvent(SDL_WINDOWEVENT_RESTORED)).empty());
}

TEST_F(SdlInputTranslatorTest, KeysMapWithoutRepeatsAndUnknownKeysAreDropped) {
    const auto down = Translate(KeyEvent(true, SDLK_SPACE));
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].kind, InputEvent::Kind::Key);
    EXPECT_EQ(down[0].key, Key::Space);
    EXPECT_TRUE(down[0].value);
    EXPECT_TRUE(Translate(KeyEvent(true, SDLK_SPACE, 1)).empty());
    EXPECT_FALSE(Translate(KeyEvent(false, SDLK_SPACE))[0].value);
    EXPECT_TRUE(Translate(KeyEvent(true, SDLK_CAPSLOCK)).empty());
}

TEST_F(SdlInputTranslatorTest, QuitAndWindowCloseAskToClose) {
    EXPECT_FALSE(translator.closeRequested());
    Translate(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    EXPECT_TRUE(translator.closeRequested());
    // The first translator already has its close request set, so a new one is needed to show that
    // SDL_QUIT sets it too.
    SdlInputTranslator other;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    std::vector<InputEvent> out;
    other.Translate(quit, out);
    EXPECT_TRUE(other.closeRequested());
    EXPECT_TRUE(out.empty());
}

TEST(KeyFromSdl, MapsLettersDigitsFunctionKeysAndTheBackButton) {
    EXPECT_EQ(KeyFromSdl(SDLK_a), Key::A);
    EXPECT_EQ(KeyFromSdl(SDLK_z), Key::Z);
    EXPECT_EQ(KeyFromSdl(SDLK_0), Key::Alpha0);
    EXPECT_EQ(KeyFromSdl(SDLK_9), Key::Alpha9);
    EXPECT_EQ(KeyFromSdl(SDLK_F1), Key::F1);
    EXPECT_EQ(KeyFromSdl(SDLK_F12), Key::F12);
    EXPECT_EQ(KeyFromSdl(SDLK_AC_BACK), Key::Escape);
    EXPECT_EQ(KeyFromSdl(SDLK_LEFT), Key::LeftArrow);
    // Keypad digits are not folded into the Alpha keys; a code without a mapping gives nullopt.
    EXPECT_EQ(KeyFromSdl(SDLK_KP_1), std::nullopt);
}

} // namespace
