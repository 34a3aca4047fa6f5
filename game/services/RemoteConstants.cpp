/*
 * Keeps the built-in defaults of the remote keys in one ordered table, from which both the lookup
 * by key and the JSON export are served. A key added to the table therefore reaches both without
 * further changes.
 */
#include "game/services/RemoteConstants.h"

namespace game {

const std::vector<std::pair<std::string, RemoteDefaultValue>>& RemoteConstants::defaultValues() {
    // Built once and const afterwards, so the pointers DefaultOf gives out stay valid until the
    // program ends. The texts are wrapped in std::string to pick the variant's text alternative
    // outright, not by conversion from a char pointer.
    static const std::vector<std::pair<std::string, RemoteDefaultValue>> values{
        {std::string(INTER_DELAY_KEY), 90.0},
        {std::string(INTER_INIT_DELAY_KEY), 150.0},
        {std::string(ERRORS_AS_EXCEPTIONS_KEY), false},
        {std::string(RW_UPGRADE_INITIAL_DELAY_KEY), 80.0},
        {std::string(RW_UPGRADE_REGULAR_DELAY_KEY), 110.0},
        {std::string(RATE_US_DELAY_KEY), 180.0},
        {std::string(RW_BONUS_REGULAR_DELAY_KEY), 120.0},
        {std::string(RW_BONUS_INITIAL_DELAY_KEY), 200.0},
        {std::string(RW_BUFF_APPEAR_DELAY), 60.0},
        {std::string(RW_BUFF_OFFER_DELAY), 60.0},
        {std::string(RW_BUFF_DURATION), 120.0},
        {std::string(ECONOMY_CONFIG_KEY), std::string("{}")},
        {std::string(LEVEL_GRIDCELL_CONFIG_KEY), std::string("{}")},
        {std::string(ECONOMY_CONFIG_DEBUG_KEY), std::string("{}")},
        {std::string(LEVEL_GRIDCELL_CONFIG_DEBUG_KEY), std::string("{}")},
    };
    return values;
}

const RemoteDefaultValue* RemoteConstants::DefaultOf(std::string_view key) {
    for (const auto& [name, value] : defaultValues()) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

nlohmann::ordered_json RemoteConstants::DefaultsAsJson() {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [name, value] : defaultValues()) {
        // Each value keeps its own JSON type: 90.0 becomes a number, false a boolean, and "{}" a
        // string of two characters, not an empty object.
        std::visit([&out, &key = name](const auto& held) { out[key] = held; }, value);
    }
    return out;
}

} // namespace game
