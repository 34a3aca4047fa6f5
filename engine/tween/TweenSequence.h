#pragma once

#include "engine/tween/TweenCore.h"

#include <functional>
#include <vector>

namespace engine::detail {

/// A timeline of tweens and callbacks played as one tween. Internal: built through a SequenceHandle,
/// owned and pooled by the TweenManager together with the tweens nested in it.
class TweenSequence final : public TweenCore {
public:
    /// One entry of the timeline: a nested tween spanning [start, end], or a callback at `start`.
    struct Item {
        double start = 0;
        double end = 0;
        TweenCore* child = nullptr;
        std::function<void()> callback;
    };

    TweenSequence() : TweenCore(true) { ease = Ease::Linear; }

    // --- Building (before the start) ---
    /// Places `child` at `at` plus its own delay; it plays duration x loops there.
    void Insert(double at, TweenCore& child);
    /// Places a callback at `at`.
    void InsertCallback(double at, std::function<void()> callback);
    /// Moves every item `seconds` later, making room at the front.
    void ShiftAll(double seconds);
    /// Seconds of the timeline: the latest end of anything added, intervals included.
    double length() const { return duration; }
    /// Where the most recently added item begins (Join puts the next one there).
    double lastInsert = 0;
    /// Grows the timeline to at least `seconds`.
    void ExtendTo(double seconds);

    const std::vector<Item>& items() const { return items_; }

    bool TargetsAlive() const override;
    bool Targets(const Object* object) const override;
    void Startup() override;
    void Render(int64_t loopIndex, double pos) override;
    void Rewind() override;
    void Reset() override;

private:
    /// Playhead of the position `pos` into loop `loopIndex`: mirrored on back-and-forth loops, then eased.
    double PlayheadAt(int64_t loopIndex, double pos) const;
    /// Moves the playhead to `to`, showing every nested tween it passes and (when `fire`) calling every
    /// callback it crosses, in timeline order for the direction of travel.
    void Sweep(double to, bool fire);
    /// Shows every started nested tween's start, latest first, so the earliest one's start wins.
    void RewindChildren();

    std::vector<Item> items_;
    std::vector<size_t> byStart_;   ///< item indexes by start, ascending
    std::vector<size_t> byEndDesc_; ///< item indexes by end, descending
    int64_t renderedLoop_ = 0;
    double playhead_ = 0;
    bool fresh_ = true; ///< nothing shown in this loop pass yet: a callback at 0 is still ahead
};

} // namespace engine::detail
