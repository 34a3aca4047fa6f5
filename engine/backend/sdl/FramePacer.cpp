#include "engine/backend/sdl/FramePacer.h"

#include <algorithm>

namespace engine {

PacingPlan PlanPacing(const PacingRequest& request) {
    const double refresh =
        request.displayRefreshRate > 0 ? request.displayRefreshRate : FALLBACK_REFRESH_RATE;
    const bool gameCaps = request.targetFrameRate > 0;
    PacingPlan plan;
    if (request.maxFps) {
        // The host's cap replaces the display's pacing; a lower target of the game still holds.
        double cap = *request.maxFps > 0 ? static_cast<double>(*request.maxFps) : 0.0;
        if (gameCaps) {
            const auto target = static_cast<double>(request.targetFrameRate);
            cap = cap > 0 ? std::min(cap, target) : target;
        }
        plan.frameInterval = cap > 0 ? 1.0 / cap : 0.0;
        return plan;
    }
    if (request.vSyncCount > 0) {
        // Vertical sync decides, as it does on a phone, whatever the target; the timer keeps the same
        // rate where the driver cannot sync (virtual displays).
        plan.swapInterval = request.vSyncCount;
        plan.frameInterval = static_cast<double>(request.vSyncCount) / refresh;
        return plan;
    }
    const double rate = gameCaps ? std::min(static_cast<double>(request.targetFrameRate), refresh) : refresh;
    plan.frameInterval = 1.0 / rate;
    return plan;
}

double FramePacer::NextDelay(double now, double interval) {
    if (interval <= 0) {
        started_ = false;
        return 0;
    }
    if (!started_) {
        started_ = true;
        deadline_ = now;
    }
    deadline_ += interval;
    if (deadline_ < now) {
        deadline_ = now;
        return 0;
    }
    return deadline_ - now;
}

} // namespace engine
