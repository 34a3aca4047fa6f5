#include "game/rewarded/BonusUpgradeButton.h"

#include "engine/core/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/economy/ResourceController.h"
#include "game/popups/RewardClaim.h"
#include "game/rewarded/RemoteSeconds.h"
#include "game/services/FirebaseManager.h"
#include "game/services/RemoteConstants.h"
#include "game/tutorial/TutorialManager.h"

#include <fmt/format.h>

namespace game {

// --- Lifecycle ---

void BonusUpgradeButton::Awake() {
    button_ = GetComponentInChildren<engine::Button>(true);
    if (engine::Button* button = button_.Get()) {
        button->onClick.Subscribe(this, &BonusUpgradeButton::OnTap);
    } else {
        log_.LogError(fmt::format("'{}' has no Button: it cannot be claimed", sceneObject().name()));
    }
}

void BonusUpgradeButton::OnEnable() {
    if (!firstEnable_) {
        return;
    }
    firstEnable_ = false;
    ButtonState(false);
    ReadDelays(false);
    const engine::Ref<BonusUpgradeButton> self(this);
    FirebaseManager::RegisterRemoteFetchHandler(
        [self](FirebaseManager&) {
            if (BonusUpgradeButton* button = self.Get()) {
                button->ReadDelays(true);
            }
        },
        this);
    ticketResource_ = FindTicketResource();
    if (ResourceController* tickets = ticketResource_.Get()) {
        tickets->ResourceChangedEvent.Subscribe(this, &BonusUpgradeButton::OnTicketsChanged);
    }
    badge.Refresh(ticketResource_.Get());
}

void BonusUpgradeButton::ReadDelays(bool remote) {
    using RC = RemoteConstants;
    initialDelay = remote ? RemoteOfferSeconds(RC::RW_BONUS_INITIAL_DELAY_KEY, log_)
                          : DefaultOfferSeconds(RC::RW_BONUS_INITIAL_DELAY_KEY, 200);
    regularDelay = remote ? RemoteOfferSeconds(RC::RW_BONUS_REGULAR_DELAY_KEY, log_)
                          : DefaultOfferSeconds(RC::RW_BONUS_REGULAR_DELAY_KEY, 120);
}

void BonusUpgradeButton::OnTicketsChanged(ResourceController* tickets) {
    badge.Refresh(tickets);
}

void BonusUpgradeButton::Update() {
    const float now = engine::Time::time();
    if (isActive) {
        activeTimer += engine::Time::deltaTime();
        if (activeTimer >= activeDuration) {
            timerActive = false;
            ButtonState(false);
            timerActive = true;
            activeTimer = 0;
            isActive = false;
            claimTimestamp = now + regularDelay;
            TimerEndedEvent.Invoke(this);
        }
        if (engine::Image* image = filledImage.Get()) {
            image->SetFillAmount(activeDuration > 0 ? (activeDuration - activeTimer) / activeDuration : 0);
        }
    }
    if (timerActive && claimTimestamp <= now && isEnoughMoney) {
        timerActive = false;
        ButtonState(true);
    }
}

// --- State ---

bool BonusUpgradeButton::IsShown() const {
    const engine::SceneObject* shown = offer.Get();
    return shown != nullptr && shown->activeSelf();
}

bool BonusUpgradeButton::EnoughMoney(bool money) {
    isEnoughMoney = money;
    return isEnoughMoney;
}

void BonusUpgradeButton::ButtonState(bool buttonIsAveliable) {
    if (timerActive) {
        return;
    }
    if (buttonIsAveliable) {
        if (!TutorialManager::IsTutorialEnded() || engine::Time::time() < initialDelay || IsShown()) {
            return;
        }
        isActive = true;
        TimerStartedEvent.Invoke(this);
    }
    Display(buttonIsAveliable);
}

void BonusUpgradeButton::Display(bool shown) {
    if (engine::SceneObject* object = offer.Get()) {
        object->SetActive(shown);
    }
    if (shown) {
        badge.Refresh(ticketResource_.Get());
    }
}

// --- Claiming ---

void BonusUpgradeButton::OnTap() {
    if (!IsShown() || pending_) {
        return;
    }
    pending_ = true;
    const engine::Ref<BonusUpgradeButton> self(this);
    ClaimWithTicketOrAd(
        "bonus_button_" + adPlacement, AD_FAILED_TOAST,
        [self] {
            if (BonusUpgradeButton* button = self.Get()) {
                button->pending_ = false;
                button->RewardedClaimed();
            }
        },
        [self] {
            if (BonusUpgradeButton* button = self.Get()) {
                button->pending_ = false;
            }
        });
}

void BonusUpgradeButton::RewardedClaimed() {
    timerActive = false;
    ButtonState(false);
    timerActive = true;
    claimTimestamp = engine::Time::time() + regularDelay;
    activeTimer = 0;
    isActive = false;
    ClaimedEvent.Invoke(this);
    TimerEndedEvent.Invoke(this);
}

} // namespace game
