#pragma once

#include "game/persistence/SaveData.h"

#include <cstdint>
#include <vector>

namespace game {

/// The car's level-progress record: the speed-upgrade counter and the merge level of every mergeable part,
/// front first. JSON: {"speedMultiplier": 3.0, "mergelevels": [2, 1, 1, 0]}.
struct CarControllerSaveData : SaveData {
    /// The car's moveSpeedMultiplier when saved; 1 means no speed upgrade bought.
    float speedMultiplier = 1;
    /// The merge levels of the parts from index 2 on, in list order.
    std::vector<int32_t> mergelevels{0};

    bool operator==(const CarControllerSaveData&) const = default;
    RECORD_FIELDS_WITH_BASE(CarControllerSaveData, SaveData, speedMultiplier, mergelevels)
};

} // namespace game
