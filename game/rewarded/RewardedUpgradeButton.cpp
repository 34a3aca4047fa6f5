/*
 * Shows and hides one offer on a schedule kept by two flags: timerActive makes SetButtonState
 * ignore requests, and isActive decides whether Update may end the wait. A claim sets timerActive
 * with a new claimTimestamp, while a starting bonus sets timerActive and clears isActive. Update
 * lifts the wait once the time has passed and isActive is true again.
 */
#include "game/rewarded/RewardedUpgradeButton.h"

#include "engine/time/Time.h"
#include "game/ending/UiParticleEffect.h"
#include "game/rewarded/BonusUpgradeButton.h"
#include "game/services/RemoteConstants.h"
#include "game/tutorial/TutorialManager.h"

namespace game {

RewardedUpgradeButton::RewardedUpgradeButton()
    : UpgradeOfferButton({.placementPrefix = "upgade_button_",
                          .initialDelayKey = RemoteConstants::RW_UPGRADE_INITIAL_DELAY_KEY,
                          .initialDelayFallback = 80,
                          .regularDelayKey = RemoteConstants::RW_UPGRADE_REGULAR_DELAY_KEY,
                          .regularDelayFallback = 110},
                         "RewardedUpgradeButton") {}

// --- Lifecycle ---

void RewardedUpgradeButton::Awake() {
    UpgradeOfferButton::Awake();
    uIShiny_ = GetComponentInChildren<UiParticleEffect>(true);
    isActive = true;
}

void RewardedUpgradeButton::FirstEnable() {
    if (BonusUpgradeButton* bonus = bonusButton.Get()) {
        bonus->TimerStartedEvent.Subscribe(this, &RewardedUpgradeButton::OnBonusStarted);
        bonus->TimerEndedEvent.Subscribe(this, &RewardedUpgradeButton::OnBonusEnded);
    }
    Display(false);
}

void RewardedUpgradeButton::Update() {
    if (timerActive && claimTimestamp <= engine::Time::time() && isActive) {
        // Cleared first, since SetButtonState returns at once while it is set.
        timerActive = false;
        SetButtonState(true);
        TimerEndedEvent.Invoke(this);
    }
}

// --- State ---

void RewardedUpgradeButton::SetButtonState(bool available) {
    if (timerActive) {
        return;
    }
    if (available) {
        // A refused request is not remembered, so the caller has to ask again.
        if (!TutorialManager::IsTutorialEnded() || engine::Time::time() < initialDelay || IsShown()) {
            return;
        }
    }
    Display(available);
}

void RewardedUpgradeButton::Display(bool shown) {
    ShowOffer(shown);
    if (UiParticleEffect* shine = uIShiny_.Get()) {
        if (shown) {
            shine->Play();
        } else {
            shine->Stop();
        }
    }
}

void RewardedUpgradeButton::OnBonusStarted(BonusUpgradeButton* /*bonus*/) {
    // Lowered just long enough for the hide to pass the guard in SetButtonState, then raised to
    // turn away requests while the bonus runs.
    timerActive = false;
    SetButtonState(false);
    timerActive = true;
    isActive = false;
}

void RewardedUpgradeButton::OnBonusEnded(BonusUpgradeButton* /*bonus*/) {
    // timerActive stays set, so Update still waits for claimTimestamp: a delay of 110 begun at 200
    // holds until 310.
    isActive = true;
}

// --- Claiming ---

void RewardedUpgradeButton::RewardedClaimed() {
    SetButtonState(false);
    timerActive = true;
    claimTimestamp = engine::Time::time() + regularDelay;
    ClaimedEvent.Invoke(this);
}

} // namespace game
