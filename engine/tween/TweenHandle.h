#pragma once

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenCore.h"

#include <cstdint>
#include <functional>

namespace engine {

class Object;

/// Names one tween of the current engine context: a slot and the generation the slot had when the tween
/// was made. Once the tween is killed (or completed and removed) the slot's generation moves on, so an old
/// id names nothing, even after the slot is reused.
struct TweenId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0; ///< 0: names nothing

    friend bool operator==(const TweenId&, const TweenId&) = default;
};

namespace detail {
// The operations behind the handles. Each one ignores an id that names nothing.
void SetEase(TweenId id, Ease ease, float overshoot);
void SetDelay(TweenId id, float seconds);
void SetLoops(TweenId id, int loops, LoopType type);
void SetUnscaled(TweenId id, bool unscaled);
void SetAutoKill(TweenId id, bool autoKill);
void SetTarget(TweenId id, Object* target);
void SetOnComplete(TweenId id, std::function<void()> callback);
void SetOnUpdate(TweenId id, std::function<void()> callback);
void Play(TweenId id);
void Pause(TweenId id);
void Restart(TweenId id);
void Kill(TweenId id, bool complete);
bool IsActive(TweenId id);
bool IsPlaying(TweenId id);
bool IsComplete(TweenId id);
float DurationOf(TweenId id, bool includeLoops);
} // namespace detail

/// The controls every tween handle has; setters return the handle, so they chain:
/// `Tween::Move(t, end, 1).SetEase(Ease::OutBack).SetDelay(0.2f).SetLoops(2, LoopType::Yoyo).OnComplete(fn)`.
///
/// A handle is a checked id, safe to copy and keep across frames: once its tween has been killed, or has
/// completed and been removed, every control is ignored and every query answers false (or 0). A handle
/// belongs to the engine context it was made in. The timing settings (delay, loops, unscaled time, auto-kill)
/// count only before the tween's first step. A tween added to a sequence is played by the sequence: its
/// handle then still answers queries and takes ease, target and callbacks, but not timing or play controls.
template <class Self> class TweenControls {
public:
    // --- Settings ---
    /// Shapes the progress (out-quad for tweens, linear for sequences, unless set); `overshoot` is for the
    /// back eases.
    Self SetEase(Ease ease, float overshoot = DEFAULT_OVERSHOOT) const {
        detail::SetEase(id_, ease, overshoot);
        return self();
    }
    /// Waits this many seconds before the first step; spent once, never between loops.
    Self SetDelay(float seconds) const {
        detail::SetDelay(id_, seconds);
        return self();
    }
    /// Plays `loops` times (-1 or less: for ever; 0 counts as 1), restarting or going back and forth.
    Self SetLoops(int loops, LoopType type = LoopType::Restart) const {
        detail::SetLoops(id_, loops, type);
        return self();
    }
    /// With true, advances by real (unscaled) frame time, so it runs on at time scale 0.
    Self SetUnscaled(bool unscaled = true) const {
        detail::SetUnscaled(id_, unscaled);
        return self();
    }
    /// With false, a completed tween is kept (not playing) and can be restarted until it is killed.
    Self SetAutoKill(bool autoKill) const {
        detail::SetAutoKill(id_, autoKill);
        return self();
    }
    /// Links the tween to an object: once that object is destroyed the tween is killed silently, and
    /// `Tween::KillTweensOf(object)` finds it. Null unlinks.
    Self SetTarget(Object* target) const {
        detail::SetTarget(id_, target);
        return self();
    }
    /// Called once when the last loop ends (never for endless loops, never when killed without completing).
    Self OnComplete(std::function<void()> callback) const {
        detail::SetOnComplete(id_, std::move(callback));
        return self();
    }
    /// Called after every step that applied a value.
    Self OnUpdate(std::function<void()> callback) const {
        detail::SetOnUpdate(id_, std::move(callback));
        return self();
    }

    // --- Control ---
    /// Resumes a paused tween (does nothing to a completed one; use Restart).
    Self Play() const {
        detail::Play(id_);
        return self();
    }
    /// Stops advancing until Play; a tween paused before its first step reads its start value when it
    /// first steps after Play.
    Self Pause() const {
        detail::Pause(id_);
        return self();
    }
    /// Back to the start values and playing from the first loop; the delay is spent again.
    Self Restart() const {
        detail::Restart(id_);
        return self();
    }
    /// Removes the tween. With `complete`, first jumps to its final state and calls on-complete once (an
    /// endless or already completed tween, or one whose target is destroyed, is just removed).
    void Kill(bool complete = false) const { detail::Kill(id_, complete); }

    // --- Queries ---
    /// The tween exists and has not been killed.
    bool IsActive() const { return detail::IsActive(id_); }
    /// Active and advancing: false while paused, once completed, or killed.
    bool IsPlaying() const { return detail::IsPlaying(id_); }
    /// Has played all its loops (only seen on tweens kept with SetAutoKill(false), or inside a sequence).
    bool IsComplete() const { return detail::IsComplete(id_); }
    /// Seconds of one loop, or of all loops with `includeLoops` (-1 for endless); 0 when inactive.
    float Duration(bool includeLoops = false) const { return detail::DurationOf(id_, includeLoops); }

    TweenId id() const { return id_; }

protected:
    TweenControls() = default;
    explicit TweenControls(TweenId id) : id_(id) {}
    Self self() const { return static_cast<const Self&>(*this); }

    TweenId id_;
};

