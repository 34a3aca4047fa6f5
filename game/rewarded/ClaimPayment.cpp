/*
 * Settles a claim with a Ticket first and turns to a rewarded ad only when none could be spent.
 * With a Ticket, grant runs before PayForClaim returns; otherwise it runs from the ad's result
 * callback.
 */
#include "game/rewarded/ClaimPayment.h"

#include "game/ads/AdsManager.h"
#include "game/economy/ResourceController.h"
#include "game/rewarded/TicketBadge.h"

#include <utility>

namespace game {

void PayForClaim(const std::string& placement, std::function<void()> grant, std::function<void()> onFailed) {
    if (ResourceController* tickets = FindTicketResource();
        tickets != nullptr && tickets->TrySpendResource(1)) {
        grant();
        return;
    }
    using namespace AdsIntegration;
    AdsManager::ShowAd({.adType = AdType::Rewarded, .placement = placement},
                       [grant = std::move(grant), onFailed = std::move(onFailed)](AdResult result) {
                           if (result == AdResult::Success) {
                               grant();
                           } else if (onFailed) {
                               // onFailed may be empty, but grant is called unchecked and must
                               // hold a function.
                               onFailed();
                           }
                       });
}

} // namespace game
