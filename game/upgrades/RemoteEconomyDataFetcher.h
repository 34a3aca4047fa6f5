#pragma once

#include "engine/routines/Routine.h"
#include "engine/serialize/RecordFields.h"
#include "game/toolkit/SingletonComponent.h"
#include "game/upgrades/UpgradeEconomyDataSO.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// --- Remote payload ---

/// One entry of the remote economy payload: the new prices of the economy record `name`.
struct RemoteEconomyData {
    std::string name{};
    int32_t cost = 0;
    float multiplier = 0;

    RECORD_FIELDS(RemoteEconomyData, name, cost, multiplier)
};

/// The remote economy payload: {"data": [{"name": "AddEconomy", "cost": 12, "multiplier": 1.2}]}.
/// Unknown members are ignored, missing ones keep their initial values (and are then refused).
struct RemoteEconomyDataPayload {
    std::vector<RemoteEconomyData> data{};

    RECORD_FIELDS(RemoteEconomyDataPayload, data)
};

// --- Fetcher ---

/// Turns the remote-configuration payload of economy records into records by the name of the designer
/// record they replace, and tells the upgrade buttons that asked once it has done so. Lives in the entry
/// scene and is kept across scene loads.
///
/// The remote-configuration service and the shared fetcher base arrive later; until then the service is
/// given as a key-to-text reader, and this class carries the base's part (the processed flag and the
/// callbacks) itself.
class RemoteEconomyDataFetcher : public SingletonComponent<RemoteEconomyDataFetcher> {
public:
    /// Remote key of the payload, and the key development builds read instead.
    static constexpr std::string_view ECONOMY_CONFIG_KEY = "economy_config";
    static constexpr std::string_view ECONOMY_CONFIG_DEBUG_KEY = "economy_config_debug";
    /// Begins the error line of a payload that cannot be parsed or processed.
    static constexpr std::string_view ERROR_PREFIX = "RemoteEconomyDataFetcher errored out: ";

    /// Reads the string value of a remote key (the remote-configuration service's GetRemoteValue).
    using RemoteValueReader = std::function<std::string(std::string_view key)>;
    /// The handler type of RegisterFetchCallback.
    using FetchDelegate = std::function<void(RemoteEconomyDataFetcher& fetcher)>;

    /// Development builds read the debug key and log each processed entry; set by the app before Awake.
    bool developmentBuild = false;

    // --- Processing ---

    /// Reads the payload key through remoteValues and processes its text (ProcessRemotePayload).
    void ProcessRemoteData(const RemoteValueReader& remoteValues);
    /// Parses the payload and stores a record named entry name + "_remote" under each entry's name, in
    /// order (a later entry of a name replaces an earlier one). A payload that cannot be parsed, or an
    /// entry without a name, with a cost below 1 or a multiplier that is not a positive number, logs
    /// ERROR_PREFIX + why; entries stored before the failure stay.
    void ProcessRemotePayload(std::string_view payloadText);
    /// ProcessRemoteData, then marks the payload processed, which runs the registered callbacks (also when
    /// processing logged an error).
    void OnRemoteValuesFetched(const RemoteValueReader& remoteValues);

    // --- Consumers ---

    /// Calls callback once with the fetcher, as soon as the payload has been processed (in a later frame
    /// when it already has). Without a fetcher the callback is dropped and never called.
    static void RegisterFetchCallback(FetchDelegate callback);
    /// Copies the remote record stored under name into remoteData and returns true; false (remoteData left
    /// as it was) without a fetcher or without an entry of that name.
    static bool TryGetRemoteValue(const std::string& name, UpgradeEconomyDataSO& remoteData);

    // --- State ---

    /// Whether the payload has been processed.
    bool remoteDataProcessed() const { return remoteDataProcessed_; }
    /// The remote records by the name of the designer record they replace.
    const std::map<std::string, UpgradeEconomyDataSO>& remoteDataDict() const { return remoteDataDict_; }

protected:
    void Awake() override;

private:
    engine::Routine CallWhenProcessed(FetchDelegate callback);

    std::map<std::string, UpgradeEconomyDataSO> remoteDataDict_;
    bool remoteDataProcessed_ = false;
};

} // namespace game
