/*
 * Maps the stage's cells, restores the saved breakable record and keeps it current during play.
 * Awake registers and measures the cells, OnEnable starts StageStart, which ends by setting
 * savedGridRestored_, and RestoreDestroyedBreakables then finishes the restore and sets
 * dataLoaded_. From there, destroying a breakable and clearing its cell move the cell's position
 * through the lists of gridData_. While dataLoaded_ is false those two notifications still raise
 * their events but leave the record alone, so a replay does not record anything twice.
 */
#include "game/grid/GridManager.h"

#include "engine/core/Engine.h"
#include "engine/grid/GridLayout.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "game/demolition/BreakableObject.h"
#include "game/flow/GameManager.h"
#include "game/grid/BreakableElement.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridElement.h"
#include "game/grid/RemoteLevelGridDataFetcher.h"
#include "game/services/Analytics.h"
#include "game/services/Logger.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace game {

using engine::Ref;
using engine::Vector2Int;
using engine::Vector3;

namespace {

const NamedLogger LOG("GridManager");

/// The cell's breakable, standing or destroyed; null when it holds none.
BreakableElement* BreakableIn(const GridCell* cell) {
    return cell != nullptr ? dynamic_cast<BreakableElement*>(cell->GetCellElement()) : nullptr;
}

/// Removes the first occurrence of position from list; true when there was one.
bool RemoveFirst(std::vector<Vector2Int>& list, Vector2Int position) {
    const auto found = std::find(list.begin(), list.end(), position);
    if (found == list.end()) {
        return false;
    }
    list.erase(found);
    return true;
}

bool Contains(const std::vector<Vector2Int>& list, Vector2Int position) {
    return std::find(list.begin(), list.end(), position) != list.end();
}

} // namespace

// --- Lifecycle ---

void GridManager::Awake() {
    SingletonComponent::Awake();
    if (IsStray()) {
        return;
    }
    // GetCellPos reads grid_, so the layout has to be found before the cells are registered below.
    grid_ = sceneObject().GetComponentInChildren<engine::GridLayout>(true);
    if (!grid_) {
        LOG.LogError(fmt::format("'{}' has no grid layout among its children; cells map on a unit grid",
                                 sceneObject().name()));
    }

    gridCells_.clear();
    cellsDict_.clear();
    for (GridCell* cell : sceneObject().GetComponentsInChildren<GridCell>(true)) {
        gridCells_.emplace_back(cell);
        const Vector2Int position = GetCellPos(cell->transform().position());
        // Two cells at one place is a broken scene; the first keeps the place and play goes on.
        if (!cellsDict_.emplace(position, cell).second) {
            LOG.LogError(fmt::format("two cells at {}: '{}' is not registered, '{}' keeps the place",
                                     position.ToString(), cell->sceneObject().name(),
                                     cellsDict_.at(position)->sceneObject().name()));
        }
    }

    // The side is the square root cut to a whole number: 36 cells give 6, and so do 40.
    const auto sideOf = [](size_t cellCount) {
        return static_cast<int32_t>(std::sqrt(static_cast<double>(cellCount)));
    };
    if (engine::Transform* centre = centerGridCellParent.Get()) {
        centerGridSize_ = sideOf(centre->sceneObject().GetComponentsInChildren<GridCell>(true).size());
    } else {
        LOG.LogError("no centerGridCellParent: the centre square counts as empty");
        centerGridSize_ = 0;
    }
    totalGridSize_ = sideOf(gridCells_.size());

    UpdateLevelGridCellData();
}

void GridManager::OnEnable() {
    // The flag outlasts disabling, so enabling the object again does not run the restore a second
    // time over a record already in play.
    if (IsStray() || stageStartBegun_) {
        return;
    }
    stageStartBegun_ = true;
    StartRoutine(StageStart());
}

// --- Cells and the world ---

