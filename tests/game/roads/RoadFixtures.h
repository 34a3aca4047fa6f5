#pragma once

#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "game/flow/GameManager.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridManager.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/roads/EndingManager.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadElement.h"
#include "game/roads/RoadLoopBuilder.h"
#include "game/roads/RoadManager.h"
#include "game/scenes/StageBuild.h"
#include "game/scenes/StageScene.h"
#include "tests/game/scenes/StageFixtures.h"
#include "tests/support/PlaceholderBreakable.h"
#include "tests/support/StageHarness.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace game::test {

/// A stage whose rings are all breakables (house_blue) round an empty centre, but for the `open` cells.
inline StageDef FilledStage(int32_t gridSide, int32_t centreSide,
                            const std::vector<engine::Vector2Int>& open = {}) {
    StageDef stage{.name = "Filled",
                   .theme = DebrisSet::Plain,
                   .gridSide = gridSide,
                   .centreSide = centreSide,
                   .legend = {{"A", "house_blue"}},
                   .map = {},
                   .levelGridData = {.name = "Filled_LayerData", .gridLayerData = {{1, 1.0f, 1.0f}}}};
    const CellBounds centre = CenterSquareBounds(centreSide);
    const std::set<engine::Vector2Int> openCells(open.begin(), open.end());
    for (int32_t row = 0; row < gridSide; ++row) {
        std::string line;
        for (int32_t column = 0; column < gridSide; ++column) {
            const engine::Vector2Int cell = stage.CellAt(row, column);
            line += centre.Contains(cell) || openCells.count(cell) != 0 ? '.' : 'A';
        }
        stage.map.push_back(line);
    }
    return stage;
}

/// A built stage with its grid manager, road loop and ending check, in its own headless context (no data
/// folder: nothing is saved). Its breakables are placeholders, which this reports to the grid manager
/// when destroyed, as the real ones do themselves.
class RoadStage {
public:
    explicit RoadStage(const StageDef& stage) {
        objects = BuildStageScene(host.engine().activeScene(), stage, SmallCatalog(),
                                  {&InstallCore, &InstallGrid, &InstallRoadLoop});
        grid = GridManager::instance.Get();
        roads = RoadManager::instance.Get();
        path = PathManager::instance.Get();
        game = GameManager::instance.Get();
        ending = EndingManager::instance.Get();
        if (grid != nullptr) {
            grid->BreakableObjectDestroyedEvent.Subscribe([this](GridCell*) { ++destroyedEvents; });
        }
    }

    engine::HeadlessHost host;
    StageSceneObjects objects;
    GridManager* grid = nullptr;
    RoadManager* roads = nullptr;
    PathManager* path = nullptr;
    GameManager* game = nullptr;
    EndingManager* ending = nullptr;
    int destroyedEvents = 0;

    GridCell& Cell(engine::Vector2Int position) const {
        GridCell* cell = objects.CellAt(position);
        EXPECT_NE(cell, nullptr) << position.ToString();
        return *cell;
    }
    /// Puts a standing breakable into an empty cell (before the road starts, to shape the map).
    void Place(engine::Vector2Int position) const {
        GridCell& cell = Cell(position);
        engine::SceneObject* object = engine::SceneObject::Create("house_blue", &cell.transform());
        object->transform().SetPosition(cell.transform().position());
        cell.LinkSceneElement(
            *object->AddComponent<PlaceholderBreakable>(*SmallCatalog().Find("house_blue")));
    }
    /// Swaps the cell's breakable for one that does not report its own end, so that a test can see the
    /// road's view of a destroyed breakable still standing in its cell.
    void PlaceSilent(engine::Vector2Int position) const {
        GridCell& cell = Cell(position);
        cell.RemoveCellElementOnLevelLoad(); // quietly, as a restore empties a cell
        engine::SceneObject* object = engine::SceneObject::Create("house_blue", &cell.transform());
        object->transform().SetPosition(cell.transform().position());
        cell.LinkSceneElement(
            *object->AddComponent<PlaceholderBreakable>(*SmallCatalog().Find("house_blue")));
    }
    /// Destroys the cell's breakable the way a hammer does, and reports it when it does not itself.
    void Destroy(engine::Vector2Int position) {
        GridCell& cell = Cell(position);
        auto* breakable = dynamic_cast<BreakableElement*>(cell.GetCellElement());
        ASSERT_NE(breakable, nullptr) << position.ToString();
        const int before = destroyedEvents;
        breakable->DestroyBreakableObject();
        if (destroyedEvents == before) {
            grid->InvokeBreakableObjectDestroyed(&cell);
        }
    }
    /// Steps until the stage has started: the first loop exists and the saved grid is back.
    void WaitForFirstLoop() { ASSERT_TRUE(host.StepUntil(&RoadManager::IsStageReady, 10)); }
    /// The loop's cells in driving order.
    std::vector<engine::Vector2Int> Loop() const {
        std::vector<engine::Vector2Int> cells;
        for (const engine::Ref<GridCell>& cell : roads->roads()) {
            cells.push_back(cell->gridPosition());
        }
        return cells;
    }
    /// The loop is closed, each cell an orthogonal neighbour of the next, each holding a road tile, with
    /// one path point per cell.
    ::testing::AssertionResult IsClosedLoop() const {
        const auto& loop = roads->roads();
        if (loop.size() <= static_cast<size_t>(RoadManager::MIN_ROAD_LENGTH)) {
            return ::testing::AssertionFailure() << "a loop of " << loop.size() << " cells";
        }
        std::set<const GridCell*> seen;
        for (size_t k = 0; k < loop.size(); ++k) {
            const GridCell& cell = *loop[k];
            const engine::Vector2Int step = loop[(k + 1) % loop.size()]->gridPosition() - cell.gridPosition();
            if (std::abs(step.x) + std::abs(step.y) != 1) {
                return ::testing::AssertionFailure()
                       << "entry " << k << " " << cell.gridPosition().ToString() << " is not beside the next";
            }
            if (!seen.insert(&cell).second) {
                return ::testing::AssertionFailure() << cell.gridPosition().ToString() << " is listed twice";
            }
            if (dynamic_cast<RoadElement*>(cell.GetCellElement()) == nullptr) {
                return ::testing::AssertionFailure()
                       << cell.gridPosition().ToString() << " holds no road tile";
            }
        }
        if (path->path().size() != loop.size()) {
            return ::testing::AssertionFailure() << "the path has " << path->path().size() << " points";
        }
        return ::testing::AssertionSuccess();
    }

private:
};

} // namespace game::test
