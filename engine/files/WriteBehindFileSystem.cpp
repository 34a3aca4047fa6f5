/*
 * Queues writes in memory and lets one background thread pass them to inner_. A text moves from
 * queued_ to writing_ and then out, or back to queued_ if its write fails; while it is in either,
 * reads and checks of its path are answered from memory. A failure is kept in failures_ until the
 * next WriteAllText to that path throws it, Flush logs it or Delete drops it. mutex_ guards this
 * shared state and is released while the thread writes; wake_ signals the thread, and done_
 * signals callers waiting for a write to end.
 */
#include "engine/files/WriteBehindFileSystem.h"

#include "engine/files/DataFolder.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <exception>
#include <set>
#include <utility>
#include <vector>

namespace engine {

namespace {

/// Splits "folder/name" at its last '/'; a bare name sits in ".".
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Keeps a lone "/", so the root folder does not turn into an empty string.
std::string WithoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

} // namespace

// Run starts during initialisation, so thread_ has to be declared after the members Run uses.
WriteBehindFileSystem::WriteBehindFileSystem(std::unique_ptr<FileSystem> inner,
                                             std::chrono::milliseconds writeInterval)
    : inner_(std::move(inner)), writeInterval_(writeInterval), thread_([this] { Run(); }) {}

WriteBehindFileSystem::~WriteBehindFileSystem() {
    Flush();
    {
        // Set under the lock, so the change cannot fall between Run's test of stop_ and its wait,
        // where the wake-up would be lost.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

// --- Queue ---

void WriteBehindFileSystem::Flush() {
    std::unique_lock lock(mutex_);
    // A write already running does not count as tried for this flush. Example: it started with
    // flushes_ at 3 and this flush is 4. If it fails, Run queues it again at once; the second try
    // is stamped 4 and ends the wait even if it fails too.
    const std::uint64_t flush = ++flushes_;
    for (auto& [path, queued] : queued_) {
        queued.notBefore = {}; // a waiting or failing write goes now, not after its interval or delay
    }
    wake_.notify_all();
    done_.wait(lock, [&] {
        return !writing_ && std::all_of(queued_.begin(), queued_.end(), [&](const auto& entry) {
            return entry.second.triedInFlush >= flush;
        });
    });
    LogUnreported(lock);
}

std::size_t WriteBehindFileSystem::PendingCount() const {
    const std::lock_guard lock(mutex_);
    // A path counts twice while one text is being written and a newer one is queued.
    return queued_.size() + (writing_ ? 1 : 0);
}

void WriteBehindFileSystem::Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        const Clock::time_point now = Clock::now();
        auto next = queued_.end();
        std::optional<Clock::time_point> retry;
        for (auto it = queued_.begin(); it != queued_.end(); ++it) {
            if (it->second.notBefore > now) {
                // Entries not yet due only set the wake-up time; among those that are due, the
                // lowest order goes first.
                retry = retry ? std::min(*retry, it->second.notBefore) : it->second.notBefore;
            } else if (next == queued_.end() || it->second.order < next->second.order) {
                next = it;
            }
        }
        if (next == queued_.end()) {
            threadWaiting_ = true;
            // With nothing queued this is the maximum, so a new write wakes the thread.
            sleepingUntil_ = retry.value_or(Clock::time_point::max());
            if (retry) {
                wake_.wait_until(lock, *retry);
            } else {
                wake_.wait(lock);
            }
            threadWaiting_ = false;
            continue;
        }

        Queued entry = std::move(next->second);
        // Kept in writing_ so that PendingText still finds the text while the lock is released.
        // The path reference below points into it and must not be used after the reset.
        writing_.emplace(next->first, std::move(entry.text));
        queued_.erase(next);
        entry.triedInFlush = flushes_;
        writingDeleted_ = false;
        const std::string& path = writing_->first;
        lastStarted_.insert_or_assign(path, now);
        lock.unlock();
        std::optional<FileError> error;
        try {
            inner_->WriteAllText(path, writing_->second);
        } catch (const FileError& e) {
            error = e;
        } catch (const std::exception&) {
            // Other exceptions become an I/O error as well; one that left Run would end the
            // program.
            error = FileError("write", path, std::make_error_code(std::errc::io_error));
        }
        lock.lock();

        // A newer text queued meanwhile, or a delete, supersedes a failed one; else it is tried again.
        if (error && !writingDeleted_) {
            failures_.insert_or_assign(path, *error);
            if (!queued_.contains(path)) {
                entry.text = std::move(writing_->second);
                // A flush that began during the write waits for this entry: try it again at once.
                entry.notBefore =
                    flushes_ > entry.triedInFlush ? Clock::time_point{} : Clock::now() + RETRY_DELAY;
                queued_.emplace(path, std::move(entry));
            }
        }
        // Reset under the same lock as the requeue, so readers never find a failed text in neither
        // place.
        writing_.reset();
        done_.notify_all();
    }
}

WriteBehindFileSystem::Clock::time_point WriteBehindFileSystem::NextWriteTime(const std::string& path) const {
    const auto last = lastStarted_.find(path);
    // The interval runs from the start of the last write, failed or not. A path without one gets
    // the zero time point, which makes it due at once.
    return last == lastStarted_.end() ? Clock::time_point{} : last->second + writeInterval_;
}

const std::string* WriteBehindFileSystem::PendingText(const std::string& path) const {
    // The queue comes first because its text is newer than the one being written. The pointer is
    // valid only while mutex_ is held.
    if (auto found = queued_.find(path); found != queued_.end()) {
        return &found->second.text;
    }
    if (writing_ && writing_->first == path) {
        return &writing_->second;
    }
    return nullptr;
}

void WriteBehindFileSystem::LogUnreported(std::unique_lock<std::mutex>& lock) {
    if (failures_.empty()) {
        return;
    }
    std::map<std::string, FileError> failures;
    // Swapping empties failures_, so each failure is logged once.
    failures.swap(failures_);
    // A log sink may come back to the file system: no lock held while it runs.
    lock.unlock();
    for (const auto& [path, error] : failures) {
        Log::Error("A queued write failed: {}", error.what());
    }
    lock.lock();
}

// --- FileSystem ---

std::string WriteBehindFileSystem::ReadAllText(const std::string& path) {
    {
        const std::lock_guard lock(mutex_);
        if (const std::string* text = PendingText(path)) {
            return *text;
        }
    }
    return inner_->ReadAllText(path);
}

void WriteBehindFileSystem::WriteAllText(const std::string& path, std::string_view data) {
    std::optional<FileError> earlier;
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        // An entry that is already queued keeps its order and only gets the new text. Writing A, B
        // and A again leaves two writes, with A still first.
        auto [it, fresh] = queued_.try_emplace(path);
        if (fresh) {
            it->second.order = nextOrder_++;
        }
        it->second.text.assign(data);
        // A newer text does not wait out a failed one's retry delay, only the file's write interval.
        it->second.notBefore = NextWriteTime(path);
        // A thread busy writing looks at the queue again when it is done, and a sleeping one that wakes by
        // itself before this write is due needs no call either: waking it costs a system call.
        wake = threadWaiting_ && it->second.notBefore < sleepingUntil_;
        if (auto failed = failures_.find(path); failed != failures_.end()) {
            earlier = failed->second;
            failures_.erase(failed);
        }
    }
    if (wake) {
        wake_.notify_one();
    }
    if (earlier) {
        // This reports an earlier attempt; the new data is queued all the same.
        throw *earlier;
    }
}