Vector2Int GridManager::GetCellPos(const Vector3& worldPos) const {
    if (const engine::GridLayout* layout = grid_.Get()) {
        const engine::Vector3Int cell = layout->WorldToCell(worldPos);
        // The second coordinate of a cell is the layout's z, so y in a Vector2Int means depth
        // here, not height.
        return {cell.x, cell.z};
    }
    // Adding half before the floor centres each unit cell on its whole number, matching the
    // fallback in GetWorldPos: x from 1.5 up to just under 2.5 gives 2, and -0.6 gives -1.
    return {static_cast<int>(std::floor(worldPos.x + 0.5f)), static_cast<int>(std::floor(worldPos.z + 0.5f))};
}

Vector3 GridManager::GetWorldPos(Vector2Int cellPos) const {
    // The cell's centre rather than its corner: cells, road tiles and breakables all stand there.
    if (const engine::GridLayout* layout = grid_.Get()) {
        return layout->GetCellCenterWorld({cellPos.x, 0, cellPos.y});
    }
    return {static_cast<float>(cellPos.x), 0, static_cast<float>(cellPos.y)};
}

GridCell* GridManager::GetCell(Vector2Int cellPos) const {
    const auto found = cellsDict_.find(cellPos);
    return found != cellsDict_.end() ? found->second.Get() : nullptr;
}

// --- Layers ---

void GridManager::UpdateLevelGridCellData() {
    // The centre square has the bounds of CenterSquareBounds. A side of 4 gives h = 2, o = 0 and
    // -2 to 1 on both axes; a side of 5 gives h = 2, o = 1, x from -2 to 2 and y from -3 to 1.
    const int32_t n = centerGridSize_;
    const int32_t h = n / 2;
    const int32_t o = n % 2;
    const engine::Transform* centre = centerGridCellParent.Get();
    for (const Ref<GridCell>& cellRef : gridCells_) {
        GridCell* cell = cellRef.Get();
        if (cell == nullptr || (centre != nullptr && cell->transform().parent() == centre)) {
            continue;
        }
        const Vector2Int position = GetCellPos(cell->transform().position());
        const int32_t dx = position.x < -h ? -h - position.x : position.x - (h - 1 + o);
        const int32_t dy = position.y < -h - o ? -h - o - position.y : position.y - (h - 1);
        // The larger distance decides, which makes the layers square rings. With a centre side of
        // 4, cell (3, -3) has dx = 3 - 1 = 2 and dy = -2 + 3 = 1, so it lies in layer 2.
        const int32_t layer = std::max(dx, dy);
        const GridLayerData* entry = levelGridDataSO.GetLayerData(layer);
        if (entry == nullptr) {
            LOG.LogError(fmt::format("layer table '{}' has no entry at or below layer {} (cell {}); the "
                                     "remaining cells keep their multipliers",
                                     levelGridDataSO.name, layer, position.ToString()));
            return;
        }
        cell->maxHealthMultiplier = entry->maxHealthMultiplier;
        cell->collectableAmountMultiplier = entry->collectableAmountMultiplier;
    }
}

void GridManager::UpdateLastFinishedLayerNo() {
    auto remaining = static_cast<int32_t>(gridData_->removedBreakablePoses.size());
    int32_t layers = 0;
    // Each ring holds 8 cells more than the one inside it. With a centre side of 4 the rings hold
    // 20, 28 and 36, so 50 removed cells finish two layers: 50 - 20 = 30, then 30 - 28 = 2, and
    // the last 2 take remaining below zero and end the loop.
    while (remaining > 0) {
        const int32_t ringCells = 4 * centerGridSize_ + 8 * layers + 4;
        if (remaining >= ringCells) {
            ++layers;
        }
        remaining -= ringCells;
    }
    if (layers > lastFinishedLayerNo_) {
        lastFinishedLayerNo_ = layers;
        // A restore recounts layers that were reported when they were finished.
        if (dataLoaded_) {
            ReportLayerCompleted(layers);
        }
    }
}

void GridManager::CheckEndGameLayerNo() {
    // Each ring adds two cells to the side, so a grid of 10 around a centre of 4 has (10 - 4) / 2
    // = 3 rings.
    const int32_t rings = (totalGridSize_ - centerGridSize_) / 2;
    if (lastFinishedLayerNo_ != rings) {
        ReportLayerCompleted(rings);
    }
}

