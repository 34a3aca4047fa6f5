/*
 * Turns pile changes into the bar's numbers, fill and "MAX" look. A change event leads to
 * OnPileChanged, which writes the capacity and then the count; writing the count works out the
 * share and picks between numbers and "MAX". That order matters because the share divides by the
 * stored capacity. The buff events run beside this path and switch just the unlimited sign and its
 * flag. Tween handles are kept so that OnDestroy can stop the pulses.
 */
#include "game/bars/CapacityBarManager.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/collect/CollectableHandler.h"
#include "game/collect/StackController.h"
#include "game/rewarded/RewardedBuffButton.h"
#include "game/rewarded/RewardedManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace game {

namespace {

/// Equality within a relative tolerance of 1e-6, at least 8 times the smallest positive float.
bool Approximately(float a, float b) {
    // The second bound is for values at or near 0: comparing 0 with 0 gives a relative tolerance
    // of 0, and the strict comparison would then call them unequal.
    return std::abs(b - a) <
           std::max(1e-6f * std::max(std::abs(a), std::abs(b)), std::numeric_limits<float>::denorm_min() * 8);
}

void SetActive(engine::SceneObject* object, bool active) {
    if (object != nullptr) {
        object->SetActive(active);
    }
}

} // namespace

void CapacityBarManager::Awake() {
    SingletonComponent::Awake();
    if (IsStray()) {
        return;
    }
    SetActive(maxHolder.Get(), false);
}

void CapacityBarManager::Start() {
    if (IsStray()) {
        return;
    }
    if (RewardedManager* rewarded = RewardedManager::instance.Get()) {
        // Without a rewarded manager or its capacity button the bar still follows the pile, but no
        // buff event reaches the sign.
        if (RewardedBuffButton* mass = rewarded->massBuffButton.Get()) {
            mass->BuffClaimedEvent.Subscribe(this, &CapacityBarManager::MassBuffStarted);
            mass->BuffEndedEvent.Subscribe(this, &CapacityBarManager::MassBuffEnded);
        }
    }
    if (CollectableHandler* handler = pile.Get()) {
        handler->StackChangedEvent.Subscribe(this, &CapacityBarManager::OnPileChanged);
        // A pile loaded before this Start may have changed before anyone listened, so its values
        // are read at once.
        if (handler->loaded()) {
            OnPileChanged();
        }
    }
    namespace Tween = engine::Tween;
    // Endless, swinging between the starting scale and 1.2, so one full beat takes 1.5 s. A
    // missing rect gives an empty handle, which leaves the other pulse unaffected.
    const auto pulse = [](engine::RectTransform* rect) {
        return rect == nullptr ? engine::TweenHandle{}
                               : Tween::Scale(rect->transform(), MAX_PULSE_SCALE, MAX_PULSE_SECONDS)
                                     .SetEase(engine::Ease::InOutCubic)
                                     .SetLoops(-1, engine::LoopType::Yoyo);
    };
    maxPulse_ = pulse(maxCapacityTextRect.Get());
    infinityPulse_ = pulse(infinityRect.Get());
}

void CapacityBarManager::OnDestroy() {
    // The first two loop without end, so they have to be stopped here; a bar pulse may be half-way
    // through.
    maxPulse_.Kill();
    infinityPulse_.Kill();
    barPulse_.Kill();
}

// --- Operations ---

void CapacityBarManager::SetTotalCapacityText(int32_t totalAmount) {
    if (engine::Text* text = totalCapacityText.Get()) {
        text->SetText(std::to_string(totalAmount));
    }
    // Kept even without a label. The fill is not refreshed here: a bar at 20 of 20 given a
    // capacity of 40 keeps its "MAX" look until the count is written again.
    maxCount = totalAmount;
}

void CapacityBarManager::SetCurrentCapacityText(int32_t currentAmount) {
    if (engine::Text* text = currentCapacityText.Get()) {
        text->SetText(std::to_string(currentAmount));
    }
    // A capacity of 0 gives an infinite share (or none for an empty pile): the bar then reads full.
    const float share = maxCount != 0 ? static_cast<float>(currentAmount) / static_cast<float>(maxCount)
                                      : (currentAmount > 0 ? 1.0f : 0.0f);
    float shown = share;
    if (engine::Image* image = filledImage.Get()) {
        image->SetFillAmount(share);
        // The image's own value is read back, so the full look goes by the fill the image holds
        // rather than by the raw share.
        shown = image->fillAmount();
    } else {
        // Without an image the share is limited here: 25 of 20 gives 1.25, which becomes 1 and
        // counts as full, while 19 of 20 stays at 0.95 and keeps the numbers.
        shown = std::clamp(share, 0.0f, 1.0f);
    }
    SetMaxCapacityVisual(Approximately(shown, 1));
}

void CapacityBarManager::SetMaxCapacityVisual(bool isMax) {
    SetActive(textHolder.Get(), !isMax);
    if (engine::RectTransform* rect = maxCapacityTextRect.Get()) {
        rect->sceneObject().SetActive(isMax);
    }
}

void CapacityBarManager::BarAnimation() {
    engine::RectTransform* rect = barRect.Get();
    if (rect == nullptr) {
        return;
    }
    namespace Tween = engine::Tween;
    // Quick upgrades restart the pulse from where it is instead of stacking scale tweens.
    barPulse_.Kill();
    // Up in 0.2 s and back in 0.1 s, both to fixed scales: a pulse cut off at 1.1 goes on from
    // there to 1.15 and still ends at 1. The sign is a descendant of the bar, so the two pulses
    // multiply, up to 1.15 * 1.2 = 1.38.
    barPulse_ = Tween::Sequence()
                    .Append(Tween::Scale(rect->transform(), 1.15f, 0.2f).SetEase(engine::Ease::Linear))
                    .Append(Tween::Scale(rect->transform(), 1.0f, 0.1f).SetEase(engine::Ease::Linear));
}

// --- Handlers ---

void CapacityBarManager::MassBuffStarted(RewardedBuffButton* /*button*/) {
    // Numbers and fill are left alone, since they are taken from the pile when it reports a
    // change.
    SetActive(maxHolder.Get(), true);
    rewardedBuffActive = true;
}

void CapacityBarManager::MassBuffEnded(RewardedBuffButton* /*button*/) {
    SetActive(maxHolder.Get(), false);
    rewardedBuffActive = false;
}

void CapacityBarManager::OnPileChanged() {
    const CollectableHandler* handler = pile.Get();
    if (handler == nullptr) {
        return;
    }
    // Capacity before count: if it rises from 20 to 40 with 20 held, the share comes out as 0.5,
    // whereas the other order would give 1 and show "MAX". Without a stack controller the last
    // capacity stays in use.
    if (const StackController* stack = handler->stackController()) {
        SetTotalCapacityText(stack->maxStackCount);
    }
    SetCurrentCapacityText(handler->GetStackElementCount());
}

} // namespace game
