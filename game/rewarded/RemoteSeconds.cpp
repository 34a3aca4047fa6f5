/*
 * Supplies offer times in seconds from either the fetched remote value or the key's built-in
 * default. OfferSeconds picks the source, and both paths pass through HeldOfferSeconds, so they
 * share the same limits and warnings.
 */
#include "game/rewarded/RemoteSeconds.h"

#include "game/services/FirebaseManager.h"
#include "game/services/RemoteConstants.h"

#include <fmt/format.h>

#include <cmath>
#include <variant>

namespace game {

float DefaultOfferSeconds(std::string_view key, float fallback) {
    const RemoteDefaultValue* value = RemoteConstants::DefaultOf(key);
    // A default of another type counts as none; `fallback` is then returned as given, without
    // being held to the range.
    if (value == nullptr || !std::holds_alternative<double>(*value)) {
        return fallback;
    }
    static const NamedLogger LOG("RemoteConstants");
    return HeldOfferSeconds(std::get<double>(*value), key, LOG);
}

float RemoteOfferSeconds(std::string_view key, const NamedLogger& log) {
    return HeldOfferSeconds(FirebaseManager::GetRemoteValue(key).DoubleValue(), key, log);
}

float OfferSeconds(bool remote, std::string_view key, float fallback, const NamedLogger& log) {
    return remote ? RemoteOfferSeconds(key, log) : DefaultOfferSeconds(key, fallback);
}

float HeldOfferSeconds(double seconds, std::string_view what, const NamedLogger& log) {
    // NaN has to be caught first: both comparisons below are false for it, so it would reach the
    // final cast.
    if (std::isnan(seconds)) {
        log.LogWarning(fmt::format("{} is not a number of seconds; 0 is used", what));
        return 0;
    }
    if (seconds < 0) {
        log.LogWarning(fmt::format("{} is {} seconds, below 0; 0 is used", what, seconds));
        return 0;
    }
    // Compared as a double before narrowing, so 90000 or infinity gives 86400.
    if (seconds > MAX_OFFER_SECONDS) {
        log.LogWarning(
            fmt::format("{} is {} seconds, more than a day; {} is used", what, seconds, MAX_OFFER_SECONDS));
        return MAX_OFFER_SECONDS;
    }
    return static_cast<float>(seconds);
}

} // namespace game
