/*
 * Keeps log lines in memory by registering a callback with Log and removing it on destruction. Log
 * runs the callback on the logging thread while holding its own lock, and the callback then takes
 * the capture's mutex to append. The queries take only that mutex and call nothing in Log while
 * holding it, so the two locks cannot deadlock.
 */
#include "engine/log/LogCapture.h"

#include <algorithm>

namespace engine {

ScopedLogListener::ScopedLogListener(LogCallback listener, LogLevel minimum)
    : id_(Log::AddSink(std::move(listener), minimum)) {}

ScopedLogListener::~ScopedLogListener() {
    // Waits for Log's lock, so a line being delivered on another thread finishes before whatever
    // the callback captured can go away.
    Log::RemoveSink(id_);
}

LogCapture::LogCapture(LogLevel minimum)
    : listener_(
          [this](LogLevel level, std::string_view message) {
              // Its own lock: the test thread reads lines while a worker thread may still log.
              const std::lock_guard lock(mutex_);
              lines_.push_back({level, std::string(message)});
          },
          minimum) {}

std::vector<LogLine> LogCapture::Lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> LogCapture::Messages() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> messages;
    messages.reserve(lines_.size());
    for (const LogLine& line : lines_) {
        messages.push_back(line.message);
    }
    return messages;
}

bool LogCapture::Contains(std::string_view text) const {
    const std::lock_guard lock(mutex_);
    // An empty text is found at position 0, so one captured line is enough for true; with no lines
    // the answer is false.
    return std::any_of(lines_.begin(), lines_.end(),
                       [text](const LogLine& line) { return line.message.find(text) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    const std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(), [level, text](const LogLine& line) {
        return line.level == level && line.message.find(text) != std::string::npos;
    });
}

std::size_t LogCapture::Count(LogLevel level) const {
    const std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(
        lines_.begin(), lines_.end(), [level](const LogLine& line) { return line.level == level; }));
}

void LogCapture::Clear() {
    const std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace engine
