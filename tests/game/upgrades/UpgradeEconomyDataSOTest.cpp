/*
 * Checks the gold price formula of an economy record, ceil(multiplier x cost x (level + 1)), first
 * over a table of ordinary values and then at the limits of the integer result.
 */
#include "game/upgrades/UpgradeEconomyDataSO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using game::UpgradeEconomyDataSO;

namespace {

struct PriceCase {
    int32_t cost;
    float multiplier;
    int32_t level;
    int32_t price;
};

TEST(UpgradeEconomyDataSO, PricesTheLevelAsTheCeilingOfMultiplierTimesCostTimesLevelPlusOne) {
    // For example, cost 10 at 1.5 and level 3 gives 10 x 1.5 x 4 = 60. Level 0 is priced too, at
    // cost x multiplier.
    const PriceCase cases[] = {
        {10, 1.5f, 1, 30}, {10, 1.5f, 2, 45}, {10, 1.5f, 3, 60}, // linear in the level
        {7, 1.1f, 1, 16},                                        // 15.4 rounds up
        {10, 1.0f, 0, 10}, {12, 1.0f, 3, 48},                    // whole products stay whole
        {5, 0.25f, 1, 3},                                        // 2.5 rounds up
    };
    for (const PriceCase& c : cases) {
        const UpgradeEconomyDataSO record{.name = "Economy", .cost = c.cost, .multiplier = c.multiplier};
        EXPECT_EQ(record.GetUpgradeGoldCost(c.level), c.price)
            << "cost " << c.cost << " x " << c.multiplier << " at level " << c.level;
    }
}

TEST(UpgradeEconomyDataSO, APriceBeyondInt32SaturatesAndANanPriceIsZero) {
    // The product is far above the int32 range. Converting such a float directly would be
    // undefined behaviour, so the price has to be limited before the conversion.
    const UpgradeEconomyDataSO huge{
        .name = "Huge", .cost = std::numeric_limits<int32_t>::max(), .multiplier = 4};
    EXPECT_EQ(huge.GetUpgradeGoldCost(1000), std::numeric_limits<int32_t>::max());
    // NaN compares false with every bound, so a range check alone need not catch it.
    const UpgradeEconomyDataSO broken{.name = "Broken", .cost = 10, .multiplier = std::nanf("")};
    EXPECT_EQ(broken.GetUpgradeGoldCost(1), 0);
}

} // namespace
