#pragma once

#include "engine/core/Ref.h"

#include <cstdint>
#include <functional>
#include <string>

namespace game {

/// Pays for a claim: one Ticket if the player holds one (grants at once and plays the ad-pass
/// sequence), else a rewarded ad at `placement` (grants on Success; on Fail shows `failToast`
/// for 3 s, calls `onFailed` and grants nothing).
///
/// An ad's result may come frames later and the ads manager outlives the stage: `grant` and `onFailed`
/// hold checked references to what they change, not raw pointers. A result arriving after the stage has
/// gone grants nothing there (the handlers find their references empty).
void ClaimWithTicketOrAd(const std::string& placement, const std::string& failToast,
                         std::function<void()> grant, std::function<void()> onFailed = {});

/// ClaimWithTicketOrAd for a component that takes one claim at a time: its flag `claiming` is set until
/// the claim is paid for (then `reward` is called on it) or has failed; a call while it is set does nothing.
/// A result that comes after the component has gone changes nothing.
template <class Owner>
void ClaimOnceWithTicketOrAd(Owner* owner, bool Owner::*claiming, const std::string& placement,
                             const std::string& failToast, void (Owner::*reward)()) {
    if (owner->*claiming) {
        return;
    }
    owner->*claiming = true;
    const engine::Ref<Owner> self(owner);
    ClaimWithTicketOrAd(
        placement, failToast,
        [self, claiming, reward] {
            if (Owner* alive = self.Get()) {
                alive->*claiming = false;
                (alive->*reward)();
            }
        },
        [self, claiming] {
            if (Owner* alive = self.Get()) {
                alive->*claiming = false; // nothing changed: it can be claimed again
            }
        });
}

/// Tickets the player holds now; 0 without a Ticket controller.
int32_t TicketsHeld();

/// The badge of a claim button: the ticket while one is held (the claim spends it), else the ad sign.
std::string ClaimBadgeSprite();

/// Seconds a failure toast of a claim stays up.
inline constexpr float CLAIM_FAIL_TOAST_SECONDS = 3;

} // namespace game
