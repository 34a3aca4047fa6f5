/*
 * Pins down how a grid layer finds its multipliers and how a cell position becomes a layer number.
 * The table tests build a small table by hand and ask it for layers in a chosen order, because a
 * lookup leaves a cached index behind that a later lookup must not be misled by. The layer tests
 * use plain integer arithmetic on a centre square whose bounds are inclusive, with ring numbers
 * counted outwards from it.
 */
#include "game/grid/LevelGridData.h"
#include "engine/serialize/JsonRecord.h"

#include <gtest/gtest.h>

using engine::Vector2Int;
using game::CellBounds;
using game::CenterSquareBounds;
using game::GridLayerData;
using game::GridLayerOf;
using game::LevelGridDataSO;

namespace {

LevelGridDataSO Table(std::vector<GridLayerData> entries) {
    return {.name = "Test", .gridLayerData = entries};
}

TEST(LevelGridDataSO, LayerUsesTheHighestEntryNotAboveIt) {
    // The entries are listed out of order on purpose, so the lookup can't rely on a sorted table.
    // Layer 2 lies between them and gets entry 1.
    LevelGridDataSO table = Table({{3, 3.0f, 1.5f}, {1, 1.0f, 1.0f}});
    const struct {
        int32_t layer;
        float health; // identifies the entry
    } cases[] = {{1, 1.0f}, {2, 1.0f}, {3, 3.0f}, {7, 3.0f}, {2, 1.0f}, {7, 3.0f}};
    // One table serves all cases, so each lookup starts with the cache left by the one before.
    // Going from 7 back to 2 must return to the lower entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        const GridLayerData* entry = table.GetLayerData(c.layer);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->maxHealthMultiplier, c.health);
    }
}

TEST(LevelGridDataSO, EqualLayerIndicesLetTheEntryListedFirstWin) {
    LevelGridDataSO table = Table({{1, 1.0f, 1.0f}, {2, 2.0f, 2.0f}, {2, 9.0f, 9.0f}});
    ASSERT_NE(table.GetLayerData(5), nullptr);
    EXPECT_EQ(table.GetLayerData(5)->maxHealthMultiplier, 2.0f);
}

TEST(LevelGridDataSO, LayerBelowEveryEntryFindsNothingAndIsNotCachedAsFound) {
    LevelGridDataSO table = Table({{2, 2.0f, 2.0f}});
    EXPECT_EQ(table.GetLayerData(1), nullptr);
    EXPECT_EQ(table.lastDataIndex, -1);
    EXPECT_EQ(table.GetLayerData(1), nullptr);
    EXPECT_EQ(Table({}).GetLayerData(1), nullptr);
}

TEST(LevelGridDataSO, JsonCarriesNameAndEntriesButNotTheCache) {
    LevelGridDataSO table = Table({{1, 1.25f, 1.5f}});
    // Fills the cache first; otherwise the exact text below would not show that it stays out of
    // the JSON.
    table.GetLayerData(4);
    EXPECT_EQ(engine::ToJsonText(table),
              R"({"name":"Test","gridLayerData":[{"layerIndex":1,"maxHealthMultiplier":1.25,)"
              R"("collectableAmountMultiplier":1.5}]})");
}

TEST(GridLayers, LayerCountsRingsAroundAnEvenCentre) {
    // Centre of 4: -2 to 1 on both axes.
    EXPECT_EQ(GridLayerOf({0, 0}, 4), 0);
    EXPECT_EQ(GridLayerOf({-2, 1}, 4), 0);
    EXPECT_EQ(GridLayerOf({2, 0}, 4), 1);
    EXPECT_EQ(GridLayerOf({-3, 0}, 4), 1);
    EXPECT_EQ(GridLayerOf({0, -4}, 4), 2);
    // The diagonal cell is 2 out on x and 2 out on y, yet its layer is 2: the larger distance
    // counts, not the sum.
    EXPECT_EQ(GridLayerOf({3, 3}, 4), 2);
    EXPECT_EQ(GridLayerOf({-5, 4}, 4), 3);
}

TEST(GridLayers, OddCentreHasItsExtraRowBelowTheXAxis) {
    // Centre of 5: -2 to 2 on x, -3 to 1 on y.
    const CellBounds centre = CenterSquareBounds(5);
    EXPECT_EQ((std::array{centre.xMin, centre.xMax, centre.yMin, centre.yMax}), (std::array{-2, 2, -3, 1}));
    EXPECT_EQ(GridLayerOf({2, 1}, 5), 0);
    EXPECT_EQ(GridLayerOf({-2, -3}, 5), 0);
    EXPECT_EQ(GridLayerOf({3, 0}, 5), 1);
    EXPECT_EQ(GridLayerOf({0, 2}, 5), 1);
    EXPECT_EQ(GridLayerOf({0, -4}, 5), 1);
    EXPECT_EQ(GridLayerOf({-4, -5}, 5), 2);
}

TEST(GridLayers, GridBoundsGrowTheCentreByTheRings) {
    // A grid of 11 around a centre of 5 leaves (11 - 5) / 2 = 3 rings on each side, so x runs from
    // -2 - 3 to 2 + 3 and y from -3 - 3 to 1 + 3.
    const CellBounds bounds = game::GridBoundsOf(11, 5);
    EXPECT_EQ((std::array{bounds.xMin, bounds.xMax, bounds.yMin, bounds.yMax}), (std::array{-5, 5, -6, 4}));
    EXPECT_EQ(bounds.width(), 11);
    EXPECT_EQ(bounds.height(), 11);
    EXPECT_TRUE(bounds.Contains(Vector2Int{5, -6}));
    // The bounds are inclusive, so y = 4 is the last row and 5 is just outside.
    EXPECT_FALSE(bounds.Contains(Vector2Int{5, 5}));
}

} // namespace
