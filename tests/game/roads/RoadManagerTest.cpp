#include "game/roads/RoadManager.h"

#include "engine/log/LogCapture.h"
#include "game/toolkit/Pooling.h"
#include "tests/game/roads/RoadFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace game {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Vector2Int;
using test::FilledStage;
using test::RoadStage;

using Cells = std::vector<Vector2Int>;

/// The inside of the 4 x 4 centre of an 8 x 8 grid (x and y from -2 to 1), in driving order from the
/// first cell below the centre: west along the bottom, north, east along the top, south.
const Cells CENTRE_LOOP = {{0, -2}, {-1, -2}, {-2, -2}, {-2, -1}, {-2, 0}, {-2, 1},
                           {-1, 1}, {0, 1},   {1, 1},   {1, 0},   {1, -1}, {1, -2}};

struct RoadManagerTest : ::testing::Test {
    RoadStage stage{FilledStage(8, 4)};
};

TEST_F(RoadManagerTest, FirstLoopRunsRoundTheInsideOfTheCentreFromBelowItTurningLeftFirst) {
    std::vector<RoadElement*> spawned;
    stage.roads->NewRoadSpawnedEvent.Subscribe([&spawned](RoadElement* tile) { spawned.push_back(tile); });
    stage.host.Step();
    EXPECT_TRUE(stage.roads->roads().empty()); // the road waits for the grid's restore
    EXPECT_FALSE(RoadManager::IsStageReady());
    stage.WaitForFirstLoop();

    EXPECT_EQ(stage.Loop(), CENTRE_LOOP);
    EXPECT_TRUE(stage.IsClosedLoop());
    EXPECT_EQ(spawned.size(), 12u);
    EXPECT_EQ(stage.roads->generationCount(), 1);
    EXPECT_EQ(stage.path->path().front(), (engine::Vector3{0, 0, -2}));
    for (const Vector2Int position : CENTRE_LOOP) {
        auto* tile = dynamic_cast<RoadElement*>(stage.Cell(position).GetCellElement());
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->transform().parent(), stage.roads->roadParent.Get());
        const bool corner = (position.x == -2 || position.x == 1) && (position.y == -2 || position.y == 1);
        EXPECT_EQ(tile->roadType(), corner ? RoadElement::RoadType::Corner : RoadElement::RoadType::Straight)
            << position.ToString();
    }
}

TEST_F(RoadManagerTest, BreakableWithOneOpenSideLeavesAtOnceAndTheNextOneTakesTheLoopOutThroughBoth) {
    stage.WaitForFirstLoop();
    stage.path->SetCurrentPathPoint(8); // the car is past the stretch of the left side

    // (-3, 0) is open only towards the road: a road there would be a dead end.
    stage.Destroy({-3, 0});
    EXPECT_EQ(stage.Cell({-3, 0}).GetCellElement(), nullptr);
    EXPECT_EQ(stage.Loop(), CENTRE_LOOP);

    // (-3, 1) then opens on the road and on (-3, 0): heading up at (-2, 0), the search turns left first.
    stage.Destroy({-3, 1});
    stage.host.StepFrames(2);
    const Cells expected = {{0, -2}, {-1, -2}, {-2, -2}, {-2, -1}, {-2, 0}, {-3, 0}, {-3, 1},
                            {-2, 1}, {-1, 1},  {0, 1},   {1, 1},   {1, 0},  {1, -1}, {1, -2}};
    EXPECT_EQ(stage.Loop(), expected);
    EXPECT_TRUE(stage.IsClosedLoop());
    EXPECT_EQ(stage.roads->generationCount(), 2);
}

TEST_F(RoadManagerTest, RebuildWaitsUntilTheWholeCarHasPassedTheStretch) {
    stage.WaitForFirstLoop();
    stage.path->SetCarPartCount(3);
    stage.path->SetCurrentPathPoint(5.5f); // the tail at 3.5, before the exit at entry 5
    stage.Destroy({-3, 0});
    stage.Destroy({-3, 1});
    stage.host.StepFrames(10);
    EXPECT_EQ(stage.Loop(), CENTRE_LOOP);
    EXPECT_EQ(stage.roads->waitingGenerationCount(), 1);
    EXPECT_NE(stage.Cell({-3, 1}).GetCellElement(), nullptr); // the destroyed breakable stays meanwhile

    stage.path->SetCurrentPathPoint(7.5f); // the tail at 5.5: past the exit
    stage.host.Step();
    EXPECT_EQ(stage.Loop().size(), 14u);
    EXPECT_EQ(stage.roads->waitingGenerationCount(), 0);
    EXPECT_TRUE(stage.IsClosedLoop());
}

