#pragma once

#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "game/rewarded/UpgradeOfferButton.h"

#include <cstdint>

namespace engine {
class Image;
} // namespace engine

namespace game {

/// A short-lived offer of `bonusCount` free levels of one upgrade button, for a Ticket or a rewarded ad.
/// The owner tells it whether an offer is wanted (EnoughMoney, ButtonState); after the tutorial and
/// `initialDelay` seconds of game time ("rw_bonus_initial_delay") it offers itself for `activeDuration`
/// seconds, then waits `regularDelay` seconds ("rw_bonus_regular_delay") after a claim or an expiry before
/// the next offer. TimerStartedEvent and TimerEndedEvent bracket each offer (the owner's rewarded upgrade
/// hides meanwhile).
///
/// The ad placement is "bonus_button_" + `adPlacement`.
class BonusUpgradeButton : public UpgradeOfferButton {
public:
    /// A claim was paid for: the owner gains bonusCount free levels.
    engine::Event<BonusUpgradeButton*> ClaimedEvent;
    /// An offer went up.
    engine::Event<BonusUpgradeButton*> TimerStartedEvent;
    /// An offer ended (claimed or expired).
    engine::Event<BonusUpgradeButton*> TimerEndedEvent;

    // --- Designer values ---

    /// How long one offer stays, seconds.
    float activeDuration = 10;
    /// Free levels granted by a claim.
    int32_t bonusCount = 3;
    /// The remaining offer time.
    engine::Ref<engine::Image> filledImage;

    // --- State ---

    /// The owner's last ads state: it wants an offer.
    bool isEnoughMoney = false;
    /// An offer is up. (timerActive: waiting for the next offer.)
    bool isActive = false;
    /// Age of the current offer, seconds.
    float activeTimer = 0;

    BonusUpgradeButton();

    // --- Operations ---

    /// Stores and returns the owner's ads state.
    bool EnoughMoney(bool money);
    /// Puts an offer up when available (after the tutorial and the initial delay, not while waiting), or
    /// hides it.
    void ButtonState(bool buttonIsAveliable);
    /// The claim: hidden, the wait started, ClaimedEvent, TimerEndedEvent.
    void RewardedClaimed() override;

protected:
    /// Hidden.
    void FirstEnable() override;
    /// Ages the offer and expires it; ends the wait.
    void Update() override;
};

} // namespace game
