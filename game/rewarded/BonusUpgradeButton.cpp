/*
 * Runs the offer as a cycle: timerActive marks the wait until claimTimestamp, isActive an offer on
 * screen. Update ages the offer and ends the wait, while ButtonState does the showing and hiding.
 * An expiry and a claim both start the next wait from the current time.
 */
#include "game/rewarded/BonusUpgradeButton.h"

#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "game/services/RemoteConstants.h"
#include "game/tutorial/TutorialManager.h"

namespace game {

BonusUpgradeButton::BonusUpgradeButton()
    : UpgradeOfferButton({.placementPrefix = "bonus_button_",
                          .initialDelayKey = RemoteConstants::RW_BONUS_INITIAL_DELAY_KEY,
                          .initialDelayFallback = 200,
                          .regularDelayKey = RemoteConstants::RW_BONUS_REGULAR_DELAY_KEY,
                          .regularDelayFallback = 120},
                         "BonusUpgradeButton") {}

// --- Lifecycle ---

void BonusUpgradeButton::FirstEnable() {
    ButtonState(false);
}

void BonusUpgradeButton::Update() {
    const float now = engine::Time::time();
    if (isActive) {
        activeTimer += engine::Time::deltaTime();
        if (activeTimer >= activeDuration) {
            // ButtonState returns at once while timerActive is set, so the flag is lowered for the
            // hide and raised again afterwards to begin the wait.
            timerActive = false;
            ButtonState(false);
            timerActive = true;
            activeTimer = 0;
            isActive = false;
            claimTimestamp = now + regularDelay;
            TimerEndedEvent.Invoke(this);
        }
        if (engine::Image* image = filledImage.Get()) {
            // With a duration of 10 and an age of 2.5 the fill is 0.75; the test avoids dividing
            // by a zero duration.
            image->SetFillAmount(activeDuration > 0 ? (activeDuration - activeTimer) / activeDuration : 0);
        }
    }
    if (timerActive && claimTimestamp <= now && isEnoughMoney) {
        timerActive = false;
        ButtonState(true);
    }
}

// --- State ---

bool BonusUpgradeButton::EnoughMoney(bool money) {
    isEnoughMoney = money;
    return isEnoughMoney;
}

void BonusUpgradeButton::ButtonState(bool buttonIsAveliable) {
    if (timerActive) {
        return;
    }
    if (buttonIsAveliable) {
        // A refusal here leaves isActive unset and sends no event; IsShown stops a repeated call
        // from starting the same offer twice.
        if (!TutorialManager::IsTutorialEnded() || engine::Time::time() < initialDelay || IsShown()) {
            return;
        }
        isActive = true;
        TimerStartedEvent.Invoke(this);
    }
    ShowOffer(buttonIsAveliable);
}

// --- Claiming ---

void BonusUpgradeButton::RewardedClaimed() {
    timerActive = false;
    ButtonState(false);
    timerActive = true;
    claimTimestamp = engine::Time::time() + regularDelay;
    activeTimer = 0;
    isActive = false;
    // The events come last, so their handlers find the button hidden and the wait already running.
    ClaimedEvent.Invoke(this);
    TimerEndedEvent.Invoke(this);
}

} // namespace game
