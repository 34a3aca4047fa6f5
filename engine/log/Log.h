#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

/// Severity of a log line, lowest first.
enum class LogLevel : std::uint8_t { Info, Warning, Error };

/// The level's lower-case name: "info", "warning" or "error".
std::string_view LogLevelName(LogLevel level);

/// The line as standard error and log files show it, without newline: information lines plain,
/// others prefixed ("[warning] disk almost full").
std::string FormatLogLine(LogLevel level, std::string_view message);

/// Receives a line's level and message (no prefix, no newline); the message is valid during the call.
using LogCallback = std::function<void(LogLevel level, std::string_view message)>;

/// Names a sink or listener added to the log; 0 never names one.
using LogSinkId = std::uint64_t;

/// The process-wide log: usable from anywhere and any thread, before and after the engine exists.
///
/// Each line goes first to standard error (on by default, information and above), then to every sink
/// and listener whose minimum level it reaches, in the order they were added. Sinks and listeners are
/// called on the logging thread while the log's lock is held, one line at a time; they must not wait
/// for another thread that logs. A line logged from inside a sink or listener is delivered after the
/// current line; lines logged while delivering such a line are dropped, so a listener that logs on
/// every line cannot loop. Adding or removing sinks from inside a callback is allowed: a sink added
/// then first sees the next line, a sink removed gets no further line. An exception thrown by a sink
/// is swallowed.
class Log {
public:
    Log() = delete;

    // --- Writing ---

    /// Sends message at level to standard error, sinks and listeners.
    static void Write(LogLevel level, std::string_view message);
    /// Logs an information line.
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    /// Logs a warning line.
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    /// Logs an error line.
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }

    /// Logs an information line formatted by fmt (the format is checked at compile time).
    template <class First, class... Rest>
    static void Info(fmt::format_string<First, Rest...> format, First&& first, Rest&&... rest) {
        Write(LogLevel::Info, fmt::format(format, std::forward<First>(first), std::forward<Rest>(rest)...));
    }
    /// Logs a warning line formatted by fmt.
    template <class First, class... Rest>
    static void Warning(fmt::format_string<First, Rest...> format, First&& first, Rest&&... rest) {
        Write(LogLevel::Warning,
              fmt::format(format, std::forward<First>(first), std::forward<Rest>(rest)...));
    }
    /// Logs an error line formatted by fmt.
    template <class First, class... Rest>
    static void Error(fmt::format_string<First, Rest...> format, First&& first, Rest&&... rest) {
        Write(LogLevel::Error, fmt::format(format, std::forward<First>(first), std::forward<Rest>(rest)...));
    }

    // --- Sinks and listeners ---

    /// Adds a sink that receives every line at or above minimum, until RemoveSink.
    static LogSinkId AddSink(LogCallback sink, LogLevel minimum);
    /// Adds a sink appending FormatLogLine lines to the file at path, flushed line by line so a crash
    /// keeps them; if the file cannot be opened, logs an error and returns nothing. A later write
    /// failure is logged once as a warning.
    static std::optional<LogSinkId> AddFileSink(const std::filesystem::path& path,
                                                LogLevel minimum = LogLevel::Info);
    /// Removes a sink or listener; false if id names none. Its callback is destroyed before this
    /// returns, or, when called from inside a callback, once the current line is delivered.
    static bool RemoveSink(LogSinkId id);
    /// Changes a sink's minimum level; false if id names none.
    static bool SetSinkLevel(LogSinkId id, LogLevel minimum);
    /// Adds a listener for every line (a sink with minimum Info).
    static LogSinkId AddListener(LogCallback listener);
    /// Removes a listener; false if id names none.
    static bool RemoveListener(LogSinkId id);

    // --- Standard error ---

    /// Sets the lowest level written to standard error (Info at start).
    static void SetStderrLevel(LogLevel minimum);
    /// Turns standard error output on or off (on at start); sinks and listeners are unaffected.
    static void SetStderrEnabled(bool enabled);
    /// The lowest level written to standard error.
    static LogLevel StderrLevel();
    /// Whether lines go to standard error at all.
    static bool StderrEnabled();
};

} // namespace engine
