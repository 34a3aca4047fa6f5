#include "game/upgrades/RemoteEconomyDataFetcher.h"

#include "game/services/RemotePayload.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>

namespace game {

namespace {

using Json = nlohmann::ordered_json;

/// One entry of the payload; a missing member keeps its initial value and unknown members are ignored.
RemoteEconomyData ReadEntry(const Json& json, const std::string& place, engine::JsonFaults& faults) {
    RemoteEconomyData entry;
    engine::JsonObjectReader reader(json, place, faults);
    if (const Json* name = reader.Optional("name")) {
        entry.name = engine::ReadJsonString(*name, reader.PlaceOf("name"), faults).value_or("");
    }
    if (const Json* cost = reader.Optional("cost")) {
        entry.cost = engine::ReadJsonInteger(*cost, reader.PlaceOf("cost"), faults).value_or(0);
    }
    if (const Json* multiplier = reader.Optional("multiplier")) {
        entry.multiplier =
            engine::ReadJsonFloat(*multiplier, reader.PlaceOf("multiplier"), faults).value_or(0);
    }
    return entry;
}

} // namespace

// --- Processing ---

void RemoteEconomyDataFetcher::ProcessRemoteData(const RemoteValueReader& remoteValues) {
    if (const std::optional<std::string> text =
            ReadPayloadText(remoteValues, ECONOMY_CONFIG_KEY, ECONOMY_CONFIG_DEBUG_KEY, ERROR_PREFIX)) {
        ProcessRemotePayload(*text);
    }
}

void RemoteEconomyDataFetcher::ProcessRemotePayload(std::string_view payloadText) {
    ReadRemotePayloadEntries(
        payloadText, ERROR_PREFIX,
        [this](const Json& json, const std::string& place, engine::JsonFaults& faults) {
            const RemoteEconomyData entry = ReadEntry(json, place, faults);
            if (faults.Count() > 0) {
                return;
            }
            // A record without a name replaces nothing; a cost or multiplier left out (initial 0) or below
            // zero would make an upgrade free or its price negative: all broken entries, not prices.
            if (entry.name.empty()) {
                faults.Add("", fmt::format("{} has no name", place));
                return;
            }
            if (entry.cost < 1) {
                faults.Add("", fmt::format("{} ('{}') has cost {}, expected 1 or more", place, entry.name,
                                           entry.cost));
                return;
            }
            if (!std::isfinite(entry.multiplier) || entry.multiplier <= 0) {
                faults.Add("", fmt::format("{} ('{}') has multiplier {}, expected a number above 0", place,
                                           entry.name, entry.multiplier));
                return;
            }
            UpgradeEconomyDataSO record;
            record.name = entry.name + "_remote";
            record.cost = entry.cost;
            record.multiplier = entry.multiplier;
            StoreRemoteRecord(entry.name, std::move(record));
        });
}

} // namespace game