TEST_F(RoadManagerTest, RebuildReplacesTheTilesOfTheStretchAndSendsTheOldOnesBackToThePool) {
    stage.WaitForFirstLoop();
    stage.path->SetCurrentPathPoint(3.5f);
    auto* oldTile = dynamic_cast<RoadElement*>(stage.Cell({-1, -2}).GetCellElement());
    ASSERT_NE(oldTile, nullptr);
    int told = 0; // a collectable lying on the tile listens so
    oldTile->GridElementDestroyedEvent.Subscribe([&told] { ++told; });

    stage.Destroy({0, -3});  // open only towards the road: leaves at once
    stage.Destroy({-1, -3}); // the loop enters at (0, -2) and leaves at (-2, -2)
    stage.host.StepFrames(2);

    const Cells expected = {{0, -2}, {0, -3}, {-1, -3}, {-1, -2}, {-2, -2}, {-2, -1}, {-2, 0},
                            {-2, 1}, {-1, 1}, {0, 1},   {1, 1},   {1, 0},   {1, -1},  {1, -2}};
    EXPECT_EQ(stage.Loop(), expected);
    EXPECT_TRUE(stage.IsClosedLoop());
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(oldTile->poolable->insidePool());
    EXPECT_NE(stage.Cell({-1, -2}).GetCellElement(), oldTile);
    // The car kept its place in the world: (0.5 of the way from (-2, -1) to (-2, 0)), now further on.
    EXPECT_NEAR(stage.path->currentPathPoint(), 5.5f, 1e-4f);
}

TEST_F(RoadManagerTest, BreakableAwayFromTheRoadLeavesTheGridAndTheRoadStays) {
    stage.WaitForFirstLoop();
    stage.Destroy({-4, 1});
    stage.Destroy({-4, -1});
    stage.Destroy({-4, 0}); // open above and below, but no road tile among its eight neighbours
    EXPECT_NE(stage.Cell({-4, 0}).GetCellElement(), nullptr);
    stage.host.StepFrames(3);
    for (const Vector2Int position : Cells{{-4, 1}, {-4, -1}, {-4, 0}}) {
        EXPECT_EQ(stage.Cell(position).GetCellElement(), nullptr) << position.ToString();
    }
    EXPECT_EQ(stage.Loop(), CENTRE_LOOP);
    EXPECT_EQ(stage.roads->generationCount(), 1);
    EXPECT_EQ(stage.roads->waitingGenerationCount(), 0);
}

TEST_F(RoadManagerTest, FreeNeighbourCountTreatsADestroyedBreakableAsOneExceptBesideAnother) {
    stage.WaitForFirstLoop();
    // Destroyed without telling the grid, so they stay in their cells.
    for (const Vector2Int position : Cells{{-3, 0}, {-3, 1}}) {
        stage.PlaceSilent(position);
        dynamic_cast<BreakableElement*>(stage.Cell(position).GetCellElement())->DestroyBreakableObject();
    }
    struct Case {
        Vector2Int cell;
        bool corners;
        int32_t free;
    };
    for (const Case c : {Case{{-3, 0}, false, 2}, // the destroyed (-3, 1) and the road at (-2, 0)
                         Case{{-3, 0}, true, 4},  // and the road at (-2, -1) and (-2, 1)
                         Case{{-4, 0}, false, 0}, // standing: (-3, 0) counts as a breakable; (-5, 0) is none
                         Case{{-2, 0}, false, 3}, // a road cell: (-3, 0) counts as a breakable
                         Case{{-1, 0}, true, 8}}) { // inside the loop
        EXPECT_EQ(stage.Cell(c.cell).GetNeighboursWithoutBreakablesCount(c.corners), c.free)
            << c.cell.ToString() << (c.corners ? " with corners" : "");
    }
}

TEST_F(RoadManagerTest, GapOverHalfTheLoopIsAnErrorAndTheShortSideIsRebuilt) {
    stage.WaitForFirstLoop();
    LogCapture log(LogLevel::Error);
    stage.roads->GenerateRoad(0, 8);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Inbetween road count shouldn't be this big"));
    EXPECT_EQ(stage.Loop(), CENTRE_LOOP);
    EXPECT_TRUE(stage.IsClosedLoop());
}

