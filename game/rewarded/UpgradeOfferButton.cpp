/*
 * Runs what the kinds of offer share, from finding the button to turning a tap into a claim. Awake
 * binds the tap, and the first OnEnable prepares the delays and the badge before handing over to
 * FirstEnable. A tap on a shown offer goes to payment by ticket or ad, with the derived class's
 * RewardedClaimed as the step to run afterwards.
 */
#include "game/rewarded/UpgradeOfferButton.h"

#include "engine/core/SceneObject.h"
#include "game/popups/RewardClaim.h"
#include "game/rewarded/RemoteSeconds.h"

namespace game {

UpgradeOfferButton::UpgradeOfferButton(OfferKind kind, std::string_view logName)
    : initialDelay(kind.initialDelayFallback), regularDelay(kind.regularDelayFallback),
      log_(std::string(logName)), kind_(kind) {}

// --- Lifecycle ---

void UpgradeOfferButton::Awake() {
    button_ = BindOfferTap(this, &UpgradeOfferButton::OnTap, log_);
}

void UpgradeOfferButton::OnEnable() {
    if (!firstEnable_) {
        return;
    }
    // Later enables return above, so the badge and the derived class subscribe just once.
    firstEnable_ = false;
    ReadOfferSecondsNowAndFetched(this, &UpgradeOfferButton::ReadDelays);
    badge.Follow(*this);
    FirstEnable();
}

void UpgradeOfferButton::ReadDelays(bool remote) {
    initialDelay = OfferSeconds(remote, kind_.initialDelayKey, kind_.initialDelayFallback, log_);
    regularDelay = OfferSeconds(remote, kind_.regularDelayKey, kind_.regularDelayFallback, log_);
}

// --- State ---

bool UpgradeOfferButton::IsShown() const {
    const engine::SceneObject* shown = offer.Get();
    return shown != nullptr && shown->activeSelf();
}

void UpgradeOfferButton::ShowOffer(bool shown) {
    if (engine::SceneObject* object = offer.Get()) {
        object->SetActive(shown);
    }
    if (shown) {
        badge.Refresh();
    }
}

// --- Claiming ---

void UpgradeOfferButton::OnTap() {
    if (!IsShown()) {
        return;
    }
    // pending_ is passed by member pointer, so the flag belongs to this offer and a claim on
    // another button does not block it.
    ClaimOnceWithTicketOrAd(this, &UpgradeOfferButton::pending_,
                            std::string(kind_.placementPrefix) + adPlacement, AD_FAILED_TOAST,
                            &UpgradeOfferButton::RewardedClaimed);
}

} // namespace game
