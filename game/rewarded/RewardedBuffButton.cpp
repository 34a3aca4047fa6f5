/*
 * Drives a single offer through four states, hidden, offered, waiting on a claim and running,
 * using a handful of flags. Show resets those flags and stamps the time; Update then drains the
 * fill from that stamp until the offer expires, or counts a claimed buff down. OnTap marks the
 * claim pending, after which the success callback leads to GrantBuff and the failure callback
 * reopens the offer. Expiry, the end of a buff and a forced hide all pass through
 * SetVisible(false), so listeners hear ButtonHidingEvent in each case.
 */
#include "game/rewarded/RewardedBuffButton.h"

#include "engine/core/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ending/UiParticleEffect.h"
#include "game/popups/RewardClaim.h"
#include "game/rewarded/RemoteSeconds.h"
#include "game/rewarded/SmoothLayoutController.h"
#include "game/services/RemoteConstants.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game {

namespace {

void SetShown(engine::SceneObject* object, bool shown) {
    if (object != nullptr) {
        object->SetActive(shown);
    }
}

} // namespace

std::string RewardedBuffButton::FormatTime(float seconds) {
    // A time span's minutes and seconds: hours dropped, the fraction cut.
    const auto whole = static_cast<int64_t>(std::max(0.0f, std::isfinite(seconds) ? seconds : 0.0f));
    // For 125.9 seconds, whole is 125 and the text is "02:05"; 3600 gives "00:00", as do negative,
    // infinite and NaN inputs.
    return fmt::format("{:02}:{:02}", (whole / 60) % 60, whole % 60);
}

// --- Lifecycle ---

void RewardedBuffButton::Awake() {
    button_ = BindOfferTap(this, &RewardedBuffButton::OnTap, log_);
    smoothLayout_ = GetComponentInParent<SmoothLayoutController>(true);
    // Has to be saved before the read below, because ReadDurations tests it and overwrites
    // buffDuration.
    designerDuration_ = buffDuration;
    ReadOfferSecondsNowAndFetched(this, &RewardedBuffButton::ReadDurations);
}

void RewardedBuffButton::ReadDurations(bool remote) {
    visibleTime = OfferSeconds(remote, RemoteConstants::RW_BUFF_OFFER_DELAY, 60, log_);
    // Tests the saved value, not buffDuration, which an earlier run may already have replaced, so
    // a one-shot reward stays one-shot when fetched values arrive.
    if (designerDuration_ > 0) {
        buffDuration = OfferSeconds(remote, RemoteConstants::RW_BUFF_DURATION, 120, log_);
    }
}

void RewardedBuffButton::OnEnable() {
    if (!firstEnable_) {
        return;
    }
    firstEnable_ = false;
    badge.Follow(*this);
}

void RewardedBuffButton::Update() {
    if (!isVisible_) {
        return;
    }
    if (claimed_) {
        if (engine::Text* text = timerText.Get()) {
            text->SetText(FormatTime(remainingTime_));
        }
        remainingTime_ -= engine::Time::deltaTime();
        // A duration of 0 ends on the first update whose delta time is above zero. BuffEndedEvent
        // comes last, once the flags are cleared and the button is hidden.
        if (remainingTime_ < 0) {
            isBuffActive_ = false;
            claimed_ = false;
            SetVisible(false);
            BuffEndedEvent.Invoke(this);
        }
        return;
    }
    if (pending_) {
        return; // the offer holds while its ad plays
    }
    // With visibleTime 60 and 45 seconds gone, left is 1 - 45 / 60 = 0.25. A visibleTime of 0 or
    // less gives -1, which avoids the division and hides the offer at once.
    const float left = visibleTime > 0 ? 1 - (engine::Time::time() - appearTimestamp_) / visibleTime : -1;
    if (left < 0) {
        SetVisible(false);
        return;
    }
    if (engine::Image* image = fill.Get()) {
        image->SetFillAmount(std::clamp(left, 0.0f, 1.0f));
    }
}

// --- Operations ---

void RewardedBuffButton::Show() {
    if (isVisible_) {
        return;
    }
    badge.Refresh();
    SetVisible(true);
    isBuffActive_ = false;
    claimed_ = false;
    pending_ = false;
    remainingTime_ = buffDuration;
    SetShown(adIcon.Get(), true);
    if (UiParticleEffect* particle = uIParticle.Get()) {
        particle->sceneObject().SetActive(true);
        particle->Play();
    }
    if (engine::Image* image = fill.Get()) {
        image->sceneObject().SetActive(true);
        image->SetFillAmount(1);
    }
    if (engine::Image* image = buttonImage.Get()) {
        image->sprite = defauldButtonSprite;
    }
    if (engine::Text* text = timerText.Get()) {
        text->SetText(FormatTime(buffDuration));
    }
    appearTimestamp_ = engine::Time::time();
}

void RewardedBuffButton::ForceHide() {
    if (!isVisible_) {
        return;
    }
    isBuffActive_ = false;
    claimed_ = false;
    // Both claim callbacks test pending_, so an ad that finishes while the offer is hidden changes
    // nothing.
    pending_ = false;
    SetVisible(false);
}

void RewardedBuffButton::OnTap() {
    if (!isVisible_ || isBuffActive_) {
        return;
    }
    // Set at once: further taps are ignored while the ad is pending.
    isBuffActive_ = true;
    // Set before the claim call, so that a callback running immediately still finds the claim
    // pending.
    pending_ = true;
    const engine::Ref<RewardedBuffButton> self(this);
    ClaimWithTicketOrAd(
        "buff_button_" + adPlacement, AD_FAILED_TOAST,
        [self] {
            RewardedBuffButton* button = self.Get();
            // An offer forced away while its ad played is not granted behind the player's back.
            if (button != nullptr && button->pending_) {
                button->GrantBuff();
            }
        },
        [self] {
            if (RewardedBuffButton* button = self.Get(); button != nullptr && button->pending_) {
                button->pending_ = false;
                button->isBuffActive_ = false; // tappable again
            }
        });
}

void RewardedBuffButton::GrantBuff() {
    isBuffActive_ = true;
    pending_ = false;
    claimed_ = true;
    // The countdown starts with the effect, so the button leaves when the buff ends.
    remainingTime_ = buffDuration;
    // The flags and the countdown are set by now, so handlers see isClaimed() true and the full
    // remaining time.
    BuffClaimedEvent.Invoke(this);
    if (engine::Image* image = buttonImage.Get()) {
        image->sprite = activeButtonsprite;
    }
    if (UiParticleEffect* particle = uIParticle.Get()) {
        particle->Stop();
        particle->sceneObject().SetActive(false);
    }
    SetShown(adIcon.Get(), false);
    if (engine::Image* image = fill.Get()) {
        image->sceneObject().SetActive(false);
    }
}

void RewardedBuffButton::SetVisible(bool state) {
    if (!state) {
        // Raised while isVisible_ is still true; the layout and the flag change only afterwards.
        ButtonHidingEvent.Invoke(this);
        if (UiParticleEffect* particle = uIParticle.Get()) {
            particle->Stop();
            particle->sceneObject().SetActive(false);
        }
    }
    if (SmoothLayoutController* layout = smoothLayout_.Get()) {
        layout->SetVisibleState(GetComponent<engine::RectTransform>(), state);
    }
    isVisible_ = state;
}

} // namespace game
