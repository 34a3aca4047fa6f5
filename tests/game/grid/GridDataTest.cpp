/*
 * Checks the plain record of damaged, destroyed and removed breakables: how entries are looked up
 * and replaced by cell, and that the record survives a trip through JSON unchanged.
 */
#include "game/grid/GridData.h"
#include "engine/serialize/JsonRecord.h"

#include <gtest/gtest.h>

using engine::Vector2Int;
using game::BreakableObjectData;
using game::GridData;

namespace {

TEST(GridData, EntriesAreFoundByCellAndUpdatedInPlace) {
    GridData data;
    EXPECT_EQ(data.GetBreakableObjectIndex({1, 2}), -1);
    data.UpdateBreakableObjects({1, 2}, 5);
    data.UpdateBreakableObjects({-1, 6}, 12.5f);
    // The second update for (1, 2) overwrites 5 with 9 and keeps its place in front, so (-1, 6)
    // stays at index 1.
    data.UpdateBreakableObjects({1, 2}, 9);
    EXPECT_EQ(data.breakableObjects, (std::vector<BreakableObjectData>{{9, {1, 2}}, {12.5f, {-1, 6}}}));
    EXPECT_EQ(data.GetBreakableObjectIndex({-1, 6}), 1);

    data.RemoveBreakableObject({1, 2});
    data.RemoveBreakableObject({7, 7}); // no entry: nothing happens
    EXPECT_EQ(data.breakableObjects, (std::vector<BreakableObjectData>{{12.5f, {-1, 6}}}));
    // Removal closes the gap, so an index kept from before is stale.
    EXPECT_EQ(data.GetBreakableObjectIndex({-1, 6}), 0);
}

TEST(GridData, JsonHasTheSavedFormAndReadsBack) {
    GridData data;
    data.destroyedBreakablePoses = {{2, 5}};
    data.removedBreakablePoses = {{3, 5}, {4, 5}};
    data.breakableObjects = {{12.5f, {-1, 6}}};
    const std::string text = engine::ToJsonText(data);
    // Compares the exact text, since renaming or reordering a field would change the form of saved
    // files.
    EXPECT_EQ(text,
              "{\"destroyedBreakablePoses\":[{\"x\":2,\"y\":5}],\"removedBreakablePoses\":[{\"x\":3,\"y\":5},"
              "{\"x\":4,\"y\":5}],\"breakableObjects\":[{\"takenDamage\":12.5,\"breakablePos\":{\"x\":-1,"
              "\"y\":6}}]}");
    EXPECT_EQ(engine::FromJsonText<GridData>(text), data);
}

} // namespace
