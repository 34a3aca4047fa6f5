#pragma once

#include "engine/serialize/RecordFields.h"

#include <cstdint>
#include <string>

namespace game {

/// The price table of one upgrade button (an asset record, designer-set; replaceable by the remote record
/// stored under its `name`). Prices grow linearly with the level.
struct UpgradeEconomyDataSO {
    /// The record's name; the remote economy payload replaces the record with this name.
    std::string name{};
    /// Base cost.
    int32_t cost = 0;
    /// Scale factor of every price.
    float multiplier = 1;

    RECORD_FIELDS(UpgradeEconomyDataSO, name, cost, multiplier)

    /// The gold price of level `level`: ceil(multiplier x float(cost x (level + 1))), saturated to the
    /// int32 range (0 for a product that is not a number).
    int32_t GetUpgradeGoldCost(int32_t level) const;
};

} // namespace game
