/*
 * Keeps suspended coroutines in two containers: entries_ owns them in start order, and running_
 * finds by id those that may still be resumed. Start runs a body to its first wait, the awaiter
 * leaves that wait in the promise, and ResumeDue later tests it through IsDue and resumes the
 * body. Stopping takes the id out of running_ at once but leaves the entry in the list until
 * CollectStopped removes it. Awaiting a routine goes through the same Start, and the parent then
 * waits for the child's id to leave running_.
 */
#include "engine/routines/RoutineScheduler.h"

#include "engine/core/Component.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace engine {

namespace {
// Accumulated frame times may land a hair below a deadline that was meant to be reached exactly.
constexpr double DEADLINE_SLACK = 1e-9;
} // namespace

RoutineScheduler::~RoutineScheduler() {
    for (auto& entry : entries_) {
        // Finish empties the handle of an ended routine, so only frames still suspended are
        // destroyed here.
        if (entry->handle) {
            entry->handle.destroy();
        }
    }
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    if (!routine.Valid()) {
        return {};
    }
    auto entry = std::make_unique<Entry>();
    // Counting up before use makes the first id 1, and ids are not reused when routines end.
    entry->id = ++lastId_;
    entry->handle = routine.Release();
    entry->owner = owner;
    // The promise must be filled in before the first resume, because the awaiters inside the body
    // reach the scheduler and the owner through it.
    auto& promise = entry->handle.promise();
    promise.scheduler = this;
    promise.id = entry->id;
    promise.owner = owner;
    // The entry lives on the heap, so this reference survives entries_ growing when the body
    // starts further routines.
    Entry& started = *entry;
    running_[started.id] = &started;
    entries_.push_back(std::move(entry));
    // Runs last, after both containers know the entry: the body may end, be stopped or start
    // others before this returns.
    Resume(started);
    return RoutineHandle{started.id};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    auto it = running_.find(handle.id);
    if (it != running_.end()) {
        // The frame may be on the stack (a routine stopping itself), so it is only marked here and freed
        // at the next safe point.
        it->second->stopped = true;
        running_.erase(it);
    }
}

void RoutineScheduler::StopAll(const Component* owner) {
    // Engine-level routines have a null owner, so without this test a null argument would match
    // and stop all of them.
    if (owner == nullptr || running_.empty()) {
        return;
    }
    for (auto& entry : entries_) {
        if (entry->owner == owner && !entry->stopped) {
            entry->stopped = true;
            // Only running_ shrinks; entries_ keeps its size, so the surrounding loop stays valid.
            running_.erase(entry->id);
        }
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    return running_.count(handle.id) != 0;
}

size_t RoutineScheduler::RunningCount() const {
    return running_.size();
}

std::vector<const Component*> RoutineScheduler::RunningOwners() const {
    std::vector<const Component*> owners;
    owners.reserve(running_.size());
    for (const auto& [id, entry] : running_) {
        owners.push_back(entry->owner);
    }
    return owners;
}

// Runs the body up to its next wait or its end and returns true when it ended, normally or by an
// exception.
bool RoutineScheduler::Resume(Entry& entry) {
    // While this is set, ResumeDue does not enter the body again and CollectStopped does not free
    // its frame.
    entry.running = true;
    entry.handle.resume();
    entry.running = false;
    auto& promise = entry.handle.promise();
    // An exception that left the body is held in the promise. It is rethrown here only to get at
    // its text, so one failing routine is logged and ended while the others go on.
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            Log::Error("Routine of {} failed: {}", entry.owner ? TypeNameOf(*entry.owner) : "engine",
                       e.what());
        } catch (...) {
            Log::Error("Routine of {} failed with an unknown exception",
                       entry.owner ? TypeNameOf(*entry.owner) : "engine");
        }
        promise.error = nullptr;
        Finish(entry);
        return true;
    }
    if (entry.handle.done()) {
        Finish(entry);
        return true;
    }
    entry.wait = promise.wait.kind;
    return false;
}

void RoutineScheduler::Finish(Entry& entry) {
    entry.stopped = true;
    running_.erase(entry.id);
    // The body has returned to us, so its frame is not on the stack and can go now.
    entry.handle.destroy();
    // An empty handle tells the destructor and CollectStopped that the frame is already gone,
    // which prevents a second destroy.
    entry.handle = {};
}

