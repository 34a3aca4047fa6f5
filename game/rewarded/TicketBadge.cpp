/*
 * Keeps a badge image in step with the ticket count. Follow looks the controller up once,
 * subscribes to its changes and draws the present count. Each change then goes straight to
 * Refresh.
 */
#include "game/rewarded/TicketBadge.h"

#include "engine/ui/Image.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"

namespace game {

void TicketBadge::Follow(engine::Component& owner) {
    tickets_ = FindTicketResource();
    if (ResourceController* tickets = tickets_.Get()) {
        // Bound to the owner, which holds this badge: the subscription goes with both.
        tickets->ResourceChangedEvent.Subscribe(&owner,
                                                [this](ResourceController* changed) { Refresh(changed); });
    }
    // Needed without a controller too: the image then gets adsSprite rather than keeping whatever
    // sprite it had.
    Refresh();
}

void TicketBadge::Refresh() const {
    Refresh(tickets_.Get());
}

void TicketBadge::Refresh(const ResourceController* tickets) const {
    if (engine::Image* image = adsIcon.Get()) {
        // No controller counts like zero tickets.
        image->sprite = tickets != nullptr && tickets->GetResource() >= 1 ? skipAdsSprite : adsSprite;
    }
}

ResourceController* FindTicketResource() {
    ResourceManager* resources = ResourceManager::instance.Get();
    return resources != nullptr ? resources->GetResource(ResourceType::Ticket) : nullptr;
}

} // namespace game
