#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/rewarded/TicketBadge.h"
#include "game/services/Logger.h"

#include <string>
#include <string_view>

namespace engine {
class Button;
class SceneObject;
} // namespace engine

namespace game {

/// What the two free-level offers of an upgrade button have in common (RewardedUpgradeButton,
/// BonusUpgradeButton): the offer object that shows, its Button, a tap that pays with a Ticket or a
/// rewarded ad (one claim at a time), the badge kept in step with the Tickets, and the two waits of its
/// schedule, read from remote keys: before the first offer, and after each one.
///
/// What shows is `offer` (a child object); this object stays active so that the waits keep running.
class UpgradeOfferButton : public engine::Component {
public:
    // --- Designer values ---

    /// The object that shows the offer (its face, Button, badge).
    engine::Ref<engine::SceneObject> offer;
    /// Ticket or ad sign.
    TicketBadge badge;
    /// Suffix of the ad placement (the offer's own prefix + this).
    std::string adPlacement;

    // --- State ---

    /// Waiting: no offer before claimTimestamp.
    bool timerActive = false;
    /// Seconds of game time before the first offer.
    float initialDelay = 0;
    /// Seconds to wait after an offer.
    float regularDelay = 0;
    /// Game time at which the wait ends.
    float claimTimestamp = 0;

    /// Whether the offer shows.
    bool IsShown() const;
    /// The clickable button, or null.
    engine::Button* button() const { return button_.Get(); }

    // --- Operations ---

    /// The player's tap: ignored unless the offer shows and no claim is pending; pays with a Ticket or an
    /// ad, then claims.
    void OnTap();
    /// The claim, once paid for.
    virtual void RewardedClaimed() = 0;

protected:
    /// How one kind of offer is scheduled and claimed.
    struct OfferKind {
        /// Prefix of the ad placement.
        std::string_view placementPrefix;
        /// The remote keys of initialDelay and regularDelay, with the values they take without one.
        std::string_view initialDelayKey;
        float initialDelayFallback = 0;
        std::string_view regularDelayKey;
        float regularDelayFallback = 0;
    };

    UpgradeOfferButton(OfferKind kind, std::string_view logName);

    /// Finds the button (bound to OnTap).
    void Awake() override;
    /// The first time: the delays (defaults, then fetched), the badge following the Tickets, then
    /// FirstEnable.
    void OnEnable() override;
    /// What the offer does on its first enable, after the delays and the badge.
    virtual void FirstEnable() {}
    /// Shows or hides the offer object; a shown offer's badge is brought up to date.
    void ShowOffer(bool shown);

    NamedLogger log_;

private:
    void ReadDelays(bool remote);

    OfferKind kind_;
    engine::Ref<engine::Button> button_;
    bool firstEnable_ = true;
    bool pending_ = false;
};

} // namespace game
