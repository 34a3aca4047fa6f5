#include "game/collect/PickUpGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

using engine::Vector3;
using game::PickUpGrid;

namespace {

std::set<int32_t> Near(const PickUpGrid& grid, const Vector3& centre, float range) {
    std::set<int32_t> seen;
    grid.ForEachNear(centre, range, [&seen](int32_t id) { EXPECT_TRUE(seen.insert(id).second) << id; });
    return seen;
}

// Every id within range in x and z is visited, wherever the points fall against the cells' edges (negative
// coordinates, exact multiples of the cell size, the range's very edge), as the ids move and leave.
TEST(PickUpGrid, AQueryVisitsEveryIdWithinRangeAsTheyMoveAndLeave) {
    std::mt19937 random(7);
    const float cell = PickUpGrid::CELL_SIZE;
    std::uniform_int_distribution<int> steps(-40, 40);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto pick = [&] {
        // A third of the points lie exactly on a cell edge or a hair off it.
        const float base = static_cast<float>(steps(random)) * cell * 0.5f;
        const float roll = unit(random);
        return roll < 0.33f ? base : roll < 0.5f ? std::nextafter(base, -1e9f) : base + unit(random) * cell;
    };
    constexpr int32_t IDS = 300;
    PickUpGrid grid;
    std::vector<Vector3> at(IDS);
    std::vector<bool> in(IDS, false);
    for (int round = 0; round < 200; ++round) {
        for (int32_t id = 0; id < IDS; ++id) {
            const float roll = unit(random);
            if (roll < 0.1f) {
                grid.Remove(id);
                in[static_cast<size_t>(id)] = false;
            } else if (roll < 0.4f || !in[static_cast<size_t>(id)]) {
                at[static_cast<size_t>(id)] = {pick(), unit(random), pick()};
                grid.Place(id, at[static_cast<size_t>(id)]);
                in[static_cast<size_t>(id)] = true;
            }
            ASSERT_EQ(grid.Contains(id), in[static_cast<size_t>(id)]);
        }
        const Vector3 centre{pick(), 0, pick()};
        const float range = round % 10 == 0 ? 0.0f : unit(random) * 3.0f * cell;
        const std::set<int32_t> seen = Near(grid, centre, range);
        for (int32_t id = 0; id < IDS; ++id) {
            const Vector3 d = at[static_cast<size_t>(id)] - centre;
            const bool within = d.x * d.x + d.z * d.z <= range * range;
            if (in[static_cast<size_t>(id)] && within) {
                ASSERT_TRUE(seen.count(id) != 0) << "id " << id << " in range, round " << round;
            }
            if (!in[static_cast<size_t>(id)]) {
                ASSERT_TRUE(seen.count(id) == 0) << "id " << id << " was removed";
            }
        }
    }
}

// Ranges that span more cells than a query reads, or none at all, read every cell; far-off points are
// clamped into the edge cells and still found.
TEST(PickUpGrid, HugeRangesAndFarPointsAreStillFound) {
    PickUpGrid grid;
    grid.Place(0, {0, 0, 0});
    grid.Place(1, {500, 0, -500});
    grid.Place(2, {3e20f, 0, -3e20f});
    EXPECT_EQ(Near(grid, {0, 0, 0}, 1.0f), (std::set<int32_t>{0}));
    EXPECT_EQ(Near(grid, {0, 0, 0}, 1000.0f), (std::set<int32_t>{0, 1, 2}));
    EXPECT_EQ(Near(grid, {0, 0, 0}, std::numeric_limits<float>::infinity()), (std::set<int32_t>{0, 1, 2}));
    EXPECT_EQ(Near(grid, {3e20f, 0, -3e20f}, 1.0f).count(2), 1u);
    EXPECT_TRUE(grid.PlacedAt(1, {501.5f, 7, -499.5f}));
    EXPECT_FALSE(grid.PlacedAt(1, {0, 0, 0}));
    EXPECT_FALSE(PickUpGrid::Placeable({std::nanf(""), 0, 0}));
}

} // namespace
