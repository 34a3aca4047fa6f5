#include "engine/tween/TweenManager.h"

#include "engine/log/Log.h"

#include <algorithm>

namespace engine {

TweenManager::~TweenManager() = default;

// --- Capacity ---

void TweenManager::SetCapacity(int tweens, int sequences) {
    tweenCapacity_ = std::max(1, tweens);
    sequenceCapacity_ = std::max(1, sequences);
    // Allocated up front so that a busy scene creates tweens without touching the heap for the tween itself.
    while (static_cast<int>(tweenerStore_.size()) < tweenCapacity_) {
        tweenerStore_.push_back(std::make_unique<detail::Tweener>());
        freeTweeners_.push_back(tweenerStore_.back().get());
    }
    while (static_cast<int>(sequenceStore_.size()) < sequenceCapacity_) {
        sequenceStore_.push_back(std::make_unique<detail::TweenSequence>());
        freeSequences_.push_back(sequenceStore_.back().get());
    }
    slots_.reserve(static_cast<size_t>(tweenCapacity_ + sequenceCapacity_) + 1);
    active_.reserve(static_cast<size_t>(tweenCapacity_ + sequenceCapacity_));
}

void TweenManager::Grow(int& capacity, int alive, bool& warned, const char* kind) {
    if (alive < capacity) {
        return;
    }
    const int grown = std::max(capacity * 2, alive + 1);
    if (!warned) {
        warned = true;
        Log::Warning("Tween capacity exceeded: {} {} alive; capacity grows from {} to {} (set it with "
                     "Tween::SetCapacity)",
                     alive + 1, kind, capacity, grown);
    }
    capacity = grown;
}

// --- Creating and finding ---

detail::Tweener& TweenManager::CreateTweener() {
    Grow(tweenCapacity_, liveTweens_, warnedTweens_, "tweens");
    if (freeTweeners_.empty()) {
        tweenerStore_.push_back(std::make_unique<detail::Tweener>());
        freeTweeners_.push_back(tweenerStore_.back().get());
    }
    detail::Tweener* tween = freeTweeners_.back();
    freeTweeners_.pop_back();
    ++liveTweens_;
    Register(*tween);
    return *tween;
}

detail::TweenSequence& TweenManager::CreateSequence() {
    Grow(sequenceCapacity_, liveSequences_, warnedSequences_, "sequences");
    if (freeSequences_.empty()) {
        sequenceStore_.push_back(std::make_unique<detail::TweenSequence>());
        freeSequences_.push_back(sequenceStore_.back().get());
    }
    detail::TweenSequence* sequence = freeSequences_.back();
    freeSequences_.pop_back();
    ++liveSequences_;
    Register(*sequence);
    return *sequence;
}

void TweenManager::Register(detail::TweenCore& tween) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].tween = &tween;
    tween.slot = index;
    active_.push_back(&tween);
}

TweenId TweenManager::IdOf(const detail::TweenCore& tween) const {
    return {tween.slot, slots_[tween.slot].generation};
}

detail::TweenCore* TweenManager::Find(TweenId id) const {
    if (id.generation == 0 || id.index >= slots_.size()) {
        return nullptr;
    }
    const Slot& slot = slots_[id.index];
    if (slot.generation != id.generation || slot.tween == nullptr || slot.tween->killed) {
        return nullptr;
    }
    return slot.tween;
}

// --- Killing ---

void TweenManager::Kill(detail::TweenCore& tween, bool complete) {
    if (tween.killed) {
        return;
    }
    // A tween whose target is gone only has its memory left to free: completing it would write to it.
    if (complete && tween.TargetsAlive()) {
        tween.Complete(); // its on-complete may kill it (or others) already
    }
    if (!tween.killed) {
        Retire(tween);
    }
}

void TweenManager::Retire(detail::TweenCore& tween) {
    tween.killed = true;
    Slot& slot = slots_[tween.slot];
    slot.tween = nullptr;
    ++slot.generation;
    if (slot.generation == 0) {
        slot.generation = 1; // 0 names nothing
    }
    freeSlots_.push_back(tween.slot);
    if (tween.isSequence) {
        --liveSequences_;
        for (const auto& item : static_cast<detail::TweenSequence&>(tween).items()) {
            if (item.child != nullptr && !item.child->killed) {
                Retire(*item.child);
            }
        }
    } else {
        --liveTweens_;
    }
    dirty_ = true;
}