bool RoutineScheduler::IsDue(Entry& entry, RoutineWait::Kind pass) {
    const bool conditionPass = pass == RoutineWait::Kind::Condition;
    // Waits on another routine have no pass of their own and are tested in the condition pass.
    if (entry.wait != pass && !(conditionPass && entry.wait == RoutineWait::Kind::Routine)) {
        return false;
    }
    const TimeState& time = *time_;
    RoutineWait& wait = entry.handle.promise().wait;
    switch (wait.kind) {
    case RoutineWait::Kind::Frames:
        // The target is an absolute frame number, so a frame count that jumps past it still ends
        // the wait.
        return time.frameCount >= wait.targetFrame;
    case RoutineWait::Kind::ScaledSeconds:
    case RoutineWait::Kind::RealSeconds: {
        // A wait begun in an earlier pass of this same frame is left alone until a later frame.
        if (time.frameCount <= wait.sinceFrame) {
            return false;
        }
        const double now = wait.kind == RoutineWait::Kind::ScaledSeconds ? time.time : time.unscaledTime;
        // The deadline counts from the first check, not from the moment of the await: a 2 second
        // wait first checked at time 5.0 ends once the clock reaches 7.0.
        if (!wait.deadlineSet) {
            wait.deadline = now + wait.seconds;
            wait.deadlineSet = true;
        }
        return now + DEADLINE_SLACK >= wait.deadline;
    }
    case RoutineWait::Kind::Condition:
        if (time.frameCount <= wait.sinceFrame) {
            return false;
        }
        return wait.condition() == wait.resumeWhen;
    case RoutineWait::Kind::Routine:
        // A stopped child counts as ended too. A child stands after its parent in the list, so one
        // that ends in the frame pass releases the parent this frame, while one that ends in the
        // condition pass releases it in the next.
        return running_.count(wait.routineId) == 0;
    case RoutineWait::Kind::None:
        break;
    }
    return false;
}

void RoutineScheduler::ResumeDue() {
    for (RoutineWait::Kind pass : {RoutineWait::Kind::Frames, RoutineWait::Kind::ScaledSeconds,
                                   RoutineWait::Kind::RealSeconds, RoutineWait::Kind::Condition}) {
        // Careful: resumed bodies may start routines, which appends to the list being walked; those
        // begin waiting from this frame and are first checked in the next one.
        const size_t count = entries_.size();
        for (size_t i = 0; i < count; ++i) {
            Entry& entry = *entries_[i];
            if (entry.stopped || entry.running) {
                continue;
            }
            bool due = false;
            try {
                due = IsDue(entry, pass);
            } catch (const std::exception& e) {
                Log::Error("Routine condition of {} failed: {}",
                           entry.owner ? TypeNameOf(*entry.owner) : "engine", e.what());
                // A condition that threw would be asked again each frame, so its routine is
                // stopped.
                Stop(RoutineHandle{entry.id});
                continue;
            }
            if (due) {
                Resume(entry);
            }
        }
    }
}

void RoutineScheduler::CollectStopped() {
    // The remaining entries keep their order, which ResumeDue relies on to resume in start order.
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& entry) {
        if (!entry->stopped || entry->running) {
            return false;
        }
        if (entry->handle) {
            entry->handle.destroy();
        }
        return true;
    });
}

// --- Routine and waits ---

bool Routine::await_suspend(Handle awaiting) {
    auto& parent = awaiting.promise();
    ENGINE_ASSERT(parent.scheduler != nullptr, "awaited a routine from a routine that was never started");
    // The child gets the parent's owner, so StopAll for that owner ends both. Its body runs inside
    // this call up to its first wait; an exception there is logged by Resume and the parent simply
    // carries on.
    const RoutineHandle child = parent.scheduler->Start(std::move(*this), parent.owner);
    if (!parent.scheduler->IsRunning(child)) {
        return false; // it ended before its first wait: carry on at once
    }
    // Starts from a fresh wait so that no deadline or condition of the previous one lingers.
    parent.wait = RoutineWait{};
    parent.wait.kind = RoutineWait::Kind::Routine;
    parent.wait.routineId = child.id;
    return true;
}

void detail::WaitAwaiter::await_suspend(Routine::Handle handle) {
    auto& promise = handle.promise();
    ENGINE_ASSERT(promise.scheduler != nullptr, "a routine waited before it was started");
    const TimeState& time = promise.scheduler->time();
    wait.sinceFrame = time.frameCount;
    if (wait.kind == RoutineWait::Kind::Frames) {
        // Turns the relative count into a frame number: WaitFrames(3) awaited in frame 10 gives
        // 13.
        wait.targetFrame += time.frameCount;
    }
    promise.wait = std::move(wait);
}

detail::WaitAwaiter WaitFrames(int frames) {
    detail::WaitAwaiter awaiter;
    awaiter.wait.kind = RoutineWait::Kind::Frames;
    // Zero or a negative count becomes 1, so the routine always gives up at least the current
    // frame.
    awaiter.wait.targetFrame = std::max(1, frames);
    return awaiter;
}

detail::WaitAwaiter WaitSeconds(double seconds) {
    detail::WaitAwaiter awaiter;
    awaiter.wait.kind = RoutineWait::Kind::ScaledSeconds;
    // Not clamped: zero or less is due at the first check, which comes in a later frame.
    awaiter.wait.seconds = seconds;
    return awaiter;
}

detail::WaitAwaiter WaitRealtime(double seconds) {
    detail::WaitAwaiter awaiter;
    // Measured against unscaledTime, where WaitSeconds uses the scaled time.
    awaiter.wait.kind = RoutineWait::Kind::RealSeconds;
    awaiter.wait.seconds = seconds;
    return awaiter;
}

namespace detail {

WaitAwaiter ConditionWait(std::function<bool()> condition, bool resumeWhen) {
    WaitAwaiter awaiter;
    awaiter.wait.kind = RoutineWait::Kind::Condition;
    awaiter.wait.condition = std::move(condition);
    // The result that ends the wait: true waits until the condition holds, false waits for as long
    // as it holds.
    awaiter.wait.resumeWhen = resumeWhen;
    return awaiter;
}

} // namespace detail

} // namespace engine
