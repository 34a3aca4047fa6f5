#pragma once

#include "engine/input/InputModule.h"

#include <SDL.h>

#include <map>
#include <optional>
#include <vector>

namespace engine {

/// Maps an SDL key to the input model's key; none for keys the game does not use.
std::optional<Key> KeyFromSdl(SDL_Keycode key);

/// Turns SDL's window, pointer and key events into the input model's events. The left mouse button and
/// every touch become fingers (the mouse is Input::MOUSE_FINGER_ID, touches take the smallest free ids
/// from 0); window coordinates become screen pixels of the drawable, origin lower-left.
class SdlInputTranslator {
public:
    /// The window's size in its own coordinates and the drawable's size in pixels (they differ on
    /// high-density screens).
    void SetWindowMetrics(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

    /// Appends what the event means for the game (nothing for events it does not use); a quit or a
    /// window close sets closeRequested instead.
    void Translate(const SDL_Event& event, std::vector<InputEvent>& out);
    bool closeRequested() const { return closeRequested_; }

private:
    Vector2 FromWindow(float x, float y) const;
    Vector2 FromNormalized(float x, float y) const;
    int FingerFor(SDL_FingerID id, bool allocate);
    void TranslateWindowEvent(const SDL_WindowEvent& event, std::vector<InputEvent>& out);

    int windowWidth_ = 1;
    int windowHeight_ = 1;
    int drawableWidth_ = 1;
    int drawableHeight_ = 1;
    std::map<SDL_FingerID, int> fingers_;
    bool minimized_ = false;
    bool closeRequested_ = false;
};

} // namespace engine
