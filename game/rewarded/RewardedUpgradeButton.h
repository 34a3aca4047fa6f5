#pragma once

#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "game/rewarded/UpgradeOfferButton.h"

namespace game {

class BonusUpgradeButton;
class UiParticleEffect;

/// The free level of one upgrade button, for a Ticket or a rewarded ad. It sits on a child of the upgrade
/// button, which asks for it (SetButtonState) whenever the upgrade is wanted but cannot be paid for; it
/// shows only after the tutorial and `initialDelay` seconds of game time ("rw_upgrade_initial_delay"). A
/// claim raises ClaimedEvent (the owner gains a level) and starts a cool-down of `regularDelay`
/// ("rw_upgrade_regular_delay"), after which it shows again and raises TimerEndedEvent (the owner hides it
/// again if it is no longer wanted). While the owner's bonus offer is up it stays hidden.
///
/// The ad placement is "upgade_button_" + `adPlacement`.
class RewardedUpgradeButton : public UpgradeOfferButton {
public:
    /// A claim was paid for: the owner gains one free level.
    engine::Event<RewardedUpgradeButton*> ClaimedEvent;
    /// The cool-down is over.
    engine::Event<RewardedUpgradeButton*> TimerEndedEvent;

    // --- Designer values ---

    /// The owner's bonus offer; optional.
    engine::Ref<BonusUpgradeButton> bonusButton;

    // --- State ---

    /// Allowed to come back; false while the bonus offer runs. (timerActive: in cool-down after a claim,
    /// or held while a bonus offer runs.)
    bool isActive = true;

    RewardedUpgradeButton();

    // --- Operations ---

    /// The owner's ads state: shows the offer when available (after the tutorial, the initial delay, and
    /// not in cool-down) or hides it.
    void SetButtonState(bool available);
    /// The claim: hidden, the cool-down started, ClaimedEvent.
    void RewardedClaimed() override;

protected:
    /// Finds the button (bound to OnTap) and the shine among the children.
    void Awake() override;
    /// The bonus offer's timers; hidden.
    void FirstEnable() override;
    /// Ends the cool-down.
    void Update() override;

private:
    void Display(bool shown);
    void OnBonusStarted(BonusUpgradeButton* bonus);
    void OnBonusEnded(BonusUpgradeButton* bonus);

    engine::Ref<UiParticleEffect> uIShiny_;
};

} // namespace game
