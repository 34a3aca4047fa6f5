#pragma once

#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "engine/math/Vector3.h"
#include "engine/math/VectorInt.h"
#include "engine/routines/Routine.h"
#include "game/grid/GridCellHost.h"
#include "game/grid/GridData.h"
#include "game/grid/LevelGridData.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/toolkit/SingletonComponent.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {
class GridLayout;
class Scene;
class Transform;
} // namespace engine

namespace game {

class BreakableObject;
class GridCell;
class GridElement;
class RemoteLevelGridDataFetcher;

/// Owns a stage's grid: registers every cell under it by coordinates, maps world positions to cells and
/// back, gives each ring cell the multipliers of its layer, keeps the saved record of damaged, destroyed
/// and removed breakables (restored when the stage is reopened), and counts finished layers for analytics.
/// One per stage scene, on the object above the cells and the grid layout.
class GridManager : public SingletonComponent<GridManager>, public GridCellHost {
public:
    /// Raised whenever a cell's occupant changes through ChangeCellElement: the cell, its previous
    /// element or null.
    engine::Event<GridCell*, GridElement*> GridCellUpdatedEvent;
    /// Raised when the breakable of that cell has been destroyed (it still occupies the cell).
    engine::Event<GridCell*> BreakableObjectDestroyedEvent;
    /// Raised after a breakable took a hit and its damage was recorded.
    engine::Event<BreakableObject*> BreakablebjectHitEvent;

    /// The level-progress key of the grid record.
    static constexpr std::string_view BREAKABLE_OBJECTS_DATA = LevelProgressKeys::BREAKABLE_OBJECTS;

    GridManager() = default;
    GridManager(engine::Transform* centerCellParent, LevelGridDataSO layerTable)
        : centerGridCellParent(centerCellParent), levelGridDataSO(std::move(layerTable)) {}

    // --- Designer values ---

    /// Parent of the centre square's cells (which keep multipliers 1).
    engine::Ref<engine::Transform> centerGridCellParent;
    /// The stage's layer table; replaced by the remote table of its name when one arrives.
    LevelGridDataSO levelGridDataSO;

    // --- Cells and the world ---

    /// The cell coordinates of a world position: the grid layout's cell (x, z); height is ignored.
    engine::Vector2Int GetCellPos(const engine::Vector3& worldPos) const override;
    /// The world position of a cell's centre, where the cell and its element stand (inverse of GetCellPos).
    engine::Vector3 GetWorldPos(engine::Vector2Int cellPos) const;
    /// The cell at those coordinates, or null.
    GridCell* GetCell(engine::Vector2Int cellPos) const override;
    /// Every cell under the manager, in scene order.
    const std::vector<engine::Ref<GridCell>>& gridCells() const { return gridCells_; }

    // --- Layers ---

    /// Gives every ring cell the multipliers of its layer from levelGridDataSO (centre cells keep theirs).
    /// A layer the table has no entry for logs an error and ends the pass; cells not reached keep theirs.
    void UpdateLevelGridCellData();
    /// Counts the layers finished by the removed breakables (as if every ring cell held one); a new
    /// highest count is kept and, once the saved record is loaded, reported to analytics.
    void UpdateLastFinishedLayerNo();
    /// Called just before the level ends: reports the last layer to analytics unless the count reached it.
    void CheckEndGameLayerNo();
    /// The remote fetcher's callback: takes the remote table stored under the name of levelGridDataSO, if
    /// any, and gives the cells its multipliers.
    void OnLevelDataFetched(RemoteLevelGridDataFetcher& fetcher);

    // --- Breakables ---

    /// Called by GridCell::ChangeCellElement: raises GridCellUpdatedEvent; a breakable that left its cell
    /// is recorded as removed (once the saved record is loaded).
    void InvokeGridCellUpdatedEvent(GridCell& cell, GridElement* oldElement) override;
    /// Called by a breakable when it is destroyed: records the cell as destroyed (once the saved record is
    /// loaded), then raises BreakableObjectDestroyedEvent.
    void InvokeBreakableObjectDestroyed(GridCell* cell);
    /// Called by a hammer after it damaged a breakable that still stands: records its damage, then raises
    /// BreakablebjectHitEvent.
    void InvokeBreakableObjectHitEvent(BreakableObject* breakable);
    /// Queues the grid record with the level-progress saver (written within a second).
    void SaveBreakableObjects();
    /// The number of breakables destroyed: removed from the grid, or down and waiting for the road (shown
    /// on the end panel).
    int32_t GetDestroyedBreakablesCount() const;

    // --- State ---

    /// False while a saved record is being restored: the record changes only while this is true.
    bool dataLoaded() const { return dataLoaded_; }
    /// True once the saved cells are back as they were left (removed breakables gone, damage set), the
    /// first step of a stage's start; the road lays its first loop then. True at once without a record.
    bool savedGridRestored() const { return savedGridRestored_; }

    // --- Start-up ---

    /// The last step of the restore, once the road answers destroyed events (its first loop exists):
    /// destroys the saved destroyed breakables again, so the road reroutes through them as in play, then
    /// counts the record as loaded. Does nothing before savedGridRestored() or once loaded.
    void RestoreDestroyedBreakables();
    /// Cells per side of the centre square, and of the whole grid.
    int32_t centerGridSize() const { return centerGridSize_; }
    int32_t totalGridSize() const { return totalGridSize_; }
    /// The number of layers counted as finished.
    int32_t lastFinishedLayerNo() const { return lastFinishedLayerNo_; }
    /// The grid record (shared with the level-progress saver until its next flush).
    const std::shared_ptr<GridData>& gridData() const { return gridData_; }
    /// The grid layout among the manager's children; null when it has none.
    engine::GridLayout* grid() const { return grid_.Get(); }

protected:
    void Awake() override;
    void OnEnable() override;

private:
    /// The restore of a saved record over the first frames of the stage, up to savedGridRestored().
    engine::Routine StageStart();
    void ReportLayerCompleted(int32_t layerIndex) const;
    /// The cell's breakable, or null when it holds none.
    static BreakableObject* BreakableObjectIn(const GridCell* cell);

    engine::Ref<engine::GridLayout> grid_;
    std::shared_ptr<GridData> gridData_ = std::make_shared<GridData>();
    std::vector<engine::Ref<GridCell>> gridCells_;
    std::map<engine::Vector2Int, engine::Ref<GridCell>> cellsDict_;
    bool dataLoaded_ = false;
    bool savedGridRestored_ = false;
    int32_t centerGridSize_ = 0;
    int32_t totalGridSize_ = 0;
    int32_t lastFinishedLayerNo_ = 0;
    bool stageStartBegun_ = false;
};

} // namespace game
