#pragma once

#include "engine/events/Event.h"
#include "engine/log/Log.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

struct StageSummary;

/// What a long run must keep flat, taken once per cleared stage: the process's memory and the engine's
/// counts of what lives from frame to frame.
struct StageFigures {
    /// Resident set size and the heap in use (allocated by malloc, not yet freed), in KiB.
    int64_t residentKiB = 0;
    int64_t heapKiB = 0;
    size_t objects = 0;
    size_t components = 0;
    size_t delayedDestroys = 0;
    int tweens = 0;
    int sequences = 0;
    size_t routines = 0;
    /// Running routines by their owner's type ("engine" for those without an owner).
    std::map<std::string, int> routineOwners;
    /// Instances the stage's pools have made (queued or out), and how many wait in their queues.
    size_t pooled = 0;
    size_t pooledQueued = 0;
};

/// The figures of the current engine context and process now.
StageFigures MeasureStage();

/// Appends one JSON line per cleared stage to a file: its summary, the figures as the stage ended and as it
/// had just opened (the ended stage gone, the new one at its starting state, so a
/// city's opening figures are the same at every visit unless something is left over), and the error and
/// warning lines logged since the previous stage ended (the first few error lines in full). Made while an
/// engine context is current; listens to the log and the scene loads until it is destroyed.
class StageStatsRecorder {
public:
    /// False from ok() when the file cannot be opened (logged).
    explicit StageStatsRecorder(const std::string& path);
    ~StageStatsRecorder();
    StageStatsRecorder(const StageStatsRecorder&) = delete;
    StageStatsRecorder& operator=(const StageStatsRecorder&) = delete;

    bool ok() const { return out_.is_open(); }
    /// After each frame: takes the opening figures when a scene has opened in it.
    void AfterFrame();
    /// Writes the line of the `ordinal`-th cleared stage (1-based).
    void Record(size_t ordinal, const StageSummary& summary);

private:
    /// Error lines kept in full per stage; the rest are only counted.
    static constexpr size_t KEPT_ERRORS = 5;

    std::ofstream out_;
    engine::Engine* engine_;
    engine::SubscriptionId sceneSubscription_ = 0;
    bool sceneOpened_ = false;
    StageFigures opened_{};
    engine::LogSinkId listener_ = 0;
    std::mutex mutex_;
    int errors_ = 0;
    int warnings_ = 0;
    std::vector<std::string> errorLines_;
};

} // namespace app
