#pragma once

#include "engine/core/Engine.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

struct HeadlessHostConfig {
    /// Simulated frame interval; every frame advances exactly this much real time.
    double frameTime = 1.0 / 60.0;
    uint64_t seed = 1;
    /// Where stored settings and save files live; empty keeps settings in memory and writes no files.
    std::string dataFolder;
    /// Hands the writes of files to a thread of their own (WriteBehindFileSystem), so that a frame never
    /// waits on the disk; what is queued is written when the host goes. Runs whose own code reads the
    /// data folder behind the engine's back (tests) leave it off.
    bool backgroundWrites = false;
};

/// Runs an engine context without a window, on a fixed frame time, so that a run is deterministic:
/// the same seed and inputs give the same frames.
class HeadlessHost {
public:
    explicit HeadlessHost(HeadlessHostConfig config = {});

    Engine& engine() { return *engine_; }
    double frameTime() const { return config_.frameTime; }

    /// Runs one frame.
    void Step();
    /// Runs `frames` frames.
    void StepFrames(int frames);
    /// Runs frames for `seconds` of simulated real time (rounded up to whole frames).
    void StepSeconds(double seconds);
    /// Runs frames until `condition` holds after a frame, at most `maxFrames`; true when it held.
    bool StepUntil(const std::function<bool()>& condition, int maxFrames);

    /// Runs `setup` (this host's engine context is current: set the build list, load a scene), then
    /// frames until `frames` have run or `done` holds after one, calling `afterFrame` after each (before
    /// `done` is asked). Returns the number of frames run. The headless twin of RunWindowed.
    int Run(const std::function<void()>& setup, const std::function<void()>& afterFrame, int frames,
            const std::function<bool()>& done = {});

private:
    HeadlessHostConfig config_;
    std::unique_ptr<Engine> engine_;
};

} // namespace engine
