#pragma once

union SDL_Event;

namespace engine {

/// Something a window host draws over the game and lets see the window's events first: the development
/// tools. A host without one (a release run) pays nothing for it.
class WindowOverlay {
public:
    virtual ~WindowOverlay() = default;

    /// Each window event, before the game's input sees it; true keeps it from the game.
    virtual bool HandleEvent(const SDL_Event& event) = 0;
    /// After the game's frame and its interface are drawn, before the frame is captured and shown; the
    /// window's GL context is current.
    virtual void Draw(int drawableWidth, int drawableHeight) = 0;
};

} // namespace engine
