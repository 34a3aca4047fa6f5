/*
 * Decides whether a line passes from a table of when each text last passed and how many repeats
 * were held since. No timer runs, so a held count comes out only when the same line arrives again.
 */
#include "engine/log/RepeatFilter.h"

#include <fmt/format.h>

#include <chrono>
#include <iterator>

namespace engine {

RepeatFilter::RepeatFilter(double windowSeconds, Clock clock)
    : windowSeconds_(windowSeconds), clock_(std::move(clock)) {
    if (!clock_) {
        clock_ = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    }
}

std::optional<std::string> RepeatFilter::Pass(std::string_view line) {
    const double now = clock_();
    const auto found = lines_.find(std::string(line));
    if (found == lines_.end()) {
        if (lines_.size() >= MAX_REMEMBERED) {
            // A flood of distinct lines must not grow the table for ever; the stale ones go.
            for (auto it = lines_.begin(); it != lines_.end();) {
                it = now - it->second.passedAt >= windowSeconds_ ? lines_.erase(it) : std::next(it);
            }
        }
        // If all 512 entries are still recent, the new line passes unremembered, and so may its
        // repeats.
        if (lines_.size() < MAX_REMEMBERED) {
            lines_.emplace(std::string(line), Seen{now, 0});
        }
        return std::string(line);
    }
    Seen& seen = found->second;
    // With a 60 second window and a pass at 0, repeats at 10 and 59 are held; one at 60 passes,
    // reporting 2 more.
    if (now - seen.passedAt < windowSeconds_) {
        ++seen.heldBack;
        return std::nullopt;
    }
    std::string text = seen.heldBack == 0 ? std::string(line)
                                          : fmt::format("{} (and {} more times since it was last shown)",
                                                        line, seen.heldBack);
    seen = Seen{now, 0};
    return text;
}

} // namespace engine
