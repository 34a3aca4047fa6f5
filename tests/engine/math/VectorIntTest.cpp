/*
 * Covers the integer grid vectors, mainly as container keys: a strict lexicographic order for
 * std::map and a hash for std::unordered_set. The rest checks the three roundings from float
 * vectors, arithmetic, distance and formatting.
 */
#include "engine/math/VectorInt.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <unordered_set>

namespace engine {
namespace {

static_assert(Vector2Int{1, 2} + Vector2Int::One() * 3 == Vector2Int{4, 5});
static_assert(Vector2Int{1, 9} < Vector2Int{2, 0} && Vector2Int{1, 2} < Vector2Int{1, 3});
// The order has to be strict: std::map treats two keys as the same when neither is less than the
// other.
static_assert(Vector3Int{1, 2, 3} < Vector3Int{1, 2, 4} && !(Vector3Int{1, 2, 3} < Vector3Int{1, 2, 3}));

TEST(VectorInt, OrdersLexicographicallyAsMapKeys) {
    std::map<Vector2Int, int> cells{{{1, 0}, 0}, {{0, 5}, 1}, {{0, -2}, 2}, {{-1, 9}, 3}};
    std::vector<Vector2Int> order;
    for (const auto& [cell, value] : cells) {
        order.push_back(cell);
    }
    // x decides first, and y only breaks the tie between the two cells with x = 0.
    EXPECT_EQ(order, (std::vector<Vector2Int>{{-1, 9}, {0, -2}, {0, 5}, {1, 0}}));
}

TEST(VectorInt, HashesKeepEveryCellOfAGridDistinct) {
    std::unordered_set<Vector2Int> cells2;
    std::unordered_set<std::size_t> hashes2;
    std::unordered_set<Vector3Int> cells3;
    for (int x = -20; x <= 20; ++x) {
        for (int y = -20; y <= 20; ++y) {
            cells2.insert({x, y});
            // Raw hashes are collected apart from the cells, because the set of cells resolves
            // collisions by equality and its size would not reveal them.
            hashes2.insert(std::hash<Vector2Int>{}({x, y}));
            cells3.insert({x, y, x - y});
            // These cells all have z = 0, which {x, y, x - y} shares only where x equals y. That
            // makes 41 repeats among 2 * 1681 insertions.
            cells3.insert({y, x, 0});
        }
    }
    EXPECT_EQ(cells2.size(), 41u * 41u);
    EXPECT_EQ(hashes2.size(), 41u * 41u);           // packing x and y is collision-free
    EXPECT_EQ(cells3.size(), 2u * 41u * 41u - 41u); // only the diagonal {x, x, 0} repeats
    EXPECT_TRUE(cells3.count({3, -2, 5}));
}

TEST(VectorInt, ConvertsFromFloatVectorsByTheChosenRounding) {
    EXPECT_EQ(Vector2Int::FloorToInt({-0.5f, 1.9f}), (Vector2Int{-1, 1}));
    EXPECT_EQ(Vector2Int::CeilToInt({-0.5f, 1.1f}), (Vector2Int{0, 2}));
    // Halves go to the even neighbour: 2.5 becomes 2 and -1.5 becomes -2.
    EXPECT_EQ(Vector2Int::RoundToInt({2.5f, -1.5f}), (Vector2Int{2, -2}));
    EXPECT_EQ(Vector3Int::FloorToInt({-0.1f, 0, 3.99f}), (Vector3Int{-1, 0, 3}));
    EXPECT_EQ(Vector3Int::RoundToInt({0.5f, 1.5f, -0.6f}), (Vector3Int{0, 2, -1}));
    EXPECT_EQ((Vector2Int{3, -4}).ToVector2(), (Vector2{3, -4}));
}

TEST(VectorInt, ArithmeticAndDistance) {
    EXPECT_EQ(Vector2Int::Up() + Vector2Int::Right() - Vector2Int::Down(), (Vector2Int{1, 2}));
    EXPECT_EQ((-Vector3Int{1, -2, 3} * 2), (Vector3Int{-2, 4, -6}));
    EXPECT_NE(Vector2Int::Left(), Vector2Int::Right());
    EXPECT_FLOAT_EQ(Vector2Int::Distance({1, 1}, {4, 5}), 5);
    EXPECT_FLOAT_EQ(Vector3Int::Distance({0, 0, 0}, {2, 3, 6}), 7);
    EXPECT_EQ(fmt::format("{} {}", Vector2Int{1, -2}, Vector3Int{1, 2, 3}), "(1, -2) (1, 2, 3)");
}

} // namespace
} // namespace engine
