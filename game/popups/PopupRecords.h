#pragma once

#include "game/persistence/SaveData.h"

#include <cstdint>

namespace game {

/// Whether the new-map popup of this map has been claimed or closed. JSON: {"rewardReceived":true}
struct MapUnlockData : SaveData {
    bool rewardReceived = false;
    bool operator==(const MapUnlockData&) const = default;
    RECORD_FIELDS_WITH_BASE(MapUnlockData, SaveData, rewardReceived)
};

/// Merges counted since the free-vehicle popup last closed. JSON: {"mergeLevel":2}
struct FreeVehicleData : SaveData {
    int32_t mergeLevel = 0;
    bool operator==(const FreeVehicleData&) const = default;
    RECORD_FIELDS_WITH_BASE(FreeVehicleData, SaveData, mergeLevel)
};

/// The piggy bank, across maps. JSON: {"currentGold":120,"level":1}
struct PiggyBankData : SaveData {
    int32_t currentGold = 0;
    /// Index into the bank's level conditions.
    int32_t level = 0;
    bool operator==(const PiggyBankData&) const = default;
    RECORD_FIELDS_WITH_BASE(PiggyBankData, SaveData, currentGold, level)
};

/// The progress bar of this map. JSON: {"level":0,"receivedGold":40}
struct ProgressBarData : SaveData {
    /// Index into the progress pairs.
    int32_t level = 0;
    /// Gold counted towards the current target.
    int32_t receivedGold = 0;
    bool operator==(const ProgressBarData&) const = default;
    RECORD_FIELDS_WITH_BASE(ProgressBarData, SaveData, level, receivedGold)
};

} // namespace game
