/*
 * Holds a bounded history of log lines and works out which of them to show. Add stamps each line
 * with a serial and a time and stores it; VisibleLines later copies out those that pass the pause
 * mark, the level switches and the text filter, and CopyText formats that copy. One mutex guards
 * the lines, filters, pause mark and error count. ThreeFingerTap is separate: it follows fingers
 * going down and up, and takes no lock.
 */
#include "app/dev/LogConsoleModel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace app::dev {

namespace {

// Works byte by byte. The cast to unsigned char matters because std::tolower is undefined for
// negative values other than EOF.
std::string Lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The needle must already be lowered, since only the text's side is lowered here: a needle "Err"
// would match nothing, while "err" finds "Error".
bool ContainsIgnoringCase(std::string_view text, std::string_view loweredNeedle) {
    if (loweredNeedle.empty()) {
        return true;
    }
    const auto found =
        std::search(text.begin(), text.end(), loweredNeedle.begin(), loweredNeedle.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
        });
    return found != text.end();
}

// Levels numbered above 2 share the last of the three switches, which keeps the index inside
// levelsShown_.
size_t LevelIndex(engine::LogLevel level) {
    return std::min<size_t>(static_cast<size_t>(level), 2);
}

} // namespace

// At least 1, so that when Add finds the deque full there is a line to pop.
LogConsoleModel::LogConsoleModel(size_t capacity) : capacity_(std::max<size_t>(capacity, 1)) {}

// The listener captured `this`, so it has to be gone before the members are destroyed.
LogConsoleModel::~LogConsoleModel() {
    if (listener_) {
        engine::Log::RemoveListener(*listener_);
    }
}

// --- Lines ---

void LogConsoleModel::Listen() {
    // Not under lock_: the log takes its own lock first and then calls Add, which takes lock_.
    if (listener_) {
        return;
    }
    // The log calls this under its own lock, on the logging thread: it only stores.
    listener_ = engine::Log::AddListener(
        [this](engine::LogLevel level, std::string_view message) { Add(level, message); });
}

// The time is taken before the lock, so lines from two threads may be stored with slightly swapped
// seconds; the serial gives the order of arrival. With a capacity of 3, a fourth line leaves
// serials 2, 3 and 4 and a dropped count of 1.
void LogConsoleModel::Add(engine::LogLevel level, std::string_view message, std::optional<double> seconds) {
    const double at =
        seconds.value_or(std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
    const std::lock_guard guard(lock_);
    if (lines_.size() >= capacity_) {
        lines_.pop_front();
        ++dropped_;
    }
    lines_.push_back({nextSerial_++, level, at, std::string(message)});
    if (!open_ && level == engine::LogLevel::Error) {
        ++unseenErrors_;
    }
}

// Serials carry on from where they were, so a pause mark stays comparable with later lines. The
// dropped count and the unseen errors are kept too.
void LogConsoleModel::Clear() {
    const std::lock_guard guard(lock_);
    lines_.clear();
}

size_t LogConsoleModel::lineCount() const {
    const std::lock_guard guard(lock_);
    return lines_.size();
}

std::uint64_t LogConsoleModel::droppedCount() const {
    const std::lock_guard guard(lock_);
    return dropped_;
}

// --- What is shown ---

void LogConsoleModel::SetLevelShown(engine::LogLevel level, bool shown) {
    const std::lock_guard guard(lock_);
    levelsShown_[LevelIndex(level)] = shown;
}

bool LogConsoleModel::levelShown(engine::LogLevel level) const {
    const std::lock_guard guard(lock_);
    return levelsShown_[LevelIndex(level)];
}

void LogConsoleModel::SetTextFilter(std::string text) {
    const std::lock_guard guard(lock_);
    // Lowered before the move below, which leaves `text` unspecified.
    loweredFilter_ = Lowered(text);
    textFilter_ = std::move(text);
}

std::string LogConsoleModel::textFilter() const {
    const std::lock_guard guard(lock_);
    return textFilter_;
}

void LogConsoleModel::SetPaused(bool paused) {
    const std::lock_guard guard(lock_);
    // The mark is the last serial given out: 7 when the next is 8, or 0 before the first line,
    // which shows nothing. Pausing again keeps the earlier mark.
    if (paused && !pausedAt_) {
        pausedAt_ = nextSerial_ - 1;
    } else if (!paused) {
        pausedAt_.reset();
    }
}

bool LogConsoleModel::paused() const {
    const std::lock_guard guard(lock_);
    return pausedAt_.has_value();
}

// The caller holds lock_. Locking here as well would lock a non-recursive mutex twice.
bool LogConsoleModel::Passes(const ConsoleLine& line, std::uint64_t lastSerial) const {
    return line.serial <= lastSerial && levelsShown_[LevelIndex(line.level)] &&
           ContainsIgnoringCase(line.message, loweredFilter_);
}

std::vector<ConsoleLine> LogConsoleModel::VisibleLines() const {
    const std::lock_guard guard(lock_);
    // When not paused the limit is the newest serial, so it excludes no line.
    const std::uint64_t last = pausedAt_.value_or(nextSerial_ - 1);
    std::vector<ConsoleLine> out;
    for (const ConsoleLine& line : lines_) {
        if (Passes(line, last)) {
            out.push_back(line);
        }
    }
    return out;
}

// Takes no lock itself: VisibleLines has released it by the time the copies are formatted.
std::string LogConsoleModel::CopyText() const {
    std::string text;
    for (const ConsoleLine& line : VisibleLines()) {
        text += FormatLine(line);
        text += '\n';
    }
    return text;
}

std::string LogConsoleModel::FormatLine(const ConsoleLine& line) {
    return fmt::format("{:8.3f} [{}] {}", line.seconds, engine::LogLevelName(line.level), line.message);
}

// --- Open or closed ---

void LogConsoleModel::SetOpen(bool open) {
    const std::lock_guard guard(lock_);
    open_ = open;
    // Cleared under the same lock as open_, so an error arriving meanwhile is either counted
    // before the reset or sees the console open.
    if (open) {
        unseenErrors_ = 0;
    }
}

bool LogConsoleModel::open() const {
    const std::lock_guard guard(lock_);
    return open_;
}

int LogConsoleModel::unseenErrors() const {
    const std::lock_guard guard(lock_);
    return unseenErrors_;
}

// --- ThreeFingerTap ---

void ThreeFingerTap::FingerDown(std::int64_t fingerId, double seconds) {
    // The first finger down starts a new gesture and forgets the last one's peak.
    if (down_.empty()) {
        firstDown_ = seconds;
        peak_ = 0;
    }
    // A repeated down for a finger already held must not raise the peak.
    if (std::find(down_.begin(), down_.end(), fingerId) == down_.end()) {
        down_.push_back(fingerId);
    }
    peak_ = std::max(peak_, static_cast<int>(down_.size()));
}

bool ThreeFingerTap::FingerUp(std::int64_t fingerId, double seconds) {
    const auto found = std::find(down_.begin(), down_.end(), fingerId);
    if (found == down_.end()) {
        return false;
    }
    down_.erase(found);
    // Decided only when the last finger lifts. Fingers down at 1.00, 1.05 and 1.10 with the last
    // up at 1.50 take 0.50 seconds and count; a last lift at 1.70 is too late, and a fourth finger
    // held with them makes the peak 4.
    return down_.empty() && peak_ == 3 && seconds - firstDown_ <= MAX_SECONDS;
}

} // namespace app::dev
