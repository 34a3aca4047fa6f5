#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

/// Collapses repeated identical lines: the first of a kind passes, repeats within the window are counted,
/// and the first repeat after the window passes with that count ("... (and 41 more times)"), so a line
/// that keeps coming passes at most once per window. Not thread-safe: the owner locks.
class RepeatFilter {
public:
    /// Seconds now, on any steady clock.
    using Clock = std::function<double()>;

    /// windowSeconds between passes of one line; clock defaults to the process's steady clock.
    explicit RepeatFilter(double windowSeconds = 60, Clock clock = {});

    /// The text to pass on for this line, or nothing while it is held back as a repeat.
    std::optional<std::string> Pass(std::string_view line);
    /// Distinct lines remembered.
    std::size_t Remembered() const { return lines_.size(); }

private:
    struct Seen {
        double passedAt = 0;
        std::size_t heldBack = 0;
    };
    /// Past this many distinct lines, those not seen within the window are forgotten.
    static constexpr std::size_t MAX_REMEMBERED = 512;

    double windowSeconds_;
    Clock clock_;
    std::unordered_map<std::string, Seen> lines_;
};

} // namespace engine
