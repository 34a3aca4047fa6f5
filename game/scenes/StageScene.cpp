#include "game/scenes/StageScene.h"

#include "engine/core/Engine.h"
#include "engine/grid/GridLayout.h"
#include "game/car/ShakeObject.h"
#include "game/demolition/BreakableFactory.h"
#include "game/demolition/BreakableObject.h"
#include "game/grid/GridCell.h"
#include "game/grid/LevelGridData.h"
#include "game/scenes/StageLoader.h"
#include "game/services/Logger.h"

#include <fmt/format.h>

namespace game {

using engine::Vector2Int;

namespace {

const NamedLogger LOG("StageScene");

/// The cells of one layer in a fixed order: row by row from the top, left to right.
std::vector<Vector2Int> CellsOfLayer(const StageDef& stage, int32_t layer) {
    const CellBounds centre = CenterSquareBounds(stage.centreSide);
    const CellBounds square{centre.xMin - layer, centre.xMax + layer, centre.yMin - layer,
                            centre.yMax + layer};
    std::vector<Vector2Int> cells;
    for (int32_t y = square.yMax; y >= square.yMin; --y) {
        for (int32_t x = square.xMin; x <= square.xMax; ++x) {
            if (GridLayerOf({x, y}, stage.centreSide) == layer) {
                cells.push_back({x, y});
            }
        }
    }
    return cells;
}

} // namespace

GridCell* StageSceneObjects::CellAt(Vector2Int position) const {
    const auto found = cellsByPosition.find(position);
    return found != cellsByPosition.end() ? found->second.Get() : nullptr;
}

StageSceneObjects BuildStageGrid(engine::Scene& scene, const StageDef& stage,
                                 const BreakableCatalog& breakables) {
    StageSceneObjects built;
    const std::string label = stage.name.empty() ? std::string("unnamed stage") : stage.name;
    built.faults = ValidateStage(stage, &breakables, label);
    if (!built.ok()) {
        for (const ContentFault& fault : built.faults) {
            LOG.LogError(fmt::format("stage refused: {}", fault.ToString()));
        }
        return built;
    }

    // Every Awake waits until the whole grid (and, in a stage build, the managers) exists, as when a scene
    // file loads.
    engine::Engine::AwakeBatch batch(scene.engine());

    engine::SceneObject* grid = scene.Create("Grid");
    built.grid = grid;
    engine::SceneObject* layoutObject = scene.Create("GridLayout", &grid->transform());
    // No height to the cells: every point above a cell maps to it. Shifting the layout by half a cell puts
    // cell centres, where the cells' objects stand, on whole world coordinates.
    auto* layout =
        layoutObject->AddComponent<engine::GridLayout>(engine::Vector3{STAGE_CELL_SIZE, 0, STAGE_CELL_SIZE});
    layoutObject->transform().SetLocalPosition({-STAGE_CELL_SIZE / 2, 0, -STAGE_CELL_SIZE / 2});
    built.layout = layout;

    engine::SceneObject* centre = scene.Create("CenterCells", &grid->transform());
    built.centerGridCellParent = &centre->transform();

    const auto createCell = [&](Vector2Int position, engine::Transform& parent) {
        engine::SceneObject* object = scene.Create(fmt::format("Cell {}", position.ToString()), &parent);
        object->transform().SetPosition(layout->GetCellCenterWorld({position.x, 0, position.y}));
        auto* cell = object->AddComponent<GridCell>();
        built.cells.emplace_back(cell);
        built.cellsByPosition.emplace(position, cell);
    };
    for (const Vector2Int position : CellsOfLayer(stage, 0)) {
        createCell(position, centre->transform());
    }
    // Ring by ring, so that the outer ring's cells come last in scene order, where the ending check looks.
    for (int32_t ring = 1; ring <= stage.RingCount(); ++ring) {
        engine::SceneObject* ringObject = scene.Create(fmt::format("Ring {}", ring), &grid->transform());
        for (const Vector2Int position : CellsOfLayer(stage, ring)) {
            createCell(position, ringObject->transform());
        }
    }

    const auto findCell = [&built](Vector2Int position) { return built.CellAt(position); };
    for (const auto& [position, cell] : built.cellsByPosition) {
        cell->LinkNeighbours(position, findCell);
    }

    for (const engine::Ref<GridCell>& cellRef : built.cells) {
        GridCell& cell = *cellRef;
        const char c = stage.CharAt(cell.gridPosition());
        if (c == EMPTY_CELL) {
            continue;
        }
        // ValidateStage vouched for the legend and the kinds.
        const BreakableKindDef& kind = *breakables.Find(stage.legend.at(std::string(1, c)));
        engine::SceneObject* object = scene.Create(kind.id, &cell.transform());
        object->transform().SetPosition(cell.transform().position());
        BreakableObject* breakable = AddBreakableObject(*object, kind);
        // Hits shake the building's look, never the breakable itself, whose place the hammers probe.
        breakable->model->sceneObject().AddComponent<ShakeObject>();
        cell.LinkSceneElement(*breakable);
        built.breakables.emplace_back(breakable);
    }
    return built;
}

} // namespace game
