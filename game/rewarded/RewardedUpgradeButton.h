#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "game/rewarded/TicketBadge.h"
#include "game/services/Logger.h"

#include <string>

namespace engine {
class Button;
class SceneObject;
} // namespace engine

namespace game {

class BonusUpgradeButton;
class ResourceController;
class UiParticleEffect;

/// The free level of one upgrade button, for a Ticket or a rewarded ad. It sits on a child of the upgrade
/// button, which asks for it (SetButtonState) whenever the upgrade is wanted but cannot be paid for; it
/// shows only after the tutorial and `initialDelay` seconds of game time. A claim raises ClaimedEvent (the
/// owner gains a level) and starts a cool-down of `regularDelay`, after which it shows again and raises
/// TimerEndedEvent (the owner hides it again if it is no longer wanted). While the owner's bonus offer is
/// up it stays hidden.
///
/// What shows is `offer` (a child object); this object stays active so that the cool-down keeps running.
class RewardedUpgradeButton : public engine::Component {
public:
    /// A claim was paid for: the owner gains one free level.
    engine::Event<RewardedUpgradeButton*> ClaimedEvent;
    /// The cool-down is over.
    engine::Event<RewardedUpgradeButton*> TimerEndedEvent;

    // --- Designer values ---

    /// The owner's bonus offer; optional.
    engine::Ref<BonusUpgradeButton> bonusButton;
    /// The object that shows the offer (the face, its Button, the badge, the shine).
    engine::Ref<engine::SceneObject> offer;
    /// Ticket or ad sign.
    TicketBadge badge;
    /// Suffix of the ad placement ("upgade_button_" + this).
    std::string adPlacement;

    // --- State ---

    /// In cool-down after a claim (or held while a bonus offer runs).
    bool timerActive = false;
    /// Allowed to come back; false while the bonus offer runs.
    bool isActive = true;
    /// Seconds of game time before the first offer; "rw_upgrade_initial_delay".
    float initialDelay = 80;
    /// Cool-down after a claim, seconds; "rw_upgrade_regular_delay".
    float regularDelay = 110;
    /// Game time at which the cool-down ends.
    float claimTimestamp = 0;

    /// Whether the offer shows.
    bool IsShown() const;
    /// The clickable button, or null.
    engine::Button* button() const { return button_.Get(); }

    // --- Operations ---

    /// The owner's ads state: shows the offer when available (after the tutorial, the initial delay, and
    /// not in cool-down) or hides it.
    void SetButtonState(bool available);
    /// The player's tap: pays with a Ticket or an ad, then claims.
    void OnTap();
    /// The claim: hidden, the cool-down started, ClaimedEvent.
    void RewardedClaimed();

protected:
    /// Finds the button (bound to OnTap) and the shine among the children.
    void Awake() override;
    /// The first time: the bonus offer's timers, the delays (defaults, then fetched), the Ticket badge.
    void OnEnable() override;
    /// Ends the cool-down.
    void Update() override;

private:
    void Display(bool shown);
    void ReadDelays(bool remote);
    void OnBonusStarted(BonusUpgradeButton* bonus);
    void OnBonusEnded(BonusUpgradeButton* bonus);
    void OnTicketsChanged(ResourceController* tickets);

    engine::Ref<engine::Button> button_;
    engine::Ref<UiParticleEffect> uIShiny_;
    engine::Ref<ResourceController> ticketResource_;
    NamedLogger log_{"RewardedUpgradeButton"};
    bool firstEnable_ = true;
    bool pending_ = false;
};

} // namespace game
