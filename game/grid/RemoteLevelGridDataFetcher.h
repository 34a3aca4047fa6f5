#pragma once

#include "game/grid/LevelGridData.h"
#include "game/services/BaseRemoteFetcher.h"

#include <string>
#include <string_view>
#include <vector>

namespace game {

// --- Remote payload ---

/// One entry of the remote layer-table payload {"data": [{"name": "...", "gridLayerData": [{"layerIndex":
/// 1, "maxHealthMultiplier": 1.5, "collectableAmountMultiplier": 1.2}]}]}: the table that replaces the
/// stage asset record `name`. Unknown members are ignored, missing ones keep their initial values.
struct RemoteLevelGridData {
    std::string name{};
    std::vector<GridLayerData> gridLayerData{};
};

// --- Fetcher ---

/// Turns the remote-configuration payload of layer tables into tables by the name of the stage asset
/// record they replace, and tells the grid managers that asked once it has done so. Lives in the entry
/// scene and is kept across scene loads. BaseRemoteFetcher holds the tables, the processed flag and the
/// callbacks; this class reads and checks its own payload.
class RemoteLevelGridDataFetcher : public BaseRemoteFetcher<RemoteLevelGridDataFetcher, LevelGridDataSO> {
public:
    /// Remote key of the payload, and the key development builds read instead.
    static constexpr std::string_view LEVEL_GRIDCELL_CONFIG_KEY = "level_gridcell_config";
    static constexpr std::string_view LEVEL_GRIDCELL_CONFIG_DEBUG_KEY = "level_gridcell_config_debug";
    /// Begins the error line of a payload that cannot be parsed or processed.
    static constexpr std::string_view ERROR_PREFIX = "RemoteLevelGridDataFetcher errored out: ";

    // --- Processing ---

    /// Reads the payload key through remoteValues and processes its text (ProcessRemotePayload).
    void ProcessRemoteData(const RemoteValueReader& remoteValues) override;
    /// Parses the payload and stores a table named entry name + "_remote" under each entry's name, in
    /// order (a later entry of a name replaces an earlier one). An entry with a member of the wrong type,
    /// without a name or without layer entries is refused with an error line ERROR_PREFIX + why, and the
    /// entries after it are still read; a payload that cannot be parsed logs ERROR_PREFIX + why and stores
    /// nothing. Tables stored before stay.
    void ProcessRemotePayload(std::string_view payloadText);
};

} // namespace game
