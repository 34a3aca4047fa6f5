#include "engine/tween/TweenCore.h"

#include "engine/tween/TweenSequence.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

TweenCore& TweenCore::Root() {
    TweenCore* node = this;
    while (node->parent != nullptr) {
        node = node->parent;
    }
    return *node;
}

const TweenCore& TweenCore::Root() const {
    return const_cast<TweenCore*>(this)->Root();
}

// --- Playing ---

void TweenCore::Step(double dt) {
    if (SpendDelay(dt)) {
        PlayWith(*this, dt);
    }
}

void TweenCore::Complete() {
    if (killed || completed || endless()) {
        return;
    }
    delayDone = true;
    if (!started) {
        started = true;
        Startup();
    }
    loop = loops - 1;
    position = duration;
    completed = true;
    Render(loop, position);
    if (!killed && onComplete) {
        Invoke(onComplete);
    }
}

void TweenCore::Restart() {
    if (started) {
        Rewind();
    }
    loop = 0;
    position = 0;
    completed = false;
    delayDone = false;
    elapsedDelay = 0;
    playing = true;
}

void TweenCore::GoToLocal(double localTime) {
    if (!started) {
        started = true;
        delayDone = true;
        Startup();
    }
    if (duration <= 0 && localTime < 0) {
        Rewind(); // a zero-length tween not yet reached shows its start
        completed = false;
        return;
    }
    const bool atEnd = localTime >= FullDuration();
    if (atEnd) {
        loop = loops - 1;
        position = duration;
    } else {
        const double t = std::max(localTime, 0.0);
        loop = std::min<int64_t>(static_cast<int64_t>(std::floor(t / duration)), loops - 1);
        position = std::min(t - static_cast<double>(loop) * duration, duration);
    }
    Render(loop, position);
    if (Root().killed) {
        return;
    }
    if (onUpdate) {
        Invoke(onUpdate);
    }
    // A yoyo or restarting parent brings it back; it completes (and calls back) again on the next pass.
    if (atEnd && !completed) {
        completed = true;
        if (onComplete) {
            Invoke(onComplete);
        }
    } else if (!atEnd) {
        completed = false;
    }
}

void TweenCore::Reset() {
    duration = 0;
    delay = 0;
    loops = 1;
    loopType = LoopType::Restart;
    ease = isSequence ? Ease::Linear : Ease::OutQuad;
    overshoot = DEFAULT_OVERSHOOT;
    unscaled = false;
    autoKill = true;
    playing = true;
    linked = false;
    target = nullptr;
    onComplete = nullptr;
    onUpdate = nullptr;
    delayDone = false;
    started = false;
    completed = false;
    killed = false;
    elapsedDelay = 0;
    loop = 0;
    position = 0;
    parent = nullptr;
}

void TweenCore::Invoke(std::function<void()>& callback) {
    // Moved out while it runs, so a callback that sets a new one (or clears it) does not destroy the
    // function object that is executing.
    std::function<void()> running = std::move(callback);
    callback = nullptr;
    running();
    if (!callback) {
        callback = std::move(running);
    }
}

} // namespace engine::detail
