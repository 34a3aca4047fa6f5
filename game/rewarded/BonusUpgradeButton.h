#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "game/rewarded/TicketBadge.h"
#include "game/services/Logger.h"

#include <cstdint>
#include <string>

namespace engine {
class Button;
class Image;
class SceneObject;
} // namespace engine

namespace game {

class ResourceController;

/// A short-lived offer of `bonusCount` free levels of one upgrade button, for a Ticket or a rewarded ad.
/// The owner tells it whether an offer is wanted (EnoughMoney, ButtonState); after the tutorial and
/// `initialDelay` seconds of game time it offers itself for `activeDuration` seconds, then waits
/// `regularDelay` seconds after a claim or an expiry before the next offer. TimerStartedEvent and
/// TimerEndedEvent bracket each offer (the owner's rewarded upgrade hides meanwhile).
///
/// What shows is `offer` (a child object); this object stays active so that its timers keep running.
class BonusUpgradeButton : public engine::Component {
public:
    /// A claim was paid for: the owner gains bonusCount free levels.
    engine::Event<BonusUpgradeButton*> ClaimedEvent;
    /// An offer went up.
    engine::Event<BonusUpgradeButton*> TimerStartedEvent;
    /// An offer ended (claimed or expired).
    engine::Event<BonusUpgradeButton*> TimerEndedEvent;

    // --- Designer values ---

    /// Suffix of the ad placement ("bonus_button_" + this).
    std::string adPlacement;
    /// How long one offer stays, seconds.
    float activeDuration = 10;
    /// Free levels granted by a claim.
    int32_t bonusCount = 3;
    /// The remaining offer time.
    engine::Ref<engine::Image> filledImage;
    /// The object that shows the offer (its face, Button, badge, fill).
    engine::Ref<engine::SceneObject> offer;
    /// Ticket or ad sign.
    TicketBadge badge;

    // --- State ---

    /// The owner's last ads state: it wants an offer.
    bool isEnoughMoney = false;
    /// Waiting for the next offer.
    bool timerActive = false;
    /// An offer is up.
    bool isActive = false;
    /// "rw_bonus_initial_delay", "rw_bonus_regular_delay"; seconds.
    float initialDelay = 200;
    float regularDelay = 120;
    /// Game time of the next possible offer.
    float claimTimestamp = 0;
    /// Age of the current offer, seconds.
    float activeTimer = 0;

    bool IsShown() const;
    engine::Button* button() const { return button_.Get(); }

    // --- Operations ---

    /// Stores and returns the owner's ads state.
    bool EnoughMoney(bool money);
    /// Puts an offer up when available (after the tutorial and the initial delay, not while waiting), or
    /// hides it.
    void ButtonState(bool buttonIsAveliable);
    /// The player's tap: pays with a Ticket or an ad, then claims.
    void OnTap();
    /// The claim: hidden, the wait started, ClaimedEvent, TimerEndedEvent.
    void RewardedClaimed();

protected:
    /// Finds the button (bound to OnTap).
    void Awake() override;
    /// The first time: hidden, the delays (defaults, then fetched), the Ticket badge.
    void OnEnable() override;
    /// Ages the offer and expires it; ends the wait.
    void Update() override;

private:
    void Display(bool shown);
    void ReadDelays(bool remote);
    void OnTicketsChanged(ResourceController* tickets);

    engine::Ref<engine::Button> button_;
    engine::Ref<ResourceController> ticketResource_;
    NamedLogger log_{"BonusUpgradeButton"};
    bool firstEnable_ = true;
    bool pending_ = false;
};

} // namespace game
