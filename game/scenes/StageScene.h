#pragma once

#include "engine/core/Ref.h"
#include "engine/math/VectorInt.h"
#include "engine/scene/Scene.h"
#include "game/grid/BreakableKindDef.h"
#include "game/scenes/StageDef.h"

#include <map>
#include <vector>

namespace engine {
class GridLayout;
class SceneObject;
class Transform;
} // namespace engine

namespace game {

class GridCell;
class BreakableObject;

/// World size of one grid cell. Cell (x, y) is centred on world (x, 0, y) times this.
inline constexpr float STAGE_CELL_SIZE = 1.0f;

/// What the stage builder made: the grid's objects, for the functions that add the stage's managers, and
/// for tests. Empty, with the faults, when the stage was refused.
struct StageSceneObjects {
    /// Root of the grid; the grid manager belongs on this object (the cells are under it).
    engine::Ref<engine::SceneObject> grid;
    /// The grid layout on a child of the grid: game cell (x, y) is its cell (x, z).
    engine::Ref<engine::GridLayout> layout;
    /// Parent of the centre square's cells.
    engine::Ref<engine::Transform> centerGridCellParent;
    /// Every cell in scene order: the centre square row by row, then ring 1, ring 2... the outer ring last.
    std::vector<engine::Ref<GridCell>> cells;
    /// The cells by coordinates.
    std::map<engine::Vector2Int, engine::Ref<GridCell>> cellsByPosition;
    /// The breakables of the map, in the order of their cells.
    std::vector<engine::Ref<BreakableObject>> breakables;
    /// Why the stage was refused; empty when it was built.
    std::vector<ContentFault> faults;

    bool ok() const { return faults.empty(); }
    /// The cell at those coordinates, or null.
    GridCell* CellAt(engine::Vector2Int position) const;
};

/// Builds a stage's grid into `scene`: the cells laid out round (0, 0) (the centre square under its own
/// parent, the rings after it, the outer ring last) with their coordinates and neighbours set, and a
/// breakable of its kind in every cell the map fills (linked both ways). A stage that fails
/// ValidateStage is refused: nothing is built, its faults are logged and returned. The stage's managers
/// are added by the installers (StageBuild.h).
StageSceneObjects BuildStageGrid(engine::Scene& scene, const StageDef& stage,
                                 const BreakableCatalog& breakables);

} // namespace game