bool WriteBehindFileSystem::Exists(const std::string& path) {
    {
        const std::lock_guard lock(mutex_);
        if (PendingText(path) != nullptr) {
            return true;
        }
    }
    return inner_->Exists(path);
}

bool WriteBehindFileSystem::Holds(const std::string& path, std::string_view text) {
    {
        const std::lock_guard lock(mutex_);
        if (const std::string* pending = PendingText(path)) {
            return *pending == text;
        }
    }
    return inner_->Holds(path, text);
}

void WriteBehindFileSystem::Delete(const std::string& path) {
    std::unique_lock lock(mutex_);
    queued_.erase(path);
    failures_.erase(path);
    // Forgetting the start time lets a file written again after the delete go out without waiting
    // for the interval.
    lastStarted_.erase(path);
    if (writing_ && writing_->first == path) {
        // Tells Run to drop the text if its write fails, instead of queueing it again and
        // recording the failure.
        writingDeleted_ = true;
        done_.wait(lock, [&] { return !writing_ || writing_->first != path; });
        // The wait released the lock, so the path may have been queued again.
        queued_.erase(path);
    }
    // Under the lock, so that the thread cannot start on this path before it is gone.
    inner_->Delete(path);
}

std::vector<std::string> WriteBehindFileSystem::List(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> listed = inner_->List(folder, pattern);
    // SplitPath returns folders without a final slash, so "saves/" must become "saves" to compare
    // equal.
    const std::string wanted = WithoutTrailingSlash(folder);
    // The set lists a file once when it is both on disk and queued, and sorts the names.
    std::set<std::string> names;
    for (const std::string& path : listed) {
        names.insert(SplitPath(path).second);
    }
    {
        const std::lock_guard lock(mutex_);
        const auto add = [&](const std::string& path) {
            auto [in, name] = SplitPath(path);
            if (in == wanted && MatchesGlob(name, pattern)) {
                names.insert(std::move(name));
            }
        };
        for (const auto& [path, queued] : queued_) {
            add(path);
        }
        if (writing_) {
            add(writing_->first);
        }
    }
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) {
        paths.push_back(JoinPath(folder, name));
    }
    return paths;
}

void WriteBehindFileSystem::CreateFolder(const std::string& path) {
    // Not queued: the folder is there before a write queued afterwards can start, and errors reach
    // the caller directly.
    inner_->CreateFolder(path);
}

} // namespace engine
