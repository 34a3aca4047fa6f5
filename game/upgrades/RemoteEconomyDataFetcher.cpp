#include "game/upgrades/RemoteEconomyDataFetcher.h"

#include "engine/log/Log.h"
#include "engine/serialize/JsonRecord.h"

#include <fmt/format.h>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace game {

// --- Processing ---

void RemoteEconomyDataFetcher::ProcessRemoteData(const RemoteValueReader& remoteValues) {
    if (const std::optional<std::string> text =
            ReadPayloadText(remoteValues, ECONOMY_CONFIG_KEY, ECONOMY_CONFIG_DEBUG_KEY, ERROR_PREFIX)) {
        ProcessRemotePayload(*text);
    }
}

void RemoteEconomyDataFetcher::ProcessRemotePayload(std::string_view payloadText) {
    try {
        const auto payload = engine::FromJsonText<RemoteEconomyDataPayload>(payloadText);
        for (size_t i = 0; i < payload.data.size(); ++i) {
            const RemoteEconomyData& entry = payload.data[i];
            // A record without a name replaces nothing; a cost or multiplier left out (initial 0) or below
            // zero would make an upgrade free or its price negative: all broken payloads, not prices.
            if (entry.name.empty()) {
                throw std::runtime_error(fmt::format("data[{}] has no name", i));
            }
            if (entry.cost < 1) {
                throw std::runtime_error(fmt::format("data[{}] ('{}') has cost {}, expected 1 or more", i,
                                                     entry.name, entry.cost));
            }
            if (!std::isfinite(entry.multiplier) || entry.multiplier <= 0) {
                throw std::runtime_error(
                    fmt::format("data[{}] ('{}') has multiplier {}, expected a number above 0", i, entry.name,
                                entry.multiplier));
            }
            UpgradeEconomyDataSO record;
            record.name = entry.name + "_remote";
            record.cost = entry.cost;
            record.multiplier = entry.multiplier;
            StoreRemoteRecord(entry.name, std::move(record));
        }
    } catch (const std::exception& e) {
        engine::Log::Error("{}{}", ERROR_PREFIX, e.what());
    }
}

} // namespace game
