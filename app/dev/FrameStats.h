#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace app::dev {

/// Where one window frame's real time went, in seconds.
struct FrameSample {
    double logicSeconds = 0;
    double renderSeconds = 0;
    double frameSeconds = 0;
};

/// What the frame panel shows: the frame rate and where the time goes (averaged over the last frames),
/// and what the current engine context holds now.
struct FrameReadout {
    double fps = 0;
    double logicMs = 0;
    double renderMs = 0;
    /// The rest of the frame: pacing, the swap, the tools themselves.
    double restMs = 0;
    size_t objects = 0;
    int tweens = 0;
    int sequences = 0;
    size_t routines = 0;
    /// Pools of the stage's pooling manager, and the instances waiting in them.
    int pools = 0;
    size_t pooledWaiting = 0;
    float timeScale = 1;
    std::string scene;
    int buildIndex = -1;
    /// Rings of the stage finished, and how many it has; both 0 outside a stage.
    int ringsFinished = 0;
    int rings = 0;
};

/// Averages the window's frame times over the last WINDOW frames and reads the counts of the current
/// engine context.
class FrameStats {
public:
    static constexpr size_t WINDOW = 60;

    void AddFrame(const FrameSample& sample);
    /// The averages so far and the current counts; needs a current engine context.
    FrameReadout Read() const;

private:
    std::deque<FrameSample> samples_;
};

} // namespace app::dev