/// A handle to one tween of a value. Default-constructed it names nothing.
class TweenHandle : public TweenControls<TweenHandle> {
public:
    TweenHandle() = default;
    explicit TweenHandle(TweenId id) : TweenControls(id) {}

    /// Rounds applied values to whole numbers (floats and vectors; colours and rotations are unaffected).
    TweenHandle SetSnapping(bool snapping = true) const;
    /// Starts from `value` instead of reading the current value at start-up, and (with `applyNow`) sets it
    /// at once. The type must be the tween's own; a float fills every component of a vector tween.
    TweenHandle From(float value, bool applyNow = true) const;
    TweenHandle From(const Vector2& value, bool applyNow = true) const;
    TweenHandle From(const Vector3& value, bool applyNow = true) const;
    TweenHandle From(const Quaternion& value, bool applyNow = true) const;
    TweenHandle From(const Color& value, bool applyNow = true) const;
};

/// A handle to a sequence: a timeline of tweens, intervals and callbacks played as one tween. Build it in
/// the frame it is made: it locks at its first step. The builders return the handle so they chain.
class SequenceHandle : public TweenControls<SequenceHandle> {
public:
    SequenceHandle() = default;
    explicit SequenceHandle(TweenId id) : TweenControls(id) {}
    /// The same sequence as a plain tween handle (to store it, or nest it in another sequence).
    operator TweenHandle() const { return TweenHandle(id_); }

    // --- Building ---
    /// Adds `tween` at the end of the timeline (the latest end so far); its own delay shifts it further.
    SequenceHandle Append(TweenHandle tween) const;
    /// Adds `tween` at the start of the most recently added item, to play alongside it.
    SequenceHandle Join(TweenHandle tween) const;
    /// Adds `tween` at `seconds` into the timeline.
    SequenceHandle Insert(float seconds, TweenHandle tween) const;
    /// Adds `tween` at the front, moving everything already added later by its length.
    SequenceHandle Prepend(TweenHandle tween) const;
    /// Adds `seconds` of nothing at the end.
    SequenceHandle AppendInterval(float seconds) const;
    /// Adds `seconds` of nothing at the front, moving everything already added later.
    SequenceHandle PrependInterval(float seconds) const;
    /// Adds a callback at the end, called when the playhead crosses it.
    SequenceHandle AppendCallback(std::function<void()> callback) const;
    /// Adds a callback at `seconds` into the timeline.
    SequenceHandle InsertCallback(float seconds, std::function<void()> callback) const;
};

} // namespace engine
