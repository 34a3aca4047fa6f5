/*
 * Plays child tweens and callbacks placed on one timeline. Insertion records start and end times,
 * then Startup sorts the items into a forward and a backward order. Render turns a loop and
 * position into playhead moves, and Sweep runs the items each move passes. These share the
 * playhead, the last rendered loop and the fresh flag. Items must be in place before Startup,
 * since later ones are missing from the sorted orders.
 */
#include "engine/tween/TweenSequence.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <numeric>

namespace engine::detail {

// --- Building ---

void TweenSequence::Insert(double at, TweenCore& child) {
    if (child.endless()) {
        Log::Warning("A tween with endless loops was added to a sequence; it plays one loop there");
        child.loops = 1;
    }
    // The child's delay becomes part of its place, and from now on the sequence's clock drives it.
    const double start = std::max(0.0, at) + child.delay;
    // Cleared because start already holds it: a child with delay 0.5 and full duration 2, inserted
    // at 1, spans 1.5 to 3.5.
    child.delay = 0;
    child.delayDone = true;
    child.parent = this;
    items_.push_back({start, start + child.FullDuration(), &child, {}});
    lastInsert = start;
    ExtendTo(start + child.FullDuration());
}

void TweenSequence::InsertCallback(double at, std::function<void()> callback) {
    const double start = std::max(0.0, at);
    // A null child marks a callback; with equal start and end it has a place in both sweep orders.
    items_.push_back({start, start, nullptr, std::move(callback)});
    lastInsert = start;
    ExtendTo(start);
}

void TweenSequence::ShiftAll(double seconds) {
    for (Item& item : items_) {
        item.start += seconds;
        item.end += seconds;
    }
    duration += seconds;
}

void TweenSequence::ExtendTo(double seconds) {
    duration = std::max(duration, seconds);
}

// --- Hooks ---

bool TweenSequence::TargetsAlive() const {
    // The linked flag tells a destroyed target from one that was never set.
    if (linked && target.Get() == nullptr) {
        return false;
    }
    for (const Item& item : items_) {
        if (item.child != nullptr && !item.child->TargetsAlive()) {
            return false;
        }
    }
    return true;
}

bool TweenSequence::Targets(const Object* object) const {
    if (object == nullptr) {
        return false;
    }
    if (linked && target.Get() == object) {
        return true;
    }
    return std::any_of(items_.begin(), items_.end(), [&](const Item& item) {
        return item.child != nullptr && item.child->Targets(object);
    });
}

void TweenSequence::Startup() {
    byStart_.resize(items_.size());
    std::iota(byStart_.begin(), byStart_.end(), size_t{0});
    byEndDesc_ = byStart_;
    // Sorts indices, so the items stay in insertion order; stability makes items with equal starts
    // run in that order too.
    std::stable_sort(byStart_.begin(), byStart_.end(),
                     [&](size_t a, size_t b) { return items_[a].start < items_[b].start; });
    std::stable_sort(byEndDesc_.begin(), byEndDesc_.end(),
                     [&](size_t a, size_t b) { return items_[a].end > items_[b].end; });
    renderedLoop_ = 0;
    playhead_ = 0;
    fresh_ = true;
}

double TweenSequence::PlayheadAt(int64_t loopIndex, double pos) const {
    if (duration <= 0) {
        return 0;
    }
    // Odd yoyo loops run back: with duration 4 and linear ease, position 1 of loop 1 gives
    // playhead 3.
    const bool backwards = loopType == LoopType::Yoyo && loopIndex % 2 == 1;
    if (ease == Ease::Linear) {
        return backwards ? duration - pos : pos; // exact, so the playhead lands on item boundaries
    }
    const double x = backwards ? 1.0 - pos / duration : pos / duration;
    return duration * EvaluateEase(ease, static_cast<float>(x), overshoot);
}

void TweenSequence::Render(int64_t loopIndex, double pos) {
    // Every loop pass between the last shown one and this one is played out, so callbacks fire once per
    // pass however long the frame was.
    while (renderedLoop_ < loopIndex) {
        Sweep(PlayheadAt(renderedLoop_, duration), true);
        if (Root().killed) {
            return;
        }
        ++renderedLoop_;
        // A yoyo loop starts where the previous one ended, so only restarting loops need the jump
        // to 0.
        if (loopType == LoopType::Restart) {
            RewindChildren();
            playhead_ = 0;
            fresh_ = true;
        }
    }
    // Only a yoyo parent takes a nested sequence back into earlier loops.
    while (renderedLoop_ > loopIndex) {
        Sweep(PlayheadAt(renderedLoop_, 0), true);
        if (Root().killed) {
            return;
        }
        --renderedLoop_;
        if (loopType == LoopType::Restart) {
            playhead_ = 0;
            fresh_ = true;
            // Silently puts the children at the end of the earlier loop, so the sweep after it can
            // run backwards from there.
            Sweep(PlayheadAt(renderedLoop_, duration), false);
        }
    }
    Sweep(PlayheadAt(loopIndex, pos), true);
}

void TweenSequence::Sweep(double to, bool fire) {
    const double from = playhead_;
    const bool fresh = fresh_;
    playhead_ = to;
    fresh_ = false;
    if (to >= from || fresh) {
        for (size_t index : byStart_) {
            Item& item = items_[index];
            if (item.start > to) {
                break; // sorted by start: nothing further is reached yet
            }
            if (item.child != nullptr) {
                // Going from 1 to 3, a child spanning 1.5 to 2 still gets local time 1.5, past its
                // length, so a long frame doesn't skip it.
                if (fresh || item.end >= from) {
                    // A callback exactly at the old playhead has already fired; only a fresh sweep
                    // includes it, which lets one at 0 fire.
                    item.child->GoToLocal(to - item.start);
                }
            } else if (fire && (fresh ? item.start >= from : item.start > from)) {
                Invoke(item.callback);
            }
            if (Root().killed) {
                return; // a callback killed the sequence; its items must not run on
            }
        }
        return;
    }
    for (size_t index : byEndDesc_) {
        Item& item = items_[index];
        if (item.end < to) {
            break; // sorted by end, descending: nothing further is passed
        }
        // Local time may be negative here: moving back to 0.5 gives a child starting at 1 the time
        // -0.5.
        if (item.child != nullptr) {
            if (item.start <= from) {
                item.child->GoToLocal(to - item.start);
            }
        } else if (fire && item.start < from) {
            Invoke(item.callback);
        }
        if (Root().killed) {
            return;
        }
    }
}

void TweenSequence::RewindChildren() {
    // Latest start first, so where children change the same value, the earliest one's start value
    // is restored last.
    for (auto it = byStart_.rbegin(); it != byStart_.rend(); ++it) {
        TweenCore* child = items_[*it].child;
        if (child != nullptr && child->started) {
            child->Rewind();
        }
    }
}

void TweenSequence::Rewind() {
    RewindChildren();
    renderedLoop_ = 0;
    playhead_ = 0;
    fresh_ = true;
    completed = false;
}

void TweenSequence::Reset() {
    TweenCore::Reset();
    // Drops the child pointers without releasing them, so the manager must release the children
    // before this call.
    items_.clear();
    byStart_.clear();
    byEndDesc_.clear();
    lastInsert = 0;
    renderedLoop_ = 0;
    playhead_ = 0;
    fresh_ = true;
}

} // namespace engine::detail