int TweenManager::KillTweensOf(const Object* target, bool complete) {
    if (target == nullptr) {
        return 0;
    }
    int count = 0;
    // Careful: on-complete callbacks may create tweens, which appends to the list being walked; those are
    // not meant, so the walk stops at the size it began with.
    const size_t size = active_.size();
    for (size_t i = 0; i < size; ++i) {
        detail::TweenCore* tween = active_[i];
        if (!tween->killed && tween->parent == nullptr && tween->Targets(target)) {
            Kill(*tween, complete);
            ++count;
        }
    }
    return count;
}

int TweenManager::KillAll(bool complete) {
    int count = 0;
    const size_t size = active_.size();
    for (size_t i = 0; i < size; ++i) {
        detail::TweenCore* tween = active_[i];
        if (!tween->killed && tween->parent == nullptr) {
            Kill(*tween, complete);
            ++count;
        }
    }
    return count;
}

bool TweenManager::IsTweening(const Object* target) const {
    return std::any_of(active_.begin(), active_.end(), [&](const detail::TweenCore* tween) {
        return !tween->killed && tween->parent == nullptr && tween->playing && !tween->completed &&
               tween->TargetsAlive() && tween->Targets(target);
    });
}

// --- The frame ---

void TweenManager::PostRoutines() {
    Update(Time::deltaTime(), Time::unscaledDeltaTime());
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
    ENGINE_ASSERT(!updating_, "the tween update was entered again from a tween callback");
    if (dirty_) {
        Compact();
    }
    updating_ = true;
    // Careful: callbacks may create tweens, which appends to the list being walked (and may move its
    // storage); those wait for the next update, so the walk indexes up to the size it began with.
    const size_t size = active_.size();
    const bool scaledSteps = deltaTime >= MIN_STEP;
    const bool unscaledSteps = unscaledDeltaTime >= MIN_STEP;
    for (size_t i = 0; i < size; ++i) {
        detail::TweenCore* tween = active_[i];
        if (tween->killed || tween->parent != nullptr) {
            continue;
        }
        // Value tweens are nearly all of the list: their hooks are called directly (the class is final).
        detail::Tweener* value = tween->isSequence ? nullptr : static_cast<detail::Tweener*>(tween);
        if (!(value != nullptr ? value->TargetsAlive() : tween->TargetsAlive())) {
            Retire(*tween); // silently: nothing of a tween runs once its target is gone
            continue;
        }
        if (tween->completed) {
            if (tween->autoKill) {
                Retire(*tween); // completed outside the update (an on-complete that threw from Kill)
            }
            continue;
        }
        if (!tween->playing) {
            continue;
        }
        if (!(tween->unscaled ? unscaledSteps : scaledSteps)) {
            continue;
        }
        const float dt = tween->unscaled ? unscaledDeltaTime : deltaTime;
        // A failing callback or setter costs its own tween, never the frame.
        try {
            if (value != nullptr) {
                value->StepFrame(dt);
            } else {
                tween->Step(dt);
            }
        } catch (const std::exception& e) {
            Log::Error("A tween failed and was killed: {}", e.what());
            Retire(*tween);
            continue;
        } catch (...) {
            Log::Error("A tween failed with an unknown exception and was killed");
            Retire(*tween);
            continue;
        }
        if (tween->completed && tween->autoKill && !tween->killed) {
            Retire(*tween);
        }
    }
    updating_ = false;
    if (dirty_) {
        Compact();
    }
}

void TweenManager::Compact() {
    dirty_ = false;
    // Two passes: releasing a sequence resets the tweens nested in it, which may still sit further on in
    // the list (nested this frame); they must be recognised as nested before that.
    // The list is a member so that a frame's kills do not allocate; Release runs no callback, so nothing
    // re-enters Compact while it is in use.
    released_.clear();
    std::erase_if(active_, [&](detail::TweenCore* tween) {
        if (tween->parent != nullptr) {
            return true; // owned by its sequence now
        }
        if (tween->killed) {
            released_.push_back(tween);
            return true;
        }
        return false;
    });
    for (detail::TweenCore* tween : released_) {
        Release(*tween);
    }
    released_.clear();
}

void TweenManager::Release(detail::TweenCore& tween) {
    if (tween.isSequence) {
        auto& sequence = static_cast<detail::TweenSequence&>(tween);
        for (const auto& item : sequence.items()) {
            if (item.child != nullptr) {
                Release(*item.child);
            }
        }
        sequence.Reset();
        freeSequences_.push_back(&sequence);
    } else {
        auto& tweener = static_cast<detail::Tweener&>(tween);
        tweener.Reset();
        freeTweeners_.push_back(&tweener);
    }
}

} // namespace engine
