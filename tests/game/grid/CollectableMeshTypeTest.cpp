/*
 * Checks the mapping between debris mesh types, their names and the sets they belong to. Two tests
 * walk the enum values from 0 up to the count, turning each into a name and back; the others check
 * chosen types and names, including some that must be refused.
 */
#include "game/grid/CollectableMeshType.h"

#include <gtest/gtest.h>

using game::CollectableMeshType;
using game::DebrisSet;

namespace {

TEST(CollectableMeshType, EveryValueHasAUniqueNameThatParsesBack) {
    // Relies on values that run from 0 without gaps; a new value inside the count but without a
    // name fails here.
    for (int32_t value = 0; value < game::COLLECTABLE_MESH_TYPE_COUNT; ++value) {
        const auto type = static_cast<CollectableMeshType>(value);
        const std::string_view name = game::CollectableMeshTypeName(type);
        ASSERT_FALSE(name.empty()) << value;
        // This also proves the names unique: if two values shared one, parsing could return only
        // one of them and the other would fail.
        EXPECT_EQ(game::ParseCollectableMeshType(name), type) << name;
    }
    EXPECT_EQ(game::CollectableMeshTypeName(CollectableMeshType::Set2_Cactus), "Set2_Cactus");
    EXPECT_EQ(game::CollectableMeshTypeName(CollectableMeshType::StoneLightYellow), "StoneLightYellow");
    // A value without a name gives an empty view, so callers can test for it.
    EXPECT_TRUE(game::CollectableMeshTypeName(static_cast<CollectableMeshType>(65)).empty());
    EXPECT_EQ(game::ParseCollectableMeshType("TreeTurquoise"), std::nullopt);
    // Upper and lower case matter: BuildingBlue is a type, but its lower-case spelling is not
    // accepted.
    EXPECT_EQ(game::ParseCollectableMeshType("buildingblue"), std::nullopt);
}

TEST(CollectableMeshType, EachTypeBelongsToItsSet) {
    // The name alone does not settle the set: StoneYellow is Plain, while StoneLightYellow belongs
    // to Set3 although it has no set prefix.
    const std::pair<CollectableMeshType, DebrisSet> cases[] = {
        {CollectableMeshType::BuildingBlue, DebrisSet::Plain},
        {CollectableMeshType::StoneYellow, DebrisSet::Plain},
        {CollectableMeshType::Set1_Building1, DebrisSet::Set1},
        {CollectableMeshType::Set1_Building8, DebrisSet::Set1},
        {CollectableMeshType::Set2_Building1, DebrisSet::Set2},
        {CollectableMeshType::Set2_Rock, DebrisSet::Set2},
        {CollectableMeshType::Set3_Building1, DebrisSet::Set3},
        {CollectableMeshType::StoneLightYellow, DebrisSet::Set3},
        {CollectableMeshType::Set4_Building1, DebrisSet::Set4},
        {CollectableMeshType::Set4_Rock, DebrisSet::Set4},
        {CollectableMeshType::Set5_Building1, DebrisSet::Set5},
        {CollectableMeshType::Set5_Rock, DebrisSet::Set5},
    };
    for (const auto& [type, set] : cases) {
        EXPECT_EQ(game::DebrisSetOf(type), set) << game::CollectableMeshTypeName(type);
    }
}

TEST(CollectableMeshType, OnlyThePlainTreesAndStonesAreShared) {
    // Both conditions count: a plain building is not shared, and neither is Set4_Tree, a tree from
    // a numbered set.
    EXPECT_FALSE(game::IsSharedNatureDebris(CollectableMeshType::BuildingRed));
    EXPECT_TRUE(game::IsSharedNatureDebris(CollectableMeshType::TreeBlue));
    EXPECT_TRUE(game::IsSharedNatureDebris(CollectableMeshType::StoneYellow));
    EXPECT_FALSE(game::IsSharedNatureDebris(CollectableMeshType::Set1_Building1));
    EXPECT_FALSE(game::IsSharedNatureDebris(CollectableMeshType::Set4_Tree));
}

TEST(DebrisSet, NamesParseBack) {
    for (int32_t value = 0; value < game::DEBRIS_SET_COUNT; ++value) {
        const auto set = static_cast<DebrisSet>(value);
        // Parsing gives an optional, so a set whose name is not recognised fails the comparison as
        // well.
        EXPECT_EQ(game::ParseDebrisSet(game::DebrisSetName(set)), set);
    }
    EXPECT_EQ(game::DebrisSetName(DebrisSet::Set3), "Set3");
    EXPECT_EQ(game::ParseDebrisSet("set3"), std::nullopt);
}

} // namespace
