#pragma once

#include "engine/log/Log.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::dev {

/// One log line as the console keeps it.
struct ConsoleLine {
    /// Counts the lines the console received, from 1.
    std::uint64_t serial = 0;
    engine::LogLevel level = engine::LogLevel::Info;
    /// Real seconds since the console started.
    double seconds = 0;
    std::string message;
};

/// The log console's lines and what the developer chose to see of them: every engine log line with its
/// level and time (from the log's listeners, so it sees what the crash reporter sees), filters by level
/// and by text, pause, clear, the text a copy puts on the clipboard, and the count of error lines that
/// came in while the console was closed. Lines arrive from any thread; everything else is main-thread
/// use, but safe from any thread.
class LogConsoleModel {
public:
    /// Lines kept; past it the oldest go.
    static constexpr size_t DEFAULT_CAPACITY = 5000;

    explicit LogConsoleModel(size_t capacity = DEFAULT_CAPACITY);
    /// Stops listening.
    ~LogConsoleModel();
    LogConsoleModel(const LogConsoleModel&) = delete;
    LogConsoleModel& operator=(const LogConsoleModel&) = delete;

    // --- Lines ---

    /// Receives every engine log line from now on (once, however often it is called); main thread.
    void Listen();
    /// Takes one line, as the listener does; any thread. `seconds` unset uses the console's clock.
    void Add(engine::LogLevel level, std::string_view message, std::optional<double> seconds = std::nullopt);
    /// Forgets every line received so far.
    void Clear();
    /// Lines kept now (shown or not).
    size_t lineCount() const;
    /// Lines dropped for room since the start.
    std::uint64_t droppedCount() const;

    // --- What is shown ---

    void SetLevelShown(engine::LogLevel level, bool shown);
    bool levelShown(engine::LogLevel level) const;
    /// Shows only lines whose message holds `text`, ignoring case; empty shows all.
    void SetTextFilter(std::string text);
    std::string textFilter() const;
    /// While paused the shown lines stay as they were; new lines are still kept and appear on resume.
    void SetPaused(bool paused);
    bool paused() const;
    /// The lines that pass the filters, oldest first; while paused, only those received before the pause.
    std::vector<ConsoleLine> VisibleLines() const;
    /// The shown lines as text, one per line (FormatLine), for the clipboard.
    std::string CopyText() const;
    /// "  12.345 [error] message": seconds, level, message.
    static std::string FormatLine(const ConsoleLine& line);

    // --- Open or closed ---

    /// Opening clears the count of unseen errors.
    void SetOpen(bool open);
    bool open() const;
    /// Error lines received while the console was closed, since it was last open (the badge).
    int unseenErrors() const;

private:
    bool Passes(const ConsoleLine& line, std::uint64_t lastSerial) const;

    const size_t capacity_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    mutable std::mutex lock_;
    std::deque<ConsoleLine> lines_;
    std::uint64_t nextSerial_ = 1;
    std::uint64_t dropped_ = 0;
    std::array<bool, 3> levelsShown_{true, true, true};
    std::string textFilter_;
    std::string loweredFilter_;
    /// The last serial shown while paused.
    std::optional<std::uint64_t> pausedAt_;
    bool open_ = false;
    int unseenErrors_ = 0;
    std::optional<engine::LogSinkId> listener_;
};

/// Tells a tap of three fingers together from other touches: the third finger goes down while the first
/// two are still down, no fourth joins, and all three are up within MAX_SECONDS of the first going down.
class ThreeFingerTap {
public:
    static constexpr double MAX_SECONDS = 0.6;

    /// A finger went down at `seconds`.
    void FingerDown(std::int64_t fingerId, double seconds);
    /// A finger went up at `seconds`; true when that completes a three-finger tap.
    bool FingerUp(std::int64_t fingerId, double seconds);

private:
    std::vector<std::int64_t> down_;
    double firstDown_ = 0;
    int peak_ = 0;
};

} // namespace app::dev
