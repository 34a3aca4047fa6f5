#pragma once

#include "engine/files/FileSystem.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace engine {

/// A FileSystem whose writes are done by a thread of its own, through another file system (the real one:
/// atomic, synced). WriteAllText returns once the text is queued; only the newest text of each file is
/// kept, so a caller that saves faster than the disk syncs writes less, never less safely: every text
/// that reaches the disk is written whole and synced by the inner file system.
///
/// One file is written at most once per write interval of real time (MIN_WRITE_INTERVAL by default): a
/// file saved again sooner waits, holding only its newest text, until the interval since its last write
/// has passed; other files go on meanwhile. A file's first write, and every write after a quiet interval,
/// starts at once. What a crash can lose: per file, the saves of the last interval (and the write under
/// way), never a file's whole content; the files on the disk may be from moments up to an interval apart.
/// A game saving once a second at real time never waits; played faster (headless), it writes far less.
///
/// Every other operation sees the files as if the queued writes had been done: a read of a queued file
/// returns its queued text, Exists finds it, List names it, Delete drops it (after a write already under
/// way has ended).
///
/// A background write that fails leaves the file as it was and is tried again after RETRY_DELAY; its
/// FileError is thrown by the next WriteAllText of that file (after the new text is queued), so the
/// caller reports it as it would a write of its own. Flush and the destructor log failures nobody has
/// been told about. Safe to call from several threads.
class WriteBehindFileSystem : public FileSystem {
public:
    /// Real time before a failed write is tried again.
    static constexpr std::chrono::milliseconds RETRY_DELAY{1000};
    /// Real time from the start of one write of a file to the earliest start of its next.
    static constexpr std::chrono::milliseconds MIN_WRITE_INTERVAL{250};

    /// Starts the writing thread over inner; writeInterval as MIN_WRITE_INTERVAL (0: no wait).
    explicit WriteBehindFileSystem(std::unique_ptr<FileSystem> inner,
                                   std::chrono::milliseconds writeInterval = MIN_WRITE_INTERVAL);
    WriteBehindFileSystem(const WriteBehindFileSystem&) = delete;
    WriteBehindFileSystem& operator=(const WriteBehindFileSystem&) = delete;
    /// Flushes, then stops the thread.
    ~WriteBehindFileSystem() override;

    // --- Queue ---

    /// Returns once every write queued before the call has been done or has failed once more (a waiting
    /// one is written at once, without its interval or retry delay); failures are logged as errors here.
    void Flush();
    /// How many files have a write queued or under way.
    std::size_t PendingCount() const;

    // --- FileSystem ---

    std::string ReadAllText(const std::string& path) override;
    void WriteAllText(const std::string& path, std::string_view data) override;
    bool Exists(const std::string& path) override;
    bool Holds(const std::string& path, std::string_view text) override;
    void Delete(const std::string& path) override;
    std::vector<std::string> List(const std::string& folder, const std::string& pattern) override;
    void CreateFolder(const std::string& path) override;

private:
    using Clock = std::chrono::steady_clock;

    struct Queued {
        std::string text;
        /// Order of first queueing: the oldest waiting file is written first, so none is starved.
        std::uint64_t order = 0;
        Clock::time_point notBefore{};
        /// The flush that last tried it; Flush waits until each entry has been tried in its turn.
        std::uint64_t triedInFlush = 0;
    };

    void Run();
    /// The text a reader should see for path, queued or being written; none when the disk has it.
    const std::string* PendingText(const std::string& path) const;
    /// Logs failures no writer has been told about. Holds the lock.
    void LogUnreported(std::unique_lock<std::mutex>& lock);
    /// The earliest start of path's next write by the interval. Holds the lock.
    Clock::time_point NextWriteTime(const std::string& path) const;

    std::unique_ptr<FileSystem> inner_;
    const Clock::duration writeInterval_;
    mutable std::mutex mutex_;
    std::condition_variable wake_; // the thread: something to write, or stop
    std::condition_variable done_; // callers: a write ended
    std::map<std::string, Queued> queued_;
    std::optional<std::pair<std::string, std::string>> writing_; // path and text under way
    std::map<std::string, FileError> failures_;                  // not yet reported, by path
    std::map<std::string, Clock::time_point> lastStarted_;       // start of each file's last write
    std::uint64_t nextOrder_ = 0;
    std::uint64_t flushes_ = 0;
    bool threadWaiting_ = false; // the thread sleeps on wake_: only then does a new write need a wake-up
    Clock::time_point sleepingUntil_ = Clock::time_point::max(); // when the sleeping thread wakes by itself
    bool writingDeleted_ = false; // the file under way was deleted meanwhile: a failure is not retried
    bool stop_ = false;
    std::thread thread_;
};

} // namespace engine
