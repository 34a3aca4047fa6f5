#pragma once

#include "game/services/BaseRemoteFetcher.h"
#include "game/upgrades/UpgradeEconomyDataSO.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

// --- Remote payload ---

/// One entry of the remote economy payload {"data": [{"name": "AddEconomy", "cost": 12, "multiplier":
/// 1.2}]}: the new prices of the economy record `name`. Unknown members are ignored, missing ones keep
/// their initial values (and are then refused).
struct RemoteEconomyData {
    std::string name{};
    int32_t cost = 0;
    float multiplier = 0;
};

// --- Fetcher ---

/// Turns the remote-configuration payload of economy records into records by the name of the designer
/// record they replace, and tells the upgrade buttons that asked once it has done so. Lives in the entry
/// scene and is kept across scene loads. BaseRemoteFetcher holds the records, the processed flag and the
/// callbacks; this class reads and checks its own payload.
class RemoteEconomyDataFetcher : public BaseRemoteFetcher<RemoteEconomyDataFetcher, UpgradeEconomyDataSO> {
public:
    /// Remote key of the payload, and the key development builds read instead.
    static constexpr std::string_view ECONOMY_CONFIG_KEY = "economy_config";
    static constexpr std::string_view ECONOMY_CONFIG_DEBUG_KEY = "economy_config_debug";
    /// Begins the error line of a payload that cannot be parsed or processed.
    static constexpr std::string_view ERROR_PREFIX = "RemoteEconomyDataFetcher errored out: ";

    // --- Processing ---

    /// Reads the payload key through remoteValues and processes its text (ProcessRemotePayload).
    void ProcessRemoteData(const RemoteValueReader& remoteValues) override;
    /// Parses the payload and stores a record named entry name + "_remote" under each entry's name, in
    /// order (a later entry of a name replaces an earlier one). An entry with a member of the wrong type,
    /// without a name, with a cost below 1 or a multiplier that is not a positive number is refused with
    /// an error line ERROR_PREFIX + why, and the entries after it are still read; a payload that cannot be
    /// parsed logs ERROR_PREFIX + why and stores nothing. Records stored before stay.
    void ProcessRemotePayload(std::string_view payloadText);
};

} // namespace game
