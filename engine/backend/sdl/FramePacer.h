#pragma once

#include <optional>

namespace engine {

/// What the frame rate depends on.
struct PacingRequest {
    /// Frames per second the game asks for (Application::targetFrameRate); -1 or less: the platform's.
    int targetFrameRate = -1;
    /// Display refreshes per frame the game asks for (Application::vSyncCount); 0: no vertical sync.
    int vSyncCount = 0;
    /// The display's refresh rate in Hz; 0 or less when the display does not say.
    double displayRefreshRate = 0;
    /// The host's cap (`--max-fps`): unset follows the game, 0 lifts the display's pacing, N caps at N.
    std::optional<int> maxFps;
};

/// How a host paces its frames.
struct PacingPlan {
    /// For SDL_GL_SetSwapInterval: refreshes per buffer swap, 0 for none.
    int swapInterval = 0;
    /// Seconds from one frame's start to the next, kept by waiting; 0 does not wait.
    double frameInterval = 0;
};

/// Refresh rate assumed when a display does not tell its own (virtual displays, some drivers).
inline constexpr double FALLBACK_REFRESH_RATE = 60.0;

/// The plan for a request. Like a phone's screen, the display paces a game that asks for more frames
/// than it can show (a target of 999 with vertical sync off), so a desktop does not spin a core; a lower
/// target or a host cap paces below that, and vertical sync goes through the swap interval.
PacingPlan PlanPacing(const PacingRequest& request);

/// Keeps frames an interval apart on average: each frame's deadline follows the previous deadline, so
/// oversleeping one frame shortens the next wait, and a host that fell behind starts again from now
/// instead of rushing frames to catch up.
class FramePacer {
public:
    /// Seconds to wait at time `now` (seconds on any steady clock) before the next frame starts.
    double NextDelay(double now, double interval);

private:
    bool started_ = false;
    double deadline_ = 0;
};

} // namespace engine
