/*
 * Pays for a claim with one ticket or, failing that, a rewarded ad, and reports back through two
 * callbacks. The ticket route grants before the function returns, while the ad route answers
 * whenever its result arrives. The badge follows the same order by looking at the tickets held.
 */
#include "game/popups/RewardClaim.h"

#include "game/ads/AdsManager.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/hud/HudSprites.h"
#include "game/popups/AdPassSequencePopup.h"
#include "game/popups/PopupSprites.h"
#include "game/popups/ToastMessagePopup.h"

namespace game {

namespace {

ResourceController* TicketController() {
    ResourceManager* resources = ResourceManager::instance.Get();
    return resources != nullptr ? resources->GetResource(ResourceType::Ticket) : nullptr;
}

} // namespace

int32_t TicketsHeld() {
    const ResourceController* tickets = TicketController();
    return tickets != nullptr ? tickets->GetResource() : 0;
}

std::string ClaimBadgeSprite() {
    return TicketsHeld() >= 1 ? HUD_TICKET_SPRITE : POPUP_AD_SPRITE;
}

void ClaimWithTicketOrAd(const std::string& placement, const std::string& failToast,
                         std::function<void()> grant, std::function<void()> onFailed) {
    // The spend itself is the test: when it refuses, or there is no controller, control falls
    // through to the ad.
    if (ResourceController* tickets = TicketController();
        tickets != nullptr && tickets->TrySpendResource(1)) {
        if (grant) {
            grant();
        }
        if (AdPassSequencePopup* pass = AdPassSequencePopup::instance.Get()) {
            pass->ShowSequence();
        }
        return;
    }
    using namespace AdsIntegration;
    AdsManager::ShowAd(
        AdRequest{.adType = AdType::Rewarded, .placement = placement},
        [grant = std::move(grant), onFailed = std::move(onFailed), failToast](AdResult result) {
            // Every result other than Success counts as a failure; either callback may be empty,
            // so each is tested before the call.
            if (result == AdResult::Success) {
                if (grant) {
                    grant();
                }
                return;
            }
            if (ToastMessagePopup* toast = ToastMessagePopup::instance.Get()) {
                toast->ShowAnimated(failToast, CLAIM_FAIL_TOAST_SECONDS);
            }
            if (onFailed) {
                onFailed();
            }
        });
}

} // namespace game
