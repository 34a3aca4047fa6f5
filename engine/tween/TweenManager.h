#pragma once

#include "engine/core/Engine.h"
#include "engine/tween/TweenHandle.h"
#include "engine/tween/TweenSequence.h"
#include "engine/tween/Tweener.h"

#include <memory>
#include <vector>

namespace engine {

/// The tween module of an engine context: owns, pools and advances every tween and sequence. It advances
/// each top-level tween once per frame after the routines (`PostRoutines`): scaled ones by
/// `Time::deltaTime()`, unscaled ones by `Time::unscaledDeltaTime()`, in creation order. A step shorter
/// than 1e-6 s is skipped, so time scale 0 freezes scaled tweens. Tweens created during the tween update
/// wait for the next one. A tween whose target has been destroyed is killed silently at the next update,
/// before anything of it runs. Games use the `Tween` functions (engine/tween/Tween.h); this is their back
/// end.
class TweenManager : public EngineModule {
public:
    static constexpr int DEFAULT_TWEEN_CAPACITY = 200;
    static constexpr int DEFAULT_SEQUENCE_CAPACITY = 50;
    /// Steps shorter than this are skipped.
    static constexpr float MIN_STEP = 1e-6f;

    TweenManager() = default;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;
    ~TweenManager() override;

    // --- Capacity ---
    /// Makes room for this many tweens and sequences alive at once, allocated now. Going past it never
    /// fails: the capacity grows, with one warning per kind.
    void SetCapacity(int tweens, int sequences);
    int tweenCapacity() const { return tweenCapacity_; }
    int sequenceCapacity() const { return sequenceCapacity_; }
    /// Value tweens alive (not killed), nested ones included.
    int TweenCount() const { return liveTweens_; }
    /// Sequences alive (not killed), nested ones included.
    int SequenceCount() const { return liveSequences_; }

    // --- Creating and finding ---
    /// A blank value tween, playing, stepped from the next tween update on. Valid until it is killed.
    detail::Tweener& CreateTweener();
    /// A blank sequence, playing, stepped from the next tween update on. Valid until it is killed.
    detail::TweenSequence& CreateSequence();
    /// The id that names `tween` while it lives.
    TweenId IdOf(const detail::TweenCore& tween) const;
    /// The tween `id` names; null once it has been killed or removed. Valid until the next kill.
    detail::TweenCore* Find(TweenId id) const;
    /// Records that a top-level tween was nested in a sequence (it leaves the update list).
    void NoteNested() { dirty_ = true; }

    // --- Killing ---
    /// Kills a top-level tween; with `complete`, first jumps to its end and calls on-complete once.
    void Kill(detail::TweenCore& tween, bool complete);
    /// Kills every top-level tween or sequence that acts on or is linked to `target` (a sequence when
    /// any tween in it does); the number killed. Tweens created by their on-complete survive.
    int KillTweensOf(const Object* target, bool complete);
    /// Kills every top-level tween and sequence; the number killed.
    int KillAll(bool complete);
    /// Whether a playing tween or sequence acts on or is linked to `target`.
    bool IsTweening(const Object* target) const;

    // --- The frame ---
    void PostRoutines() override;
    /// The tween phase of a frame with the given scaled and unscaled frame times (PostRoutines calls it).
    void Update(float deltaTime, float unscaledDeltaTime);

private:
    struct Slot {
        detail::TweenCore* tween = nullptr;
        std::uint32_t generation = 1;
    };

    void Register(detail::TweenCore& tween);
    /// Marks a tween and everything nested in it killed and frees their ids; the memory stays until the
    /// next compaction, as the update list may be in the middle of a walk.
    void Retire(detail::TweenCore& tween);
    /// Returns a retired tween, and everything nested in it, to the pools.
    void Release(detail::TweenCore& tween);
    /// Drops killed and nested tweens from the update list.
    void Compact();
    void Grow(int& capacity, int alive, bool& warned, const char* kind);

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<detail::TweenCore*> active_;   ///< top-level tweens in creation order
    std::vector<detail::TweenCore*> released_; ///< Compact's list of the killed ones, kept for its storage
    std::vector<std::unique_ptr<detail::Tweener>> tweenerStore_;
    std::vector<std::unique_ptr<detail::TweenSequence>> sequenceStore_;
    std::vector<detail::Tweener*> freeTweeners_;
    std::vector<detail::TweenSequence*> freeSequences_;
    int tweenCapacity_ = DEFAULT_TWEEN_CAPACITY;
    int sequenceCapacity_ = DEFAULT_SEQUENCE_CAPACITY;
    int liveTweens_ = 0;
    int liveSequences_ = 0;
    bool warnedTweens_ = false;
    bool warnedSequences_ = false;
    bool updating_ = false;
    bool dirty_ = false;
};

} // namespace engine
