#pragma once

#include "engine/log/Log.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A listener added for the lifetime of this object.
class ScopedLogListener {
public:
    /// Adds listener for lines at or above minimum until this object is destroyed.
    explicit ScopedLogListener(LogCallback listener, LogLevel minimum = LogLevel::Info);
    /// Removes the listener.
    ~ScopedLogListener();
    ScopedLogListener(const ScopedLogListener&) = delete;
    ScopedLogListener& operator=(const ScopedLogListener&) = delete;

    /// The listener's id in the log.
    LogSinkId Id() const { return id_; }

private:
    LogSinkId id_;
};

/// One captured line.
struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string message;

    bool operator==(const LogLine&) const = default;
};

/// Collects the lines logged while it lives (from any thread), for tests.
class LogCapture {
public:
    /// Starts collecting lines at or above minimum.
    explicit LogCapture(LogLevel minimum = LogLevel::Info);
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// The lines so far, oldest first (a copy).
    std::vector<LogLine> Lines() const;
    /// The messages so far, oldest first, without levels.
    std::vector<std::string> Messages() const;
    /// Whether any line so far contains text.
    bool Contains(std::string_view text) const;
    /// Whether any line of level so far contains text.
    bool Contains(LogLevel level, std::string_view text) const;
    /// How many lines of exactly level so far.
    std::size_t Count(LogLevel level) const;
    /// Forgets the lines so far.
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    // Last, so it is removed before the lines it writes into are destroyed.
    ScopedLogListener listener_;
};

} // namespace engine
