/*
 * Turns SDL events into the input model's events, giving positions in drawable pixels with y
 * pointing up. Translate handles one event per call and appends at most one InputEvent; quit and
 * window close only set a flag. Window events go through TranslateWindowEvent, keys through
 * KeyFromSdl, and touches through FingerFor, whose map gives each SDL finger a small id for as
 * long as it is down. Positions are scaled with the sizes last given to SetWindowMetrics, so those
 * must be current before pointer events are translated.
 */
#include "engine/backend/sdl/SdlInput.h"

#include <algorithm>

namespace engine {

// The three ranges map by offset: SDLK_c is 2 past SDLK_a, so it gives Key::A + 2. This needs the
// letters, the digits and F1 to F12 to stay consecutive and in this order in Key; a value inserted
// inside a run would shift each key after it.
std::optional<Key> KeyFromSdl(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + (key - SDLK_0));
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + (key - SDLK_F1));
    }
    switch (key) {
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: // a phone's back button is the game's escape
        return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Return;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_UP:
        return Key::UpArrow;
    case SDLK_DOWN:
        return Key::DownArrow;
    case SDLK_LEFT:
        return Key::LeftArrow;
    case SDLK_RIGHT:
        return Key::RightArrow;
    default:
        return std::nullopt;
    }
}

// Sizes are raised to at least 1 because FromWindow divides by the window size, which would
// otherwise fail for a size of zero.
void SdlInputTranslator::SetWindowMetrics(int windowWidth, int windowHeight, int drawableWidth,
                                          int drawableHeight) {
    windowWidth_ = std::max(1, windowWidth);
    windowHeight_ = std::max(1, windowHeight);
    drawableWidth_ = std::max(1, drawableWidth);
    drawableHeight_ = std::max(1, drawableHeight);
}

// Scales to drawable pixels, then flips y, since SDL measures it from the top. With a 540x960
// window on a 1080x1920 drawable, (100, 200) becomes (200, 1520).
Vector2 SdlInputTranslator::FromWindow(float x, float y) const {
    const float sx = static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_);
    const float sy = static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_);
    return {x * sx, static_cast<float>(drawableHeight_) - y * sy};
}

// SDL gives finger positions as 0 to 1 fractions of the window, so only the drawable size matters:
// (0.25, 0.25) on 1080x1920 gives (270, 1440).
Vector2 SdlInputTranslator::FromNormalized(float x, float y) const {
    return {x * static_cast<float>(drawableWidth_), (1.0f - y) * static_cast<float>(drawableHeight_)};
}

int SdlInputTranslator::FingerFor(SDL_FingerID id, bool allocate) {
    if (auto found = fingers_.find(id); found != fingers_.end()) {
        return found->second;
    }
    if (!allocate) {
        // Translate tests for this same value; ids handed out start at 0, so it can't clash with
        // one.
        return -2;
    }
    // The smallest id no finger holds, as a phone numbers its touches.
    int candidate = 0;
    // With n fingers held, one of the ids 0 to n is free, so the loop ends. If 0 and 1 are held
    // and 0 lifts, the next touch gets 0 again.
    bool taken = true;
    while (taken) {
        taken = std::any_of(fingers_.begin(), fingers_.end(),
                            [&](const auto& entry) { return entry.second == candidate; });
        if (taken) {
            ++candidate;
        }
    }
    fingers_.emplace(id, candidate);
    return candidate;
}

void SdlInputTranslator::Translate(const SDL_Event& event, std::vector<InputEvent>& out) {
    InputEvent in;
    switch (event.type) {
    case SDL_QUIT:
        closeRequested_ = true;
        return;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window, out);
        return;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
        in.kind = InputEvent::Kind::Pause;
        in.value = event.type == SDL_APP_WILLENTERBACKGROUND;
        out.push_back(in);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Touches come as finger events too; SDL's mouse copies of them would press twice.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
            return;
        }
        in.kind = InputEvent::Kind::Touch;
        in.fingerId = Input::MOUSE_FINGER_ID;
        in.phase = event.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Began : TouchPhase::Ended;
        in.position = FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        out.push_back(in);
        return;
    case SDL_MOUSEMOTION:
        // The same filter as for buttons: the finger's own motion event already reports this
        // movement.
        if (event.motion.which == SDL_TOUCH_MOUSEID) {
            return;
        }
        in.kind = InputEvent::Kind::MouseMove;
        in.fingerId = Input::MOUSE_FINGER_ID;
        in.phase = TouchPhase::Moved;
        in.position = FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        out.push_back(in);
        return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const bool down = event.type == SDL_FINGERDOWN;
        // Only a press may allocate an id; a move or lift of an unknown finger must not start a
        // touch that never had a Began.
        const int finger = FingerFor(event.tfinger.fingerId, down);
        if (finger == -2) {
            return; // a finger that went down before the window saw it (or before a focus loss)
        }
        in.kind = InputEvent::Kind::Touch;
        in.fingerId = finger;
        in.phase = down                         ? TouchPhase::Began
                   : event.type == SDL_FINGERUP ? TouchPhase::Ended
                                                : TouchPhase::Moved;
        in.position = FromNormalized(event.tfinger.x, event.tfinger.y);
        out.push_back(in);
        if (event.type == SDL_FINGERUP) {
            // The id is freed only after the Ended event was built with it, so the next touch can
            // reuse it.
            fingers_.erase(event.tfinger.fingerId);
        }
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Auto-repeat of a held key is dropped, so one press gives one down event.
        if (event.key.repeat != 0) {
            return;
        }
        const std::optional<Key> key = KeyFromSdl(event.key.keysym.sym);
        if (!key) {
            return;
        }
        in.kind = InputEvent::Kind::Key;
        in.key = *key;
        in.value = event.type == SDL_KEYDOWN;
        out.push_back(in);
        return;
    }
    default:
        return;
    }
}

void SdlInputTranslator::TranslateWindowEvent(const SDL_WindowEvent& event, std::vector<InputEvent>& out) {
    InputEvent in;
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        closeRequested_ = true;
        return;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        in.kind = InputEvent::Kind::Focus;
        in.value = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        if (!in.value) {
            fingers_.clear(); // the model cancels every touch; later moves of those fingers mean nothing
        }
        out.push_back(in);
        return;
    case SDL_WINDOWEVENT_MINIMIZED:
        // Remembered so that only a restore that follows a minimise sends the matching resume.
        minimized_ = true;
        in.kind = InputEvent::Kind::Pause;
        in.value = true;
        out.push_back(in);
        return;
    case SDL_WINDOWEVENT_RESTORED:
        if (!minimized_) {
            return; // restored from maximised: nothing was paused
        }
        minimized_ = false;
        in.kind = InputEvent::Kind::Pause;
        in.value = false;
        out.push_back(in);
        return;
    default:
        return;
    }
}

} // namespace engine
