/*
 * Runs an endless routine that waits for a free place, waits out a delay, then shows a random
 * hidden offer. Three lists carry its state: the pool that may be chosen, the offers on screen,
 * and a scratch list of candidates refilled for each pick. Events from the buttons keep the first
 * two up to date, and the routine sees a freed place through the size of the on-screen list. Awake
 * must fill the pool before Start connects the claims and launches the routine.
 */
#include "game/rewarded/RewardedManager.h"

#include "game/car/CarController.h"
#include "game/economy/BuffManager.h"
#include "game/rewarded/RemoteSeconds.h"
#include "game/rewarded/RewardedBuffButton.h"
#include "game/services/RemoteConstants.h"
#include "game/toolkit/PelkoCollectionExtensions.h"
#include "game/tutorial/TutorialManager.h"

#include <algorithm>

namespace game {

void RewardedManager::Awake() {
    SingletonComponent::Awake();
    if (IsStray()) {
        return;
    }
    allButtons_.clear();
    for (const engine::Ref<RewardedBuffButton>& button :
         {speedBuffButton, damageBuffButton, incomeBuffButton, massBuffButton, addCarBuffButton}) {
        // An offer missing from the scene is left out, so the schedule works with fewer than five.
        if (button.Get() != nullptr) {
            allButtons_.push_back(button);
        }
    }
    tempList_.reserve(10);
    ReadOfferSecondsNowAndFetched(this, &RewardedManager::ReadAppearDelay);
}

void RewardedManager::ReadAppearDelay(bool remote) {
    // GetWaitTime reads this when a wait begins, so a value fetched during a wait counts from the
    // next one.
    recurringAppearDelay = OfferSeconds(remote, RemoteConstants::RW_BUFF_APPEAR_DELAY, 60, log_);
}

void RewardedManager::Start() {
    if (IsStray()) {
        return;
    }
    ConnectBuffs();
    if (RewardedBuffButton* addCar = addCarBuffButton.Get()) {
        addCar->BuffClaimedEvent.Subscribe(this, &RewardedManager::OnCarBuffTaken);
    }
    StartRoutine(AppearanceRoutine());
}

void RewardedManager::ConnectBuffs() {
    // The buffs sit below the offers: this side makes the connection, bound to the BuffManager, and hands
    // it the claim's duration as the claim starts (the BuffManager knows no offer).
    if (BuffManager* buffs = BuffManager::instance.Get()) {
        const auto connect = [buffs](RewardedBuffButton* button, void (BuffManager::*handler)(float)) {
            if (button != nullptr) {
                // The duration is read at the moment of the claim, so a value fetched after this
                // connection still reaches the handler.
                button->BuffClaimedEvent.Subscribe(buffs, [buffs, handler](RewardedBuffButton* claimed) {
                    (buffs->*handler)(claimed->buffDuration);
                });
            }
        };
        if (RewardedBuffButton* addCar = addCarBuffButton.Get()) {
            addCar->BuffClaimedEvent.Subscribe(buffs,
                                               [buffs](RewardedBuffButton*) { buffs->OnCarPartClaimed(); });
        }
        connect(damageBuffButton.Get(), &BuffManager::OnDamageClaimed);
        connect(incomeBuffButton.Get(), &BuffManager::OnIncomeClaimed);
        connect(massBuffButton.Get(), &BuffManager::OnMassClaimed);
        connect(speedBuffButton.Get(), &BuffManager::OnSpeedClaimed);
    } else {
        log_.LogError("the stage has no BuffManager: claimed buffs change nothing");
    }
    // Without a car the popup's reward stays unconnected, and unlike a missing BuffManager this is
    // not logged.
    if (CarController* car = CarController::instance.Get()) {
        MergePopUpCarClaimedEvent.Subscribe(car, [car] { car->AddRewardedCarParts(); });
    }
}

float RewardedManager::GetWaitTime() const {
    // With maxVisibleBuffs at 2, totals of 0, 1 and 2 give the initial delay, so the first three
    // offers use it and the fourth is the first to use the recurring one.
    return totalShownBuffs_ > maxVisibleBuffs ? recurringAppearDelay : initialAppearDelay;
}

engine::Routine RewardedManager::AppearanceRoutine() {
    co_await engine::WaitFrames(2);
    co_await engine::WaitUntil(&TutorialManager::IsTutorialEnded);
    for (;;) {
        // The place must be free before the delay starts, so an offer that hides is followed by a
        // full wait.
        co_await engine::WaitUntil(
            [this] { return static_cast<int64_t>(activeButtons_.size()) < maxVisibleBuffs; });
        co_await engine::WaitSeconds(GetWaitTime());
        tempList_.clear();
        // Gathered after the wait, because visibility may have changed meanwhile. No suspension
        // happens inside the loop, so OnCarBuffTaken cannot erase from the pool halfway through.
        for (const engine::Ref<RewardedBuffButton>& button : allButtons_) {
            if (button.Get() != nullptr && !button->isVisible()) {
                tempList_.push_back(button);
            }
        }
        engine::Ref<RewardedBuffButton> chosen;
        if (!PelkoListExtensions::TryGetRandom(tempList_, chosen) || chosen.Get() == nullptr) {
            // With no hidden offer to pick, the routine goes back and waits a whole delay again.
            continue;
        }
        RewardedBuffButton* button = chosen.Get();
        button->Show();
        activeButtons_.push_back(chosen);
        // Subscribed once per showing and removed in OnBuffHidden, so handlers do not pile up on a
        // reused button.
        button->ButtonHidingEvent.Subscribe(this, &RewardedManager::OnBuffHidden);
        ++totalShownBuffs_;
    }
}

void RewardedManager::OnBuffHidden(RewardedBuffButton* buff) {
    buff->ButtonHidingEvent.Unsubscribe(this, &RewardedManager::OnBuffHidden);
    std::erase_if(activeButtons_,
                  [buff](const engine::Ref<RewardedBuffButton>& b) { return b.Get() == buff; });
}

void RewardedManager::OnCarBuffTaken(RewardedBuffButton* buff) {
    // Only the pool loses the offer; it stays in activeButtons_ and keeps its place on screen
    // until it hides.
    std::erase_if(allButtons_, [buff](const engine::Ref<RewardedBuffButton>& b) { return b.Get() == buff; });
    buff->BuffClaimedEvent.Unsubscribe(this, &RewardedManager::OnCarBuffTaken);
}

void RewardedManager::TriggerFreeVehiclePopUpEvent() {
    MergePopUpCarClaimedEvent.Invoke();
}

} // namespace game
