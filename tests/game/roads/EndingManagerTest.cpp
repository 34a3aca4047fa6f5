#include "game/roads/EndingManager.h"

#include "tests/game/roads/RoadFixtures.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using engine::Vector2Int;
using test::FilledStage;
using test::RoadStage;

/// A 10 x 10 grid round a 4 x 4 centre (x and y from -5 to 4): three rings, 36 cells in the outer one.
struct EndingManagerTest : ::testing::Test {
    RoadStage stage{FilledStage(10, 4)};
    int successes = 0;

    EndingManagerTest() {
        stage.game->LevelSuccessEvent.Subscribe([this] { ++successes; });
    }

    std::vector<GridCell*> OuterRing() const {
        std::vector<GridCell*> cells;
        for (const auto& [position, cell] : stage.objects.cellsByPosition) {
            if (position.x == -5 || position.x == 4 || position.y == -5 || position.y == 4) {
                cells.push_back(cell.Get());
            }
        }
        return cells;
    }
    /// Lays road tiles over the first `count` cells of the outer ring, then rebuilds the path.
    void PaveOuterRing(size_t count) {
        const std::vector<GridCell*> ring = OuterRing();
        for (size_t i = 0; i < count && i < ring.size(); ++i) {
            if (dynamic_cast<RoadElement*>(ring[i]->GetCellElement()) == nullptr) {
                ring[i]->ChangeCellElement(stage.roads->roadRecipe.get());
            }
        }
        if (stage.path->PathIsValid()) {
            stage.path->GeneratePath(stage.roads->roads());
        }
    }
};

TEST_F(EndingManagerTest, OuterRingIsCollectedWhenTheStageStarts) {
    stage.host.Step();
    ASSERT_EQ(stage.ending->outerGridCells().size(), 36u);
    for (const auto& cell : stage.ending->outerGridCells()) {
        const Vector2Int p = cell->gridPosition();
        EXPECT_TRUE(p.x == -5 || p.x == 4 || p.y == -5 || p.y == 4) << p.ToString();
    }
}

TEST_F(EndingManagerTest, LevelEndsOnlyOnceEveryOuterCellHoldsARoadTile) {
    stage.WaitForFirstLoop();
    stage.game->StartGame();
    PaveOuterRing(35);
    EXPECT_FALSE(stage.ending->RoadIsFullyCompleted());
    EXPECT_EQ(successes, 0);
    EXPECT_TRUE(stage.game->isLevelActive);

    PaveOuterRing(36);
    EXPECT_TRUE(stage.ending->RoadIsFullyCompleted());
    EXPECT_EQ(successes, 1);
    EXPECT_FALSE(stage.game->isLevelActive);
    EXPECT_TRUE(stage.game->isLevelSuccessful);

    // After the end the check does nothing.
    stage.path->GeneratePath(stage.roads->roads());
    EXPECT_EQ(successes, 1);
}

TEST_F(EndingManagerTest, PathRebuiltBeforeTheFirstTapDoesNotEndTheLevel) {
    stage.WaitForFirstLoop();
    PaveOuterRing(36);
    EXPECT_TRUE(stage.ending->RoadIsFullyCompleted());
    EXPECT_EQ(successes, 0);
}

TEST_F(EndingManagerTest, StageReopenedWithItsRoadOnTheOuterRingEndsAsSoonAsThePathExists) {
    PaveOuterRing(36); // before the first path, as a restored grid would leave it
    stage.WaitForFirstLoop();
    stage.host.Step();
    EXPECT_EQ(successes, 1);
}

} // namespace
} // namespace game