void GridManager::OnLevelDataFetched(RemoteLevelGridDataFetcher& /*fetcher*/) {
    LevelGridDataSO remote;
    if (!RemoteLevelGridDataFetcher::TryGetRemoteValue(levelGridDataSO.name, remote)) {
        return;
    }
    // The whole table is replaced, including its remembered last lookup, whose index belongs to
    // the old entries. Awake has already applied the old table, so the cells need a new pass.
    levelGridDataSO = std::move(remote);
    UpdateLevelGridCellData();
}

void GridManager::ReportLayerCompleted(int32_t layerIndex) const {
    Analytics::LogLayerCompleted(GameManager::GetTotalStagePlayed(), layerIndex);
}

// --- Breakables ---

void GridManager::InvokeGridCellUpdatedEvent(GridCell& cell, GridElement* oldElement) {
    GridCellUpdatedEvent.Invoke(&cell, oldElement);
    // A null old element fails the cast too, so filling an empty cell stops here. The cast follows
    // the handlers, so oldElement must still be alive when they return.
    if (dynamic_cast<BreakableElement*>(oldElement) == nullptr || !dataLoaded_) {
        return;
    }
    const Vector2Int position = cell.gridPosition();
    // The position leaves one list as it joins the other, because GetDestroyedBreakablesCount adds
    // both sizes and would count the cell twice. A breakable removed without being destroyed is
    // simply not found here.
    RemoveFirst(gridData_->destroyedBreakablePoses, position);
    gridData_->removedBreakablePoses.push_back(position);
    SaveBreakableObjects();
    UpdateLastFinishedLayerNo();
}

void GridManager::InvokeBreakableObjectDestroyed(GridCell* cell) {
    if (cell == nullptr) {
        LOG.LogError("a breakable without a cell was destroyed; nothing is recorded");
        return;
    }
    // Recording comes before the event, so a handler that clears the cell at once finds the
    // position among the destroyed ones and it moves on to the removed ones. During the replay of
    // a saved record the position is already listed, and adding it again would leave a duplicate.
    if (dataLoaded_) {
        const Vector2Int position = cell->gridPosition();
        gridData_->RemoveBreakableObject(position);
        gridData_->destroyedBreakablePoses.push_back(position);
        SaveBreakableObjects();
    }
    BreakableObjectDestroyedEvent.Invoke(cell);
}

void GridManager::InvokeBreakableObjectHitEvent(BreakableObject* breakable) {
    if (breakable == nullptr) {
        return;
    }
    // A destroyed breakable is recorded by its position among the destroyed ones; an entry for it as
    // well would put one cell in two states.
    if (breakable->IsValidTarget()) {
        gridData_->UpdateBreakableObjects(*breakable);
        SaveBreakableObjects();
    }
    BreakablebjectHitEvent.Invoke(breakable);
}

void GridManager::SaveBreakableObjects() {
    LevelProgressSaver* saver = LevelProgressSaver::instance.Get();
    if (saver == nullptr) {
        LOG.LogWarning("no LevelProgressSaver in the stage: the grid's progress is not saved");
        return;
    }
    saver->UpdatePendingSaveData(gridData_, BREAKABLE_OBJECTS_DATA, false);
}

int32_t GridManager::GetDestroyedBreakablesCount() const {
    // Those gone from the grid and those down but still waiting for the road to take their cell.
    return static_cast<int32_t>(gridData_->removedBreakablePoses.size() +
                                gridData_->destroyedBreakablePoses.size());
}

BreakableObject* GridManager::BreakableObjectIn(const GridCell* cell) {
    return cell != nullptr ? dynamic_cast<BreakableObject*>(cell->GetCellElement()) : nullptr;
}

// --- Restoring a saved record ---

