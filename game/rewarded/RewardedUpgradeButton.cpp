#include "game/rewarded/RewardedUpgradeButton.h"

#include "engine/core/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "game/economy/ResourceController.h"
#include "game/ending/UiParticleEffect.h"
#include "game/popups/RewardClaim.h"
#include "game/rewarded/BonusUpgradeButton.h"
#include "game/rewarded/RemoteSeconds.h"
#include "game/services/FirebaseManager.h"
#include "game/services/RemoteConstants.h"
#include "game/tutorial/TutorialManager.h"

#include <fmt/format.h>

namespace game {

// --- Lifecycle ---

void RewardedUpgradeButton::Awake() {
    button_ = GetComponentInChildren<engine::Button>(true);
    if (engine::Button* button = button_.Get()) {
        button->onClick.Subscribe(this, &RewardedUpgradeButton::OnTap);
    } else {
        log_.LogError(fmt::format("'{}' has no Button: it cannot be claimed", sceneObject().name()));
    }
    uIShiny_ = GetComponentInChildren<UiParticleEffect>(true);
    isActive = true;
}

void RewardedUpgradeButton::OnEnable() {
    if (!firstEnable_) {
        return;
    }
    firstEnable_ = false;
    if (BonusUpgradeButton* bonus = bonusButton.Get()) {
        bonus->TimerStartedEvent.Subscribe(this, &RewardedUpgradeButton::OnBonusStarted);
        bonus->TimerEndedEvent.Subscribe(this, &RewardedUpgradeButton::OnBonusEnded);
    }
    ReadDelays(false);
    const engine::Ref<RewardedUpgradeButton> self(this);
    FirebaseManager::RegisterRemoteFetchHandler(
        [self](FirebaseManager&) {
            if (RewardedUpgradeButton* button = self.Get()) {
                button->ReadDelays(true);
            }
        },
        this);
    ticketResource_ = FindTicketResource();
    if (ResourceController* tickets = ticketResource_.Get()) {
        tickets->ResourceChangedEvent.Subscribe(this, &RewardedUpgradeButton::OnTicketsChanged);
    }
    badge.Refresh(ticketResource_.Get());
    Display(false);
}

void RewardedUpgradeButton::ReadDelays(bool remote) {
    using RC = RemoteConstants;
    initialDelay = remote ? RemoteOfferSeconds(RC::RW_UPGRADE_INITIAL_DELAY_KEY, log_)
                          : DefaultOfferSeconds(RC::RW_UPGRADE_INITIAL_DELAY_KEY, 80);
    regularDelay = remote ? RemoteOfferSeconds(RC::RW_UPGRADE_REGULAR_DELAY_KEY, log_)
                          : DefaultOfferSeconds(RC::RW_UPGRADE_REGULAR_DELAY_KEY, 110);
}

void RewardedUpgradeButton::OnTicketsChanged(ResourceController* tickets) {
    badge.Refresh(tickets);
}

void RewardedUpgradeButton::Update() {
    if (timerActive && claimTimestamp <= engine::Time::time() && isActive) {
        timerActive = false;
        SetButtonState(true);
        TimerEndedEvent.Invoke(this);
    }
}

// --- State ---

bool RewardedUpgradeButton::IsShown() const {
    const engine::SceneObject* shown = offer.Get();
    return shown != nullptr && shown->activeSelf();
}

void RewardedUpgradeButton::SetButtonState(bool available) {
    if (timerActive) {
        return;
    }
    if (available) {
        if (!TutorialManager::IsTutorialEnded() || engine::Time::time() < initialDelay || IsShown()) {
            return;
        }
    }
    Display(available);
}

void RewardedUpgradeButton::Display(bool shown) {
    if (engine::SceneObject* object = offer.Get()) {
        object->SetActive(shown);
    }
    if (UiParticleEffect* shine = uIShiny_.Get()) {
        if (shown) {
            shine->Play();
        } else {
            shine->Stop();
        }
    }
    if (shown) {
        badge.Refresh(ticketResource_.Get());
    }
}

void RewardedUpgradeButton::OnBonusStarted(BonusUpgradeButton* /*bonus*/) {
    timerActive = false;
    SetButtonState(false);
    timerActive = true;
    isActive = false;
}

void RewardedUpgradeButton::OnBonusEnded(BonusUpgradeButton* /*bonus*/) {
    isActive = true;
}

// --- Claiming ---

void RewardedUpgradeButton::OnTap() {
    if (!IsShown() || pending_) {
        return;
    }
    pending_ = true;
    const engine::Ref<RewardedUpgradeButton> self(this);
    ClaimWithTicketOrAd(
        "upgade_button_" + adPlacement, AD_FAILED_TOAST,
        [self] {
            if (RewardedUpgradeButton* button = self.Get()) {
                button->pending_ = false;
                button->RewardedClaimed();
            }
        },
        [self] {
            if (RewardedUpgradeButton* button = self.Get()) {
                button->pending_ = false; // the offer stays as it was
            }
        });
}

void RewardedUpgradeButton::RewardedClaimed() {
    SetButtonState(false);
    timerActive = true;
    claimTimestamp = engine::Time::time() + regularDelay;
    ClaimedEvent.Invoke(this);
}

} // namespace game
