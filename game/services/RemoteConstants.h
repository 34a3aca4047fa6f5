#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace game {

/// A built-in default of a remote key: a number, a switch or a text (the two JSON payloads are texts).
using RemoteDefaultValue = std::variant<double, bool, std::string>;

/// The keys the remote configuration may override, with their built-in defaults. Consumers read their
/// default here first and replace it once the remote values are active (FirebaseManager).
class RemoteConstants {
public:
    RemoteConstants() = delete;

    static constexpr std::string_view INTER_DELAY_KEY = "interstitial_delay";
    static constexpr std::string_view INTER_INIT_DELAY_KEY = "initial_interstitial_delay";
    static constexpr std::string_view ERRORS_AS_EXCEPTIONS_KEY = "errors_as_exceptions";
    static constexpr std::string_view RW_UPGRADE_INITIAL_DELAY_KEY = "rw_upgrade_initial_delay";
    static constexpr std::string_view RW_UPGRADE_REGULAR_DELAY_KEY = "rw_upgrade_regular_delay";
    static constexpr std::string_view RATE_US_DELAY_KEY = "rate_us_delay";
    static constexpr std::string_view RW_BONUS_REGULAR_DELAY_KEY = "rw_bonus_regular_delay";
    static constexpr std::string_view RW_BONUS_INITIAL_DELAY_KEY = "rw_bonus_initial_delay";
    static constexpr std::string_view RW_BUFF_APPEAR_DELAY = "rw_buff_appear_delay";
    static constexpr std::string_view RW_BUFF_OFFER_DELAY = "rw_buff_offer_delay";
    static constexpr std::string_view RW_BUFF_DURATION = "rw_buff_duration";
    static constexpr std::string_view ECONOMY_CONFIG_KEY = "economy_config";
    static constexpr std::string_view LEVEL_GRIDCELL_CONFIG_KEY = "level_gridcell_config";
    static constexpr std::string_view ECONOMY_CONFIG_DEBUG_KEY = "economy_config_debug";
    static constexpr std::string_view LEVEL_GRIDCELL_CONFIG_DEBUG_KEY = "level_gridcell_config_debug";

    /// Every key with its default, in the order above; built on first use.
    static const std::vector<std::pair<std::string, RemoteDefaultValue>>& defaultValues();
    /// The default of key; null for a key that is not listed.
    static const RemoteDefaultValue* DefaultOf(std::string_view key);
    /// The defaults as one JSON object in the same order, as the remote-configuration service takes them.
    static nlohmann::ordered_json DefaultsAsJson();
};

} // namespace game
