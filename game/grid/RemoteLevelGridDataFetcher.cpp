#include "game/grid/RemoteLevelGridDataFetcher.h"

#include "engine/log/Log.h"
#include "engine/serialize/JsonRecord.h"

#include <fmt/format.h>

#include <exception>
#include <stdexcept>

namespace game {

// --- Processing ---

void RemoteLevelGridDataFetcher::ProcessRemoteData(const RemoteValueReader& remoteValues) {
    if (const std::optional<std::string> text = ReadPayloadText(
            remoteValues, LEVEL_GRIDCELL_CONFIG_KEY, LEVEL_GRIDCELL_CONFIG_DEBUG_KEY, ERROR_PREFIX)) {
        ProcessRemotePayload(*text);
    }
}

void RemoteLevelGridDataFetcher::ProcessRemotePayload(std::string_view payloadText) {
    try {
        const auto payload = engine::FromJsonText<RemoteLevelGridDataPayload>(payloadText);
        for (size_t i = 0; i < payload.data.size(); ++i) {
            const RemoteLevelGridData& entry = payload.data[i];
            // A table with no name replaces nothing, and an empty one would fail every lookup of the stage
            // it replaced: both are broken payloads, not tables to use.
            if (entry.name.empty()) {
                throw std::runtime_error(fmt::format("data[{}] has no name", i));
            }
            if (entry.gridLayerData.empty()) {
                throw std::runtime_error(fmt::format("data[{}] ('{}') has no gridLayerData", i, entry.name));
            }
            LevelGridDataSO table;
            table.name = entry.name + "_remote";
            table.gridLayerData = entry.gridLayerData;
            StoreRemoteRecord(entry.name, std::move(table));
        }
    } catch (const std::exception& e) {
        engine::Log::Error("{}{}", ERROR_PREFIX, e.what());
    }
}

} // namespace game
