#pragma once

#include "engine/routines/Routine.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

struct TimeState;

/// Runs the routines of one engine context. Routines resume in start order, in three passes per frame:
/// frame waits, then time waits, then conditions (and awaited routines).
class RoutineScheduler {
public:
    explicit RoutineScheduler(const TimeState& time) : time_(&time) {}
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    /// Takes the routine over and runs its body at once up to its first wait. `owner` may be null (an
    /// engine-level routine that only ends by itself or by Stop).
    RoutineHandle Start(Routine routine, Component* owner);

    /// Stops a routine: it is never resumed again. Unknown or ended handles are ignored.
    void Stop(RoutineHandle handle);

    /// Stops every routine started for `owner`.
    void StopAll(const Component* owner);

    /// True while the routine has neither ended nor been stopped.
    bool IsRunning(RoutineHandle handle) const;

    /// Number of routines that have neither ended nor been stopped.
    size_t RunningCount() const;
    /// The owners of those routines, one entry per routine (null for an engine-level one); for figures of
    /// long runs, not for game logic.
    std::vector<const Component*> RunningOwners() const;

    /// The routine phase of a frame: resumes every routine whose wait is over.
    void ResumeDue();

    /// The clock the waits are measured against.
    const TimeState& time() const { return *time_; }

    /// Frees the frames of stopped routines. Call only where no routine body is on the stack.
    void CollectStopped();

private:
    struct Entry {
        uint64_t id = 0;
        Routine::Handle handle;
        Component* owner = nullptr;
        bool stopped = false;
        bool running = false;
        /// The kind of the routine's wait, copied from its promise after each resume (only a resume
        /// changes it), so that each pass passes over the routines waiting on something else without
        /// reading their coroutine frames.
        RoutineWait::Kind wait = RoutineWait::Kind::None;
    };

    bool Resume(Entry& entry);
    bool IsDue(Entry& entry, RoutineWait::Kind pass);
    void Finish(Entry& entry);

    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<uint64_t, Entry*> running_;
    uint64_t lastId_ = 0;
    const TimeState* time_;
};

} // namespace engine
