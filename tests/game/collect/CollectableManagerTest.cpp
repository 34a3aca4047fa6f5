/*
 * Checks that the manager's saved road entries stay in step with the pieces lying on the roads.
 * Spawning adds one entry for each piece and registers the piece with the job handler; a pick-up
 * removes one matching entry. The record passes through the saver to disk, and a later stage over
 * the same folder lays the pieces out again from it. Pieces need a road: without one nothing is
 * thrown, and a saved entry whose cell has lost its road is dropped on restart.
 */
#include "engine/log/LogCapture.h"
#include "engine/render/MeshFilter.h"
#include "game/demolition/BreakableObject.h"
#include "game/persistence/SaveUtility.h"
#include "tests/game/collect/CollectFixture.h"
#include "tests/game/grid/GridManagerFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;
using game::CollectableController;
using game::CollectableMeshType;
using game::CollectableRoadData;
using game::SerializableVector2Int;
using game::test::CollectStage;
using game::test::CollectStageOptions;

namespace {

// The price comes before the type here, in the order of the record's fields. Both end up as plain
// integers, so swapping them in the record would still compile.
CollectableRoadData Entry(int32_t price, CollectableMeshType type, Vector2Int cell) {
    return {price, static_cast<int32_t>(type), SerializableVector2Int::From(cell)};
}

TEST(CollectableManager, AHammerOverARoadThrowsTheEarnedPiecesOntoItAndOverNoRoadNothing) {
    CollectStage s;
    s.WaitUntilReady();
    s.PlaceFront(s.WorldOf({1, 1}));
    game::BreakableObject* tree = game::test::BreakableAt(s.objects, {0, -3});
    ASSERT_NE(tree, nullptr);
    // This is the damage that earns one piece. With 100 health and 5 pieces, for example, it is
    // 20, and a blow of 40 earns two.
    const float perPiece = tree->GetMaxHealth() / tree->GetCollectableAmount();

    SceneObject* hammer = SceneObject::Create("Hammer");
    hammer->transform().SetPosition(s.WorldOf({0, -1})); // an empty centre cell
    // This blow earns two pieces but finds no road under the hammer, so they are lost and not kept
    // for later: the equal blow below leaves two active pieces, not four.
    game::test::Hammer(*tree, perPiece * 2, &hammer->transform());
    EXPECT_TRUE(s.jobs->activeCollectables().empty());
    EXPECT_TRUE(s.manager->collectableData->roadData.empty());

    // The hammer is off the cell's centre on purpose. The entries must still name the cell (0,
    // -2), not the exact point.
    hammer->transform().SetPosition(s.WorldOf({0, -2}) + Vector3{0.3f, 0, 0.2f});
    game::test::Hammer(*tree, perPiece * 2, &hammer->transform());
    ASSERT_EQ(s.jobs->activeCollectables().size(), 2u);
    const auto kind = tree->collectableType;
    // Two equal pieces give two equal entries, as the record has no counter for duplicates.
    EXPECT_EQ(s.manager->collectableData->roadData,
              (std::vector<CollectableRoadData>{Entry(tree->GetCollectablePrice(), kind, {0, -2}),
                                                Entry(tree->GetCollectablePrice(), kind, {0, -2})}));
    EXPECT_TRUE(s.saver->IsPending(game::CollectableManager::COLLECTABLE_SAVE_NAME));
    for (const Ref<CollectableController>& piece : s.jobs->activeCollectables()) {
        EXPECT_EQ(piece->collectableTypeIndex, static_cast<int32_t>(kind));
        EXPECT_NE(piece->meshFilter()->mesh(), nullptr);
    }
}

TEST(CollectableManager, PickingUpOneOfTwoEqualPiecesLeavesOneEqualEntry) {
    CollectStage s;
    s.WaitUntilReady();
    // With room for one piece, exactly one of the three thrown below is picked up and the other
    // two stay on the road.
    s.carStack->maxStackCount = 1;
    s.PlaceFront(s.WorldOf({-2, 0}));
    s.manager->SpawnCollectable(CollectableMeshType::StoneGray, s.WorldOf({-2, 0}), s.RoadAt({-2, 0}), 2, 3);
    s.manager->SpawnCollectable(CollectableMeshType::StoneGray, s.WorldOf({-2, 0}), s.RoadAt({-2, 0}), 1, 4);
    s.host.StepSeconds(1.0);

    ASSERT_EQ(s.handler->GetStackElementCount(), 1);
    // The record held prices 3, 3 and 4. Picking up a piece worth 3 removes one of the equal
    // entries, not both, which leaves 3 and 4.
    EXPECT_EQ(s.manager->collectableData->roadData,
              (std::vector<CollectableRoadData>{Entry(3, CollectableMeshType::StoneGray, {-2, 0}),
                                                Entry(4, CollectableMeshType::StoneGray, {-2, 0})}));
}

TEST(CollectableManager, ARestartLaysTheSavedPiecesOnTheirRoadsAndDropsThoseWhoseRoadIsGone) {
    engine::test::TempFolder folder;
    const CollectStageOptions options{.dataFolder = folder.Path()};
    {
        CollectStage s(game::test::SmallStage(), game::test::CatalogWithHealth(100000), options);
        s.WaitUntilReady();
        // The top corners of the loop, far from each other and from where the car starts (at the bottom).
        s.manager->SpawnCollectable(CollectableMeshType::TreeGreen, s.WorldOf({1, 1}), s.RoadAt({1, 1}), 1,
                                    2);
        s.manager->SpawnCollectable(CollectableMeshType::Set4_Tree, s.WorldOf({-2, 1}), s.RoadAt({-2, 1}), 1,
                                    6);
        // Entries whose cells no longer hold a road: an empty cell and a breakable's cell.
        auto& entries = s.manager->collectableData->roadData;
        // One stale entry goes between the two good ones and one at the end, giving prices 2, 9,
        // 6, 9. The restart must drop both without skipping or reordering their neighbours,
        // leaving 2 and 6.
        entries.insert(entries.begin() + 1, Entry(9, CollectableMeshType::BuildingBlue, {0, 0}));
        entries.push_back(Entry(9, CollectableMeshType::BuildingBlue, {0, 2}));
        // The entries were edited directly in the list, so the save has to be requested by hand.
        // The second call then writes what is pending without waiting for the periodic gap.
        s.manager->SaveCollectableData();
        s.saver->SavePendingData();
    }
    CollectStage s(game::test::SmallStage(), game::test::CatalogWithHealth(100000), options);
    s.WaitUntilReady();

    EXPECT_EQ(s.manager->collectableData->roadData,
              (std::vector<CollectableRoadData>{Entry(2, CollectableMeshType::TreeGreen, {1, 1}),
                                                Entry(6, CollectableMeshType::Set4_Tree, {-2, 1})}));
    ASSERT_EQ(s.jobs->activeCollectables().size(), 2u);
    // The pieces are registered in the order of the record, so the first active piece is the one
    // with price 2.
    const CollectableController& first = *s.jobs->activeCollectables()[0];
    EXPECT_EQ(first.price, 2);
    EXPECT_EQ(first.ownerRoad.Get(), s.RoadAt({1, 1}));
    EXPECT_TRUE(first.CanBeCollected()) << "a restored piece lies on its road at once";
    // The piece lies at a random offset from its road's centre, so its position is turned back
    // into a cell before comparing.
    EXPECT_EQ(s.grid->GetCellPos(first.transform().position()), (Vector2Int{1, 1}));

    // The restored pieces are live: picking one up updates the record.
    s.PlaceFront(s.WorldOf({1, 1}));
    // A single step is enough because a restored piece has no throw to finish.
    s.host.Step();
    EXPECT_EQ(s.manager->collectableData->roadData,
              (std::vector<CollectableRoadData>{Entry(6, CollectableMeshType::Set4_Tree, {-2, 1})}));
}

TEST(CollectableManager, ACorruptRecordIsReportedAndTheStageStartsWithoutPieces) {
    engine::test::TempFolder folder;
    {
        std::ofstream out(folder.Path() + "/LevelProgressSave_CollectableData.pelko");
        // The text gives a word where a number belongs and also breaks off, so the list cannot be
        // read. The file is closed by the inner scope before the stage opens it.
        out << "{\"roadData\":[{\"price\":\"three\"";
    }
    LogCapture log;
    CollectStage s(game::test::SmallStage(), game::test::CatalogWithHealth(100000),
                   {.dataFolder = folder.Path()});
    s.WaitUntilReady();
    EXPECT_GE(log.Count(LogLevel::Error), 1u);
    // The record object must exist even after a failed load, because later spawns add their
    // entries to it.
    EXPECT_TRUE(s.manager->collectableData->roadData.empty());
    EXPECT_TRUE(s.jobs->activeCollectables().empty());
}

TEST(CollectableManager, SpawnsOnARoadAndNothingWithoutOne) {
    CollectStage s;
    s.WaitUntilReady();
    s.manager->SpawnCollectable(CollectableMeshType::StoneGray, s.WorldOf({0, -2}), s.RoadAt({0, -2}), 1, 1);
    EXPECT_EQ(s.jobs->activeCollectables().size(), 1u);
    // The position is the same as in the call above and lies over a road. Only the null road
    // differs, so the road passed in decides, not the place. The count stays at 1 although three
    // pieces were asked for.
    s.manager->SpawnCollectable(CollectableMeshType::StoneGray, s.WorldOf({0, -2}), nullptr, 3, 1);
    EXPECT_EQ(s.jobs->activeCollectables().size(), 1u) << "no road, no pieces";
}

} // namespace
