#pragma once

#include "engine/core/Ref.h"
#include "game/services/FirebaseManager.h"
#include "game/services/Logger.h"

#include <string_view>

namespace game {

/// The longest wait or duration an offer takes from remote configuration: a day. More than that can
/// only be a typing slip, and would keep an offer away (or a buff running) for the rest of the session.
inline constexpr float MAX_OFFER_SECONDS = 86400;

/// The built-in default of a remote key given in seconds (RemoteConstants), held as RemoteSeconds holds
/// a fetched value; `fallback` when the key has no number default.
float DefaultOfferSeconds(std::string_view key, float fallback);
/// The active value of a remote key given in seconds, held within [0, MAX_OFFER_SECONDS]; a value that is
/// not a number, negative or larger is replaced (by 0 or the bound) with a warning naming `log`.
float RemoteOfferSeconds(std::string_view key, const NamedLogger& log);
/// `seconds` held within [0, MAX_OFFER_SECONDS], with a warning naming `log` and `what` when it was not.
float HeldOfferSeconds(double seconds, std::string_view what, const NamedLogger& log);
/// RemoteOfferSeconds(key, log) once the remote values are in (`remote`), else DefaultOfferSeconds(key,
/// fallback).
float OfferSeconds(bool remote, std::string_view key, float fallback, const NamedLogger& log);

/// Calls `(owner->*read)(false)` now, for the remote keys' built-in defaults, and `(owner->*read)(true)`
/// once the remote values are fetched, unless the owner is gone by then.
template <class Owner> void ReadOfferSecondsNowAndFetched(Owner* owner, void (Owner::*read)(bool remote)) {
    (owner->*read)(false);
    const engine::Ref<Owner> self(owner);
    FirebaseManager::RegisterRemoteFetchHandler(
        [self, read](FirebaseManager&) {
            if (Owner* alive = self.Get()) {
                (alive->*read)(true);
            }
        },
        owner);
}

} // namespace game
