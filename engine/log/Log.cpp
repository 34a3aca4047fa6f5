#include "engine/log/Log.h"

#include "engine/log/RepeatFilter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

namespace {

struct SinkEntry {
    LogSinkId id = 0;
    LogCallback callback;
    LogLevel minimum = LogLevel::Info;
    bool removed = false;
};

struct PendingLine {
    LogLevel level = LogLevel::Info;
    std::string message;
};

struct LogState {
    // Recursive so that a callback on the delivering thread may add or remove sinks; lines it logs
    // are queued rather than delivered inside the current line (see Write).
    std::recursive_mutex mutex;
    // Shared pointers so an entry, and the callback running inside it, stays put when a callback
    // adds a sink and the vector grows.
    std::vector<std::shared_ptr<SinkEntry>> sinks;
    LogSinkId nextId = 1;
    bool stderrEnabled = true;
    LogLevel stderrMinimum = LogLevel::Info;
    // Only the thread holding the mutex reads these, so they describe that thread's delivery.
    bool delivering = false;
    bool deliveringQueued = false;
    bool sinksRemoved = false;
    std::vector<PendingLine> pending;
    // A fault that repeats every frame or every flush (a full disk) would bury the terminal: identical
    // error lines show once, then with their count at most once a minute. Sinks and listeners see every
    // line; those that forward further (the crash reporter) collapse for themselves.
    RepeatFilter stderrRepeats{60};
};

LogState& State() {
    // Never destroyed: code may log from static destructors after main returns, and file sinks
    // flush every line, so nothing is lost by not closing them.
    static auto* state = new LogState();
    return *state;
}

void DeliverLine(LogState& state, LogLevel level, std::string_view message) {
    std::optional<std::string> shown;
    if (state.stderrEnabled && level >= state.stderrMinimum && level == LogLevel::Error) {
        shown = state.stderrRepeats.Pass(message);
    }
    if (state.stderrEnabled && level >= state.stderrMinimum && (level != LogLevel::Error || shown)) {
        std::string line = FormatLogLine(level, shown ? std::string_view(*shown) : message);
        line += '\n';
        // One write per line keeps lines from different processes sharing the terminal whole.
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    // Sinks added by a callback wait for the next line; careful, callbacks may grow the list.
    const std::size_t count = state.sinks.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::shared_ptr<SinkEntry> entry = state.sinks[i];
        if (entry->removed || level < entry->minimum) {
            continue;
        }
        try {
            entry->callback(level, message);
        } catch (...) {
            // Logging is called from everywhere, including error paths; a failing sink must not turn
            // a log line into a new failure for its caller.
        }
    }
}

void EraseRemovedSinks(LogState& state) {
    if (!state.sinksRemoved) {
        return;
    }
    state.sinksRemoved = false;
    // The callbacks die after the list is whole again, in case one logs from its destructor.
    std::vector<std::shared_ptr<SinkEntry>> removed;
    for (auto& entry : state.sinks) {
        if (entry->removed) {
            removed.push_back(std::move(entry));
        }
    }
    std::erase(state.sinks, nullptr);
    removed.clear();
}

struct DeliveryScope {
    LogState& state;
    explicit DeliveryScope(LogState& s) : state(s) { state.delivering = true; }
    ~DeliveryScope() {
        state.pending.clear();
        state.deliveringQueued = false;
        state.delivering = false;
        EraseRemovedSinks(state);
    }
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;
};

class FileSink {
public:
    FileSink(std::FILE* file, std::string pathText) : file_(file), pathText_(std::move(pathText)) {}
    ~FileSink() { std::fclose(file_); }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    void Write(LogLevel level, std::string_view message) {
        std::string line = FormatLogLine(level, message);
        line += '\n';
        // Flushed per line so a crash right after keeps it.
        const bool written =
            std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fflush(file_) == 0;
        if (!written && !failureReported_) {
            failureReported_ = true;
            // Logged from inside delivery, so it reaches the other sinks after this line.
            Log::Warning("log file '{}' could not be written: {}", pathText_, std::strerror(errno));
        }
    }

private:
    std::FILE* file_;
    std::string pathText_;
    bool failureReported_ = false;
};

} // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "unknown";
}

std::string FormatLogLine(LogLevel level, std::string_view message) {
    if (level == LogLevel::Info) {
        return std::string(message);
    }
    return fmt::format("[{}] {}", LogLevelName(level), message);
}

// --- Writing ---

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    if (state.delivering) {
        // Logged by a sink or listener of the line being delivered on this thread. Delivering it now
        // would hand sinks a second line in the middle of the first; queue it once, and drop lines
        // logged while the queue is delivered, so no callback can chain lines for ever.
        if (!state.deliveringQueued) {
            state.pending.push_back({level, std::string(message)});
        }
        return;
    }
    const DeliveryScope scope(state);
    DeliverLine(state, level, message);
    state.deliveringQueued = true;
    // Careful: nothing is queued while the queue is delivered, so the indices stay valid.
    for (std::size_t i = 0; i < state.pending.size(); ++i) {
        DeliverLine(state, state.pending[i].level, state.pending[i].message);
    }
}

// --- Sinks and listeners ---

LogSinkId Log::AddSink(LogCallback sink, LogLevel minimum) {
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    const LogSinkId id = state.nextId++;
    state.sinks.push_back(std::make_shared<SinkEntry>(SinkEntry{id, std::move(sink), minimum, false}));
    return id;
}

std::optional<LogSinkId> Log::AddFileSink(const std::filesystem::path& path, LogLevel minimum) {
    // Binary append: lines end in \n on every platform, and earlier runs' lines stay.
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) {
        const int reason = errno;
        Error("cannot open log file '{}': {}", path.string(), std::strerror(reason));
        return std::nullopt;
    }
    auto sink = std::make_shared<FileSink>(file, path.string());
    return AddSink([sink](LogLevel level, std::string_view message) { sink->Write(level, message); },
                   minimum);
}

bool Log::RemoveSink(LogSinkId id) {
    LogState& state = State();
    std::shared_ptr<SinkEntry> removed;
    {
        const std::lock_guard lock(state.mutex);
        const auto it =
            std::find_if(state.sinks.begin(), state.sinks.end(),
                         [id](const std::shared_ptr<SinkEntry>& entry) { return entry->id == id; });
        if (it == state.sinks.end() || (*it)->removed) {
            return false;
        }
        if (state.delivering) {
            // Careful: the list is being traversed (maybe this very callback is running); mark it,
            // and the delivery erases it when the line is done.
            (*it)->removed = true;
            state.sinksRemoved = true;
            return true;
        }
        removed = std::move(*it);
        state.sinks.erase(it);
    }
    // The callback is destroyed here, outside the lock, in case its captures log on destruction.
    removed.reset();
    return true;
}

bool Log::SetSinkLevel(LogSinkId id, LogLevel minimum) {
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    for (const auto& entry : state.sinks) {
        if (entry->id == id && !entry->removed) {
            entry->minimum = minimum;
            return true;
        }
    }
    return false;
}

LogSinkId Log::AddListener(LogCallback listener) {
    return AddSink(std::move(listener), LogLevel::Info);
}

bool Log::RemoveListener(LogSinkId id) {
    return RemoveSink(id);
}

// --- Standard error ---

void Log::SetStderrLevel(LogLevel minimum) {
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    state.stderrMinimum = minimum;
}

void Log::SetStderrEnabled(bool enabled) {
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    state.stderrEnabled = enabled;
}

LogLevel Log::StderrLevel() {
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    return state.stderrMinimum;
}

bool Log::StderrEnabled() {
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    return state.stderrEnabled;
}

} // namespace engine
