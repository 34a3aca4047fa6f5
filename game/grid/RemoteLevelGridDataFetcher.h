#pragma once

#include "engine/routines/Routine.h"
#include "engine/serialize/RecordFields.h"
#include "game/grid/LevelGridData.h"
#include "game/toolkit/SingletonComponent.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// --- Remote payload ---

/// One entry of the remote layer-table payload: the table that replaces the stage asset record `name`.
struct RemoteLevelGridData {
    std::string name{};
    std::vector<GridLayerData> gridLayerData{};

    RECORD_FIELDS(RemoteLevelGridData, name, gridLayerData)
};

/// The remote layer-table payload: {"data": [{"name": "...", "gridLayerData": [{"layerIndex": 1,
/// "maxHealthMultiplier": 1.5, "collectableAmountMultiplier": 1.2}]}]}. Unknown members are ignored,
/// missing ones keep their initial values.
struct RemoteLevelGridDataPayload {
    std::vector<RemoteLevelGridData> data{};

    RECORD_FIELDS(RemoteLevelGridDataPayload, data)
};

// --- Fetcher ---

/// Turns the remote-configuration payload of layer tables into tables by the name of the stage asset
/// record they replace, and tells the grid managers that asked once it has done so. Lives in the entry
/// scene and is kept across scene loads.
///
/// The remote-configuration service and the shared fetcher base arrive later; until then the service is
/// given as a key-to-text reader, and this class carries the base's part (the processed flag and the
/// callbacks) itself.
class RemoteLevelGridDataFetcher : public SingletonComponent<RemoteLevelGridDataFetcher> {
public:
    /// Remote key of the payload, and the key development builds read instead.
    static constexpr std::string_view LEVEL_GRIDCELL_CONFIG_KEY = "level_gridcell_config";
    static constexpr std::string_view LEVEL_GRIDCELL_CONFIG_DEBUG_KEY = "level_gridcell_config_debug";
    /// Begins the error line of a payload that cannot be parsed or processed.
    static constexpr std::string_view ERROR_PREFIX = "RemoteLevelGridDataFetcher errored out: ";

    /// Reads the string value of a remote key (the remote-configuration service's GetRemoteValue).
    using RemoteValueReader = std::function<std::string(std::string_view key)>;
    /// The handler type of RegisterFetchCallback.
    using FetchDelegate = std::function<void(RemoteLevelGridDataFetcher& fetcher)>;

    /// Development builds read the debug key and log each processed entry; set by the app before Awake.
    bool developmentBuild = false;

    // --- Processing ---

    /// Reads the payload key through remoteValues and processes its text (ProcessRemotePayload).
    void ProcessRemoteData(const RemoteValueReader& remoteValues);
    /// Parses the payload and stores a table named entry name + "_remote" under each entry's name, in
    /// order (a later entry of a name replaces an earlier one). A payload that cannot be parsed, or an
    /// entry without a name or without layer entries, logs ERROR_PREFIX + why; entries stored before the
    /// failure stay.
    void ProcessRemotePayload(std::string_view payloadText);
    /// ProcessRemoteData, then marks the payload processed, which runs the registered callbacks (also when
    /// processing logged an error).
    void OnRemoteValuesFetched(const RemoteValueReader& remoteValues);

    // --- Consumers ---

    /// Calls callback once with the fetcher, as soon as the payload has been processed (in a later frame
    /// when it already has). Without a fetcher the callback is dropped and never called.
    static void RegisterFetchCallback(FetchDelegate callback);
    /// Copies the remote table stored under name into remoteData and returns true; false (remoteData left
    /// as it was) without a fetcher or without an entry of that name.
    static bool TryGetRemoteValue(const std::string& name, LevelGridDataSO& remoteData);

    // --- State ---

    /// Whether the payload has been processed.
    bool remoteDataProcessed() const { return remoteDataProcessed_; }
    /// The remote tables by the name of the asset record they replace.
    const std::map<std::string, LevelGridDataSO>& remoteDataDict() const { return remoteDataDict_; }

protected:
    void Awake() override;

private:
    engine::Routine CallWhenProcessed(FetchDelegate callback);

    std::map<std::string, LevelGridDataSO> remoteDataDict_;
    bool remoteDataProcessed_ = false;
};

} // namespace game
