#pragma once

#include "engine/core/Ref.h"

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

    /// Shows the sprite for `tickets` (none: no Ticket controller, the ad sign).
    void Refresh(const ResourceController* tickets) const;
};

/// The scene's Ticket controller, or none.
ResourceController* FindTicketResource();

} // namespace game
