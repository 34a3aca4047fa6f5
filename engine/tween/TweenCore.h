#pragma once

#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"

#include <cstdint>
#include <functional>

namespace engine {

/// How a tween with several loops replays: from the start each time, or back and forth (odd loops run
/// backwards with the same ease).
enum class LoopType : std::uint8_t { Restart, Yoyo };

namespace detail {

class TweenSequence;

/// Timing, loops, play state and callbacks shared by value tweens and sequences. Internal to the tween
/// library: games hold a TweenHandle, and the TweenManager owns and pools these.
class TweenCore {
public:
    explicit TweenCore(bool sequence) : isSequence(sequence) {}
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;
    virtual ~TweenCore() = default;

    // --- Settings (the timing ones count only before the start) ---
    double duration = 0; ///< seconds of one loop
    double delay = 0;
    int loops = 1; ///< -1: for ever
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    float overshoot = DEFAULT_OVERSHOOT;
    bool unscaled = false;
    bool autoKill = true;
    bool playing = true;
    bool linked = false; ///< `target` was set: its destruction kills the tween
    Ref<Object> target;
    std::function<void()> onComplete;
    std::function<void()> onUpdate;

    // --- State ---
    bool delayDone = false;
    bool started = false; ///< start values read
    bool completed = false;
    bool killed = false;
    double elapsedDelay = 0;
    int64_t loop = 0;    ///< the loop being played
    double position = 0; ///< seconds into that loop, 0..duration
    TweenSequence* parent = nullptr;
    uint32_t slot = 0; ///< index in the manager's handle table
    const bool isSequence;

    bool endless() const { return loops < 0; }
    /// Seconds of all loops (of one loop for an endless tween).
    double FullDuration() const { return duration * (loops < 1 ? 1 : loops); }
    /// The outermost sequence this tween is nested in, or itself.
    TweenCore& Root();
    const TweenCore& Root() const;

    // --- Playing ---
    /// One frame of a top-level tween, dt seconds: spends the delay, reads the start values on the first
    /// step after it, advances and wraps loops, applies, then on-update and (once done) on-complete.
    void Step(double dt);
    /// Jumps to the end of the last loop: final state applied, on-complete once. Not for endless tweens.
    void Complete();
    /// Back to the start of the first loop with the start values shown; the delay is spent again.
    void Restart();
    /// Inside a sequence: shows the state `localTime` seconds after this tween's place in it.
    void GoToLocal(double localTime);

    // --- Hooks of the kinds ---
    /// False once a target of this tween (or of one nested in it) has been destroyed.
    virtual bool TargetsAlive() const = 0;
    /// Whether this tween, or one nested in it, acts on or is linked to `object`.
    virtual bool Targets(const Object* object) const = 0;
    /// Reads the start values; runs once, on the first step after the delay.
    virtual void Startup() = 0;
    /// Shows the state `pos` seconds into loop `loopIndex`.
    virtual void Render(int64_t loopIndex, double pos) = 0;
    /// Shows the start state again, without callbacks.
    virtual void Rewind() = 0;
    /// Back to a blank tween, for reuse from the pool.
    virtual void Reset();

protected:
    /// Runs a stored callback; it may replace or clear itself while running.
    static void Invoke(std::function<void()>& callback);

    /// Spends what is left of the delay from `dt` (leaving in it the time past the delay); false while the
    /// delay lasts.
    bool SpendDelay(double& dt);
    /// The rest of Step once the delay is spent, calling the hooks of `Kind`: through the vtable for
    /// TweenCore, directly (and inlined where they are visible) for a final class, which is how the
    /// manager steps value tweens.
    template <class Kind> static void PlayWith(Kind& tween, double dt);

private:
    void Advance(double dt);
};

inline void TweenCore::Advance(double dt) {
    position += dt;
    if (duration <= 0) {
        position = 0;
        if (!endless()) {
            loop = loops - 1;
            completed = true;
        }
        return;
    }
    while (position >= duration) {
        if (!endless() && loop + 1 >= loops) {
            position = duration;
            completed = true;
            return;
        }
        position -= duration;
        ++loop;
    }
}

inline bool TweenCore::SpendDelay(double& dt) {
    if (delayDone) {
        return true;
    }
    // The delay is spent once; what is left of this frame's time goes into the tween itself.
    elapsedDelay += dt;
    if (elapsedDelay < delay) {
        return false;
    }
    dt = elapsedDelay - delay;
    elapsedDelay = delay;
    delayDone = true;
    return true;
}

template <class Kind> void TweenCore::PlayWith(Kind& tween, double dt) {
    if (!tween.started) {
        tween.started = true;
        tween.Startup();
    }
    tween.Advance(dt);
    tween.Render(tween.loop, tween.position);
    if (tween.killed) {
        return; // a nested callback killed the sequence
    }
    if (tween.onUpdate) {
        Invoke(tween.onUpdate);
    }
    if (tween.completed && !tween.killed && tween.onComplete) {
        Invoke(tween.onComplete);
    }
}

} // namespace detail
} // namespace engine
