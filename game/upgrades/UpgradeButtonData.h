#pragma once

#include "game/persistence/SaveData.h"

#include <cstdint>

namespace game {

/// An upgrade button's level-progress record, saved under "Level" + the button's object name.
/// JSON: {"visibleLevel": 3, "costLevel": 2}.
struct UpgradeButtonData : SaveData {
    /// The level shown on the button; raised by every upgrade, paid or free.
    int32_t visibleLevel = 1;
    /// Prices the next paid upgrade; raised only by paid upgrades.
    int32_t costLevel = 1;

    bool operator==(const UpgradeButtonData&) const = default;
    RECORD_FIELDS_WITH_BASE(UpgradeButtonData, SaveData, visibleLevel, costLevel)
};

} // namespace game