TEST_F(RoadManagerTest, SearchWithNoWayOnLogsTheEmptyStackAndKeepsTheLoop) {
    stage.WaitForFirstLoop();
    std::vector<GridElement*> tiles;
    for (const auto& cell : stage.roads->roads()) {
        tiles.push_back(cell->GetCellElement());
    }
    LogCapture log(LogLevel::Error);
    // From (-2, 0) back to itself: left is a breakable, straight on the road, right the open inside.
    stage.roads->GenerateRoad(4, 4);
    EXPECT_TRUE(log.Contains(
        LogLevel::Error, "No roads left in stack. First road index: 4 First road pos: (-2.00, 0.00, 0.00) "
                         "Last road index: 4 Last road pos: (-2.00, 0.00, 0.00) Last road dir: (1, 0)"));
    EXPECT_EQ(stage.Loop(), CENTRE_LOOP);
    EXPECT_TRUE(stage.IsClosedLoop());
    for (size_t k = 0; k < tiles.size(); ++k) {
        EXPECT_EQ(stage.roads->roads()[k]->GetCellElement(), tiles[k]) << k;
    }
}

TEST(RoadManagerStart, StageWithNoStartCellBelowTheCentreStartsFromTheNearestCellThatHasOne) {
    RoadStage stage{FilledStage(8, 4)};
    stage.Place({0, -1});
    stage.Place({0, -2});
    LogCapture log(LogLevel::Warning);
    stage.WaitForFirstLoop();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no loop from below the centre"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_TRUE(stage.IsClosedLoop());
    // The nearest cell to the centre that can hold a road is the centre itself.
    EXPECT_EQ(stage.Loop().front(), (Vector2Int{0, 0}));
}

TEST(RoadManagerStart, LoopOfTenCellsNeverClosesAndTheRoadComesOnceTheGridOpens) {
    // A pocket of 3 x 4 cells (x from -2 to 0): its ring has 10 cells, one too few for a loop.
    RoadStage stage{FilledStage(6, 4)};
    const Cells wall = {{1, -2}, {1, -1}, {1, 0}, {1, 1}};
    for (const Vector2Int position : wall) {
        stage.Place(position);
    }
    LogCapture log(LogLevel::Error);
    stage.host.StepFrames(5);
    EXPECT_TRUE(stage.roads->roads().empty());
    EXPECT_FALSE(stage.path->PathIsValid());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No roads left in stack. First road index: 0"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no cell of the grid can start a road loop"));
    // Each start is given up once its last way, down, has failed; it is not tried again and again.
    EXPECT_FALSE(log.Contains(LogLevel::Error, "Road generation got stuck"));

    // Each breakable that falls lets the road try again; once a loop closes, the rest are rerouted round.
    for (const Vector2Int position : wall) {
        stage.Destroy(position);
    }
    stage.host.StepFrames(2);
    EXPECT_TRUE(stage.IsClosedLoop());
    EXPECT_EQ(stage.Loop().size(), 12u);
}

TEST(RoadManagerStuck, AMapsOwnSerpentineOfEmptyCellsIsNotWanderedThrough) {
    // The left side of the centre loop opens onto a one-cell-wide serpentine of 14 rows of 40 empty cells
    // to the west. Read as cleared ground, the search (left first) walked all of it, to a dead end, and
    // back: more than 1000 steps, and the iterations ran out. The map's own empty cells now count as
    // breakables until the road reaches them, so the reroute keeps to the loop's edge.
    const int rows = 14;
    const int width = 40;
    Cells open;
    for (int row = 0; row < rows; ++row) {
        const int y = -2 * row;
        for (int i = 0; i < width; ++i) {
            open.push_back({-4 - i, y});
        }
        if (row + 1 < rows) {
            open.push_back({row % 2 == 0 ? -4 - (width - 1) : -4, y - 1}); // the bend to the next row
        }
    }
    RoadStage stage{FilledStage(86, 4, open)};
    stage.WaitForFirstLoop();
    ASSERT_EQ(stage.Loop(), CENTRE_LOOP);
    stage.path->SetCurrentPathPoint(7);

    LogCapture log(LogLevel::Error);
    stage.Destroy({-3, 0});
    stage.host.StepFrames(4);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << (log.Lines().empty() ? "" : log.Lines().front().message);
    EXPECT_TRUE(stage.IsClosedLoop());
}

} // namespace
} // namespace game
