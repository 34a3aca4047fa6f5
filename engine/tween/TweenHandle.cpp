/*
 * Carries out the calls made on tween handles. A handle holds only an id, so each operation looks
 * the tween up again in the current engine's manager and has no effect, or gives a neutral answer,
 * once it is gone. The Find variants decide what is allowed: ease, target and callbacks on a live
 * tween, play state only at top level, delay and loops only before the start. Sequence building
 * goes through FindBuildableSequence, and adding a tween also through AddToSequence, which checks
 * both sides before placing the child.
 */
#include "engine/tween/TweenHandle.h"

#include "engine/log/Log.h"
#include "engine/tween/TweenManager.h"

#include <algorithm>

namespace engine {

namespace {

using detail::TweenCore;

// Does not create the manager: an id can only match a tween that an existing manager holds. Null
// when there is no current engine or no manager in it.
TweenManager* Manager() {
    Engine* engine = Engine::TryCurrent();
    return engine != nullptr ? engine->GetModule<TweenManager>() : nullptr;
}

/// Any live tween, nested or not.
TweenCore* Find(TweenId id) {
    TweenManager* manager = Manager();
    return manager != nullptr ? manager->Find(id) : nullptr;
}

/// A live tween that plays on its own (not nested in a sequence): the only kind whose timing and play
/// state can be changed.
TweenCore* FindTopLevel(TweenId id) {
    TweenCore* tween = Find(id);
    return tween != nullptr && tween->parent == nullptr ? tween : nullptr;
}

/// A top-level tween that has not taken its first step yet, for the settings that count only then.
TweenCore* FindUnstarted(TweenId id) {
    TweenCore* tween = FindTopLevel(id);
    // A tween still waiting out its delay passes, as delayDone is set only when the wait ends:
    // with 1.5 of 2 seconds spent, SetDelay(3) leaves 1.5 to go. Restart clears delayDone, so that
    // flag alone would not show that a tween has run before.
    return tween != nullptr && !tween->started && !tween->delayDone ? tween : nullptr;
}

// The isSequence test is what makes the downcast valid; a sequence id gives null.
detail::Tweener* FindTweener(TweenId id) {
    TweenCore* tween = Find(id);
    return tween != nullptr && !tween->isSequence ? static_cast<detail::Tweener*>(tween) : nullptr;
}

// An id that is gone or is not a sequence gives null silently; only a sequence that has begun
// earns a warning, in which `operation` names the call.
detail::TweenSequence* FindBuildableSequence(TweenId id, const char* operation) {
    TweenCore* tween = Find(id);
    if (tween == nullptr || !tween->isSequence) {
        return nullptr;
    }
    if (tween->started || tween->delayDone) {
        Log::Warning("Sequence.{}: the sequence has already started; build it in the frame it is made",
                     operation);
        return nullptr;
    }
    return static_cast<detail::TweenSequence*>(tween);
}

// Replaces the start value the tween would otherwise read for itself, so it is ignored once the
// tween has started.
void SetFrom(TweenId id, detail::TweenValue value, detail::TweenValueType type, bool applyNow) {
    detail::Tweener* tween = FindTweener(id);
    if (tween == nullptr || tween->started) {
        return;
    }
    // A single float may set all axes of a vector tween: From(0.5f) on a Vector3 tween starts at
    // (0.5, 0.5, 0.5). Other mismatched types trip the assert.
    const bool broadcast =
        type == detail::TweenValueType::Float && (tween->valueType == detail::TweenValueType::Vector2 ||
                                                  tween->valueType == detail::TweenValueType::Vector3);
    ENGINE_ASSERT(broadcast || type == tween->valueType, "From: the value's type is not the tween's");
    if (broadcast) {
        value = {{value.c[0], value.c[0], value.c[0], 0}};
    }
    tween->start = value;
    tween->hasFrom = true;
    // Writing at once shows the start value during the delay too. The check keeps the write from
    // reaching a destroyed target.
    if (applyNow && tween->TargetsAlive()) {
        tween->Write(value);
    }
}

// Where AddToSequence puts the child. Only Insert reads its `seconds` argument; the others derive
// the time from the sequence and pass 0.
enum class Placement { Append, Join, Insert, Prepend };

void AddToSequence(TweenId sequenceId, TweenId childId, Placement placement, float seconds,
                   const char* operation) {
    detail::TweenSequence* sequence = FindBuildableSequence(sequenceId, operation);
    if (sequence == nullptr) {
        return;
    }
    TweenCore* child = Find(childId);
    if (child == nullptr) {
        Log::Warning("Sequence.{}: the tween is no longer active; nothing added", operation);
        return;
    }
    // A child has one parent at most, and its clock must be untouched, because from now on the
    // sequence sets its time through GoToLocal.
    if (child->parent != nullptr || child->started || child->delayDone) {
        Log::Warning("Sequence.{}: the tween is already in a sequence or has started; nothing added",
                     operation);
        return;
    }
    // Comparing with the root catches longer cycles as well: if A holds B, adding A to B finds A
    // as B's root. Nested children were turned away above, so no other ancestor can get this far.
    if (child == &sequence->Root()) {
        Log::Warning("Sequence.{}: a sequence cannot contain itself; nothing added", operation);
        return;
    }
    double at = 0;
    switch (placement) {
    case Placement::Append:
        at = sequence->length();
        break;
    case Placement::Join:
        at = sequence->lastInsert;
        break;
    case Placement::Insert:
        at = seconds;
        break;
    case Placement::Prepend: {
        // The room needed is the child's delay plus all its loops, an endless child counting as
        // one: delay 0.5 and two loops of 1 second move everything else by 2.5. The shift comes
        // before the insertion, or the child would move too.
        const double length = child->delay + (child->endless() ? child->duration : child->FullDuration());
        sequence->ShiftAll(length);
        at = 0;
        break;
    }
    }
    sequence->Insert(at, *child);
    // The manager cannot be null here, since both tweens were just found through it.
    Manager()->NoteNested();
}

} // namespace

// --- The operations behind the handles ---

namespace detail {

void SetEase(TweenId id, Ease ease, float overshoot) {
    if (TweenCore* tween = Find(id)) {
        tween->ease = ease;
        tween->overshoot = overshoot;
    }
}

void SetDelay(TweenId id, float seconds) {
    if (TweenCore* tween = FindUnstarted(id)) {
        tween->delay = std::max(0.0f, seconds);
    }
}

void SetLoops(TweenId id, int loops, LoopType type) {
    if (TweenCore* tween = FindUnstarted(id)) {
        // Any negative count becomes -1 (endless) and 0 becomes 1. The core uses `loops - 1` as
        // the index of the last loop, so a finite count must be at least 1.
        tween->loops = loops < 0 ? -1 : std::max(1, loops);
        tween->loopType = type;
    }
}

// Top level only, since a nested tween gets its time from its sequence.
void SetUnscaled(TweenId id, bool unscaled) {
    if (TweenCore* tween = FindTopLevel(id)) {
        tween->unscaled = unscaled;
    }
}

void SetAutoKill(TweenId id, bool autoKill) {
    if (TweenCore* tween = FindTopLevel(id)) {
        tween->autoKill = autoKill;
    }
}

void SetTarget(TweenId id, Object* target) {
    if (TweenCore* tween = Find(id)) {
        tween->target = target;
        // Passing null removes the link again.
        tween->linked = target != nullptr;
    }
}

// There is one slot, so a second call replaces the first callback and an empty function clears it.
// A running callback may call this on its own tween, as Invoke has moved it out of the slot.
void SetOnComplete(TweenId id, std::function<void()> callback) {
    if (TweenCore* tween = Find(id)) {
        tween->onComplete = std::move(callback);
    }
}

void SetOnUpdate(TweenId id, std::function<void()> callback) {
    if (TweenCore* tween = Find(id)) {
        tween->onUpdate = std::move(callback);
    }
}

void Play(TweenId id) {
    if (TweenCore* tween = FindTopLevel(id)) {
        // Only the flag changes; position and loop are kept, so Play goes on from where Pause
        // stopped.
        tween->playing = true;
    }
}

void Pause(TweenId id) {
    if (TweenCore* tween = FindTopLevel(id)) {
        tween->playing = false;
    }
}

void Restart(TweenId id) {
    TweenCore* tween = FindTopLevel(id);
    if (tween != nullptr && tween->TargetsAlive()) { // rewinding writes the start values
        // This also sets a paused tween playing again.
        tween->Restart();
    }
}

// A nested tween is left alone; its sequence has to be killed instead.
void Kill(TweenId id, bool complete) {
    if (TweenCore* tween = FindTopLevel(id)) {
        Manager()->Kill(*tween, complete);
    }
}

bool IsActive(TweenId id) {
    const TweenCore* tween = Find(id);
    // Asking the root makes a tween inactive as soon as a target anywhere in its sequence is
    // destroyed, even while the manager can still find it.
    return tween != nullptr && tween->Root().TargetsAlive();
}

bool IsPlaying(TweenId id) {
    const TweenCore* tween = Find(id);
    if (tween == nullptr) {
        return false;
    }
    // Play state belongs to the root, so a nested tween counts as playing while its sequence runs,
    // whether or not its own turn has come. Time spent in the delay counts as well.
    const TweenCore& root = tween->Root();
    return root.TargetsAlive() && root.playing && !root.completed;
}

bool IsComplete(TweenId id) {
    const TweenCore* tween = Find(id);
    // Reads the tween's own flag and not the root's. A tween that is gone also gives false, so
    // false does not mean it is still running.
    return tween != nullptr && tween->completed;
}

// Gives 0 for a tween that is gone and -1 for an endless one when loops are included. The delay is
// left out: 4 loops of 0.5 seconds give 0.5 or 2.
float DurationOf(TweenId id, bool includeLoops) {
    const TweenCore* tween = Find(id);
    if (tween == nullptr) {
        return 0;
    }
    if (!includeLoops) {
        return static_cast<float>(tween->duration);
    }
    return tween->endless() ? -1.0f : static_cast<float>(tween->FullDuration());
}

} // namespace detail

// --- TweenHandle ---

TweenHandle TweenHandle::SetSnapping(bool snapping) const {
    if (detail::Tweener* tween = FindTweener(id_)) {
        tween->snapping = snapping;
    }
    return *this;
}

TweenHandle TweenHandle::From(float value, bool applyNow) const {
    SetFrom(id_, detail::TweenValue::Of(value), detail::TweenValueType::Float, applyNow);
    return *this;
}

TweenHandle TweenHandle::From(const Vector2& value, bool applyNow) const {
    SetFrom(id_, detail::TweenValue::Of(value), detail::TweenValueType::Vector2, applyNow);
    return *this;
}

TweenHandle TweenHandle::From(const Vector3& value, bool applyNow) const {
    SetFrom(id_, detail::TweenValue::Of(value), detail::TweenValueType::Vector3, applyNow);
    return *this;
}

TweenHandle TweenHandle::From(const Quaternion& value, bool applyNow) const {
    SetFrom(id_, detail::TweenValue::Of(value), detail::TweenValueType::Quaternion, applyNow);
    return *this;
}

TweenHandle TweenHandle::From(const Color& value, bool applyNow) const {
    SetFrom(id_, detail::TweenValue::Of(value), detail::TweenValueType::Color, applyNow);
    return *this;
}

// --- SequenceHandle ---

SequenceHandle SequenceHandle::Append(TweenHandle tween) const {
    AddToSequence(id_, tween.id(), Placement::Append, 0, "Append");
    return *this;
}

SequenceHandle SequenceHandle::Join(TweenHandle tween) const {
    AddToSequence(id_, tween.id(), Placement::Join, 0, "Join");
    return *this;
}

SequenceHandle SequenceHandle::Insert(float seconds, TweenHandle tween) const {
    AddToSequence(id_, tween.id(), Placement::Insert, seconds, "Insert");
    return *this;
}

SequenceHandle SequenceHandle::Prepend(TweenHandle tween) const {
    AddToSequence(id_, tween.id(), Placement::Prepend, 0, "Prepend");
    return *this;
}

SequenceHandle SequenceHandle::AppendInterval(float seconds) const {
    if (detail::TweenSequence* sequence = FindBuildableSequence(id_, "AppendInterval")) {
        // Taken before the sequence grows, so a following Join starts together with the interval:
        // at length 2, AppendInterval(1) makes the length 3 and Join places its tween at 2.
        sequence->lastInsert = sequence->length();
        sequence->ExtendTo(sequence->length() + std::max(0.0f, seconds));
    }
    return *this;
}

SequenceHandle SequenceHandle::PrependInterval(float seconds) const {
    if (detail::TweenSequence* sequence = FindBuildableSequence(id_, "PrependInterval")) {
        sequence->ShiftAll(std::max(0.0f, seconds));
        // A following Join then starts at 0, inside the new gap, and not beside the tweens that
        // were moved back.
        sequence->lastInsert = 0;
    }
    return *this;
}

SequenceHandle SequenceHandle::AppendCallback(std::function<void()> callback) const {
    if (detail::TweenSequence* sequence = FindBuildableSequence(id_, "AppendCallback")) {
        // The time is the length at this moment, so the callback falls where everything added so
        // far ends.
        sequence->InsertCallback(sequence->length(), std::move(callback));
    }
    return *this;
}

SequenceHandle SequenceHandle::InsertCallback(float seconds, std::function<void()> callback) const {
    if (detail::TweenSequence* sequence = FindBuildableSequence(id_, "InsertCallback")) {
        sequence->InsertCallback(seconds, std::move(callback));
    }
    return *this;
}

} // namespace engine