engine::Routine GridManager::StageStart() {
    const Ref<GridManager> self(this);
    RemoteLevelGridDataFetcher::RegisterFetchCallback(
        [self](RemoteLevelGridDataFetcher& fetcher) {
            // The fetcher outlives the stage; a callback for a stage already left does nothing.
            if (GridManager* manager = self.Get()) {
                manager->OnLevelDataFetched(fetcher);
            }
        },
        this);

    std::optional<GridData> saved;
    if (const LevelProgressSaver* saver = LevelProgressSaver::instance.Get()) {
        saved = saver->LoadLevelData<GridData>(BREAKABLE_OBJECTS_DATA);
    } else {
        LOG.LogWarning("no LevelProgressSaver in the stage: the grid starts fresh and is not saved");
    }
    if (!saved) {
        dataLoaded_ = true;
        savedGridRestored_ = true;
        gridData_ = std::make_shared<GridData>();
        co_return;
    }
    gridData_ = std::make_shared<GridData>(std::move(*saved));

    for (const Vector2Int position : gridData_->removedBreakablePoses) {
        if (GridCell* cell = GetCell(position)) {
            cell->RemoveCellElementOnLevelLoad();
        } else {
            LOG.LogWarning(
                fmt::format("the saved grid names cell {}, which this stage lacks", position.ToString()));
        }
    }
    UpdateLastFinishedLayerNo();
    co_await engine::WaitFrames(1);

    // A breakable whose eight neighbours all exist and hold no breakable lies inside the road's loop.
    bool dropped = false;
    for (BreakableElement* breakable : sceneObject().GetComponentsInChildren<BreakableElement>(true)) {
        GridCell* cell = breakable->GetOwnerCell();
        // Elements that left their cell above are still here until the end of this frame.
        if (cell == nullptr || cell->GetCellElement() != breakable) {
            continue;
        }
        const Vector2Int position = cell->gridPosition();
        // Dropping one breakable can make a later one in this loop qualify, as its neighbour now
        // holds none. A destroyed one keeps its cell, since RestoreDestroyedBreakables still has
        // to replay it.
        if (cell->GetNeighboursWithoutBreakablesCount(true) == 8 &&
            !Contains(gridData_->destroyedBreakablePoses, position)) {
            cell->ChangeCellElement(nullptr);
            // The cell change above records nothing while dataLoaded_ is false, so the record is
            // updated by hand.
            gridData_->RemoveBreakableObject(position);
            gridData_->removedBreakablePoses.push_back(position);
            dropped = true;
        }
    }
    if (dropped) {
        SaveBreakableObjects();
    }

    for (const BreakableObjectData& entry : gridData_->breakableObjects) {
        if (BreakableObject* breakable = BreakableObjectIn(GetCell(entry.breakablePos))) {
            breakable->SetTakenDamage(entry.takenDamage);
        } else {
            LOG.LogWarning(fmt::format("the saved damage of cell {} finds no breakable there",
                                       entry.breakablePos.ToString()));
        }
    }
    // The rest of the restore replays the saved destroyed breakables, which the road answers as in play:
    // it waits for the road's first loop (RestoreDestroyedBreakables).
    savedGridRestored_ = true;
}

// Replays the destroyed list with dataLoaded_ still false, so the events are raised without
// listing the positions again. A position whose cell holds no breakable is passed over.
void GridManager::RestoreDestroyedBreakables() {
    if (dataLoaded_ || !savedGridRestored_) {
        return;
    }
    // Copies: the handlers of the destroyed event may change the grid, and with it the record.
    const std::vector<Vector2Int> destroyed = gridData_->destroyedBreakablePoses;
    for (const Vector2Int position : destroyed) {
        if (BreakableElement* breakable = BreakableIn(GetCell(position))) {
            breakable->DestroyBreakableObject();
        }
    }
    dataLoaded_ = true;

    // This pass has to follow the setting of dataLoaded_: a breakable with a damage entry that is
    // no longer a valid target was not replayed above, so its destruction must be recorded now.
    // Recording it erases its entry from breakableObjects, which is why the loop walks a copy.
    const std::vector<BreakableObjectData> damaged = gridData_->breakableObjects;
    for (const BreakableObjectData& entry : damaged) {
        BreakableElement* breakable = BreakableIn(GetCell(entry.breakablePos));
        if (breakable != nullptr && !breakable->IsValidTarget()) {
            breakable->DestroyBreakableObject();
        }
    }
}

} // namespace game
