#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "game/services/Logger.h"

#include <fmt/format.h>

#include <string>

namespace engine {
class Image;
}

namespace game {

class ResourceController;

/// The toast a claim shows when its rewarded ad fails.
inline constexpr const char* AD_FAILED_TOAST = "Error displaying ad. Try again later!";

/// The badge of a rewarded widget: the ticket (skip the ad) while the player holds at least one Ticket,
/// the ad sign otherwise.
struct TicketBadge {
    /// The badge image; optional.
    engine::Ref<engine::Image> adsIcon;
    /// Sprite names (SpriteCatalog).
    std::string skipAdsSprite;
    std::string adsSprite;

    /// From now on shows the sprite for the scene's Ticket count whenever it changes, for as long as `owner`
    /// (the widget that holds this badge) lives; shows it now.
    void Follow(engine::Component& owner);
    /// Shows the sprite for the Ticket count followed (none: the ad sign).
    void Refresh() const;
    /// Shows the sprite for `tickets` (none: no Ticket controller, the ad sign).
    void Refresh(const ResourceController* tickets) const;

private:
    engine::Ref<ResourceController> tickets_;
};

/// The scene's Ticket controller, or none.
ResourceController* FindTicketResource();

/// The Button on `offer`'s object or among its children, bound to `onTap`; without one, an error line on
/// `log`: the offer cannot be claimed.
template <class Offer>
engine::Ref<engine::Button> BindOfferTap(Offer* offer, void (Offer::*onTap)(), const NamedLogger& log) {
    engine::Ref<engine::Button> found = offer->template GetComponentInChildren<engine::Button>(true);
    if (engine::Button* button = found.Get()) {
        button->onClick.Subscribe(offer, onTap);
    } else {
        log.LogError(fmt::format("'{}' has no Button: it cannot be claimed", offer->sceneObject().name()));
    }
    return found;
}

} // namespace game
