#include "game/upgrades/UpgradeEconomyDataSO.h"

#include <cmath>
#include <limits>

namespace game {

int32_t UpgradeEconomyDataSO::GetUpgradeGoldCost(int32_t level) const {
    // The product is taken in 64 bits: the int32 product of the design would overflow (undefined here)
    // long before a price leaves float's range, and the two agree wherever it does not.
    const int64_t base = static_cast<int64_t>(cost) * (static_cast<int64_t>(level) + 1);
    const float price = std::ceil(multiplier * static_cast<float>(base));
    if (std::isnan(price)) {
        return 0;
    }
    // A float just under 2^31 rounds up to 2^31, which no longer fits: compare in double.
    if (static_cast<double>(price) >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (static_cast<double>(price) <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(price);
}

} // namespace game
