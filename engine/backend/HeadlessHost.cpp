/*
 * Drives an engine without a window by calling Frame with the same configured interval each time.
 * The constructor sets up the data folder and stored settings before any frame runs, and the other
 * stepping methods all advance through Step. Caller-supplied conditions are asked between frames,
 * never during one.
 */
#include "engine/backend/HeadlessHost.h"

#include "engine/files/DataFolder.h"
#include "engine/files/RealFileSystem.h"
#include "engine/log/Log.h"
#include "engine/settings/StoredSettings.h"

#include <cmath>

namespace engine {

// The engine is built from config_.seed, so config_ has to stay declared before engine_ in the
// class.
HeadlessHost::HeadlessHost(HeadlessHostConfig config)
    : config_(std::move(config)), engine_(std::make_unique<Engine>(EngineConfig{.seed = config_.seed})) {
    if (config_.dataFolder.empty()) {
        return;
    }
    engine_->SetDataFolder(config_.dataFolder);
    try {
        engine_->files().CreateFolder(config_.dataFolder);
    } catch (const std::exception& e) {
        Log::Error("Data folder unavailable, settings stay in memory: {}", e.what());
        // Leaves before SetSettings, so the engine keeps the settings it was created with.
        return;
    }
    auto settings = OpenPlatformSettings(config_.dataFolder);
    if (!settings->IsPersistent()) {
        Log::Error("Stored settings unavailable, they stay in memory: {}", settings->OpenError());
    }
    // Installed even when not persistent; the error above is then the only sign that values will
    // be lost.
    engine_->SetSettings(std::move(settings));
}

void HeadlessHost::Step() {
    engine_->Frame(config_.frameTime);
}

void HeadlessHost::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        Step();
    }
}

void HeadlessHost::StepSeconds(double seconds) {
    // A hair of slack so that 1 s at 1/60 s is 60 frames, not 61.
    StepFrames(static_cast<int>(std::ceil(seconds / config_.frameTime - 1e-9)));
}

// The condition is first asked after one frame, so a maxFrames of 0 returns false even if it
// already holds.
bool HeadlessHost::StepUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        Step();
        if (condition()) {
            return true;
        }
    }
    return false;
}

int HeadlessHost::Run(const std::function<void()>& setup, const std::function<void()>& afterFrame, int frames,
                      const std::function<bool()>& done) {
    if (setup) {
        setup();
    }
    int ran = 0;
    while (ran < frames) {
        Step();
        if (afterFrame) {
            afterFrame();
        }
        ++ran;
        // Asked only after a frame: the frame that finished the work counts as run, and every run shows
        // at least one frame.
        if (done && done()) {
            break;
        }
    }
    return ran;
}

} // namespace engine
