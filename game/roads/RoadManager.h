#pragma once

#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "engine/math/VectorInt.h"
#include "engine/routines/Routine.h"
#include "game/roads/RoadGenerationInfo.h"
#include "game/toolkit/SingletonComponent.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {
class Transform;
}

namespace game {

class GridCell;
class GridElement;
class RoadElement;
struct PoolRecipe;

/// The closed road loop the car drives: an ordered list of cells, each holding a road tile, that runs
/// through free cells touching breakables. When a breakable next to the road is destroyed, the stretch
/// around its cell is searched anew (depth first, left turn first) so that the loop runs through the
/// freed cell; the road thus works its way outwards ring by ring.
///
/// A freed cell that the road cannot take at once (it would be a dead end, or the new stretch passes it
/// by) is offered to the road again, with its empty neighbours, whenever a breakable's cell next to it
/// is emptied, so the loop never stops short of a freed cell outside it.
///
/// Holes of the map itself count as breakables until the road comes up to one; from then on it is free
/// ground the road is offered, so fields of holes round the centre or along the border are crossed.
///
/// Failures never leave a broken loop: a search that cannot close (no way round, or out of iterations)
/// takes the shortest way over the free ground outside the loop instead, through the freed cell when it
/// can; only when there is none does it log its error and put the old stretch back. A stage with no start
/// cell below the centre starts its loop from the nearest cell that can hold one.
class RoadManager : public SingletonComponent<RoadManager> {
public:
    /// Raised after each tile is placed.
    engine::Event<RoadElement*> NewRoadSpawnedEvent;
    /// Raised once, when the stage has started (see IsStageReady).
    engine::Event<> StageReadyEvent;

    /// A search may close the loop only when the list holds more than this many cells.
    static constexpr int32_t MIN_ROAD_LENGTH = 10;
    /// Iterations of one search before it gives up.
    static constexpr int32_t MAX_GENERATION_ITERATIONS = 1000;
    /// Room made once for the search stack and the reservation table.
    static constexpr size_t GENERATION_CAPACITY = 1000;

    // --- Designer values ---

    /// Parent of all road tiles.
    engine::Ref<engine::Transform> roadParent;
    /// The road tile's recipe; it must be among the scene's PoolingManager recipes.
    std::shared_ptr<PoolRecipe> roadRecipe;

    // --- The loop ---

    /// The loop in driving order: entry i + 1 follows entry i, entry 0 follows the last.
    const std::vector<engine::Ref<GridCell>>& roads() const { return roads_; }
    /// The index of `cell` in the loop, -1 when it is not on it.
    int32_t IndexOfRoad(const GridCell* cell) const;
    /// Puts a new tile into the cell (under roadParent) and raises NewRoadSpawnedEvent.
    void SpawnRoad(GridCell& roadCell);
    /// SpawnRoad, then inserts the cell into the loop at `roadIndex`.
    void AddRoad(GridCell& roadCell, int32_t roadIndex);
    /// Empties the entry's cell if it holds an element (its tile goes back to the pool) and removes the
    /// entry from the loop.
    void RemoveRoad(int32_t roadIndex);
    /// Rebuilds the loop between two entries: the cells between them are removed and a search from the
    /// first finds a new way to the last; then tiles are placed and turned, the path is rebuilt and the
    /// road sound plays. A gap over half the loop is an error; the shorter side is rebuilt instead.
    void GenerateRoad(int32_t firstRoadIndex, int32_t lastRoadIndex);

    // --- Reacting to the grid ---

    /// Handler of the grid's destroyed-breakable event: reroutes the loop through the cell once the car
    /// has passed, or empties the cell when the road cannot take it.
    void CheckGridCellUpdate(GridCell* cell);
    /// Routine: each frame, finds where the loop enters and leaves the cell's surroundings and, once the
    /// whole car is past the exit, empties the cell and rebuilds that stretch through it.
    engine::Routine WaitForNewRoadGeneration(engine::Ref<GridCell> lastUpdatedCell);
    /// After a breakable's cell was emptied without the road taking it: the cell and its neighbours that
    /// are empty, outside the loop, beside the road and able to hold one are rerouted through, so that no
    /// freed cell outside the loop is left behind for want of another breakable to fall.
    void OfferEmptyCellsToRoad(GridCell& emptied);
    /// True when the cell lies inside the loop (not on it).
    bool IsInsideLoop(engine::Vector2Int position) const;

    // --- Cell checks ---

    /// True when the running search has reserved the cell.
    bool CellHasFutureRoad(const GridCell* cell) const;
    /// True when the cell is empty, not reserved, and its neighbours let a road through
    /// (IsCellNeighborsAvailableForRoad).
    bool IsCellAvailableForRoad(const GridCell& cell, const GridCell* targetLastCell) const;
    /// True when a road here would touch a breakable: one or two orthogonal neighbours hold a breakable
    /// or lie outside the grid, or only a corner does and a neighbour leads on along the breakables.
    bool IsCellNeighborsAvailableForRoad(const GridCell& cell, const GridCell* targetLastCell) const;

    // --- State ---

    /// The stage's start-up is over: the saved grid is restored, the first loop laid, its path built and
    /// the saved destroyed breakables replayed. Everything that restores its own state onto the road (the
    /// car, the pieces, the pile, the camera, the ending check, the buttons' first state) and whoever
    /// plays the stage from outside waits for this. A scene with a path but no road manager (a path laid
    /// by hand, as component tests do) is ready once the path exists; a scene with neither never is.
    static bool IsStageReady();
    /// How many times the loop has been searched (the first loop included).
    int32_t generationCount() const { return generationCount_; }
    /// How many rebuilds wait for the car to pass.
    int32_t waitingGenerationCount() const { return waitingGenerationCount_; }
    /// Empty cells of the map that the road has not reached yet (neither laid on nor enclosed).
    size_t pocketCount() const { return pockets_.size(); }

protected:
    void Awake() override;
    void Start() override;

private:
    enum class SearchOutcome { Closed, Reverted };

    /// Handler of the grid's cell-updated event: notes the cell for FinishGeneration.
    void OnGridCellUpdated(GridCell* cell, GridElement* oldElement);
    /// The stage's start sequence from the road's side: waits for the grid's restore, lays the first loop
    /// (which builds the path), lets the grid replay its destroyed breakables, then the stage is ready.
    engine::Routine StartRoadGeneration();
    /// Lays the first loop from the first cell below the centre that can hold a road, or else from the
    /// nearest other one; true when a loop was closed.
    bool LayFirstLoop();
    /// The search of GenerateRoad, without the finishing steps.
    SearchOutcome SearchRoad(int32_t firstRoadIndex, int32_t lastRoadIndex);
    /// When the left-first search finds no way: the shortest way over the free ground outside the loop
    /// from the start (at `startIndex`) through the rerouted cell, when there is one, to the target,
    /// listed after the start; false when there is none.
    bool LayDetour(int32_t startIndex, GridCell* target);
    /// IsInsideLoop for the loop given.
    static bool IsInsideLoop(const std::vector<engine::Ref<GridCell>>& loop, engine::Vector2Int position);
    /// HasBreakableObjectAsNeighbor, a pocket counting as a breakable.
    bool HasBreakableNeighbour(const GridCell& cell) const;
    /// Puts the cells removed for a search back after the start cell, in their old order.
    void RestoreRemovedSection(int32_t startIndex);
    /// Tiles on every listed cell, each turned to its neighbours, the path rebuilt, the sound played.
    void FinishGeneration();
    /// The cell one step from `cell` in `direction`, or null.
    GridCell* StepFrom(const GridCell& cell, engine::Vector2Int direction) const;

    // --- Pockets: the map's own empty cells outside the loop ---

    /// Notes the map's empty cells outside the centre square, before the saved grid empties any more.
    void CollectPockets();
    /// Drops the pockets the loop now runs on or encloses, then offers those beside it to the road.
    void UpdatePockets();
    /// True for a pocket that no running search has reserved.
    bool IsPocket(const GridCell* cell) const;
    /// GetNeighboursWithoutBreakablesCount without corners, a pocket counting as a breakable.
    int32_t FreeNeighbours(const GridCell& cell) const;

    std::vector<engine::Ref<GridCell>> roads_;
    std::vector<RoadGenerationInfo> roadStack_;
    std::unordered_map<const GridCell*, bool> futureRoadDict_;
    /// The cells a search took out of the loop, to put back when it fails.
    std::vector<engine::Ref<GridCell>> removedSection_;
    /// Cells with a rebuild waiting for the car; keys only, never dereferenced.
    std::unordered_set<const GridCell*> waitingCells_;
    /// Cells whose occupant changed since the tiles were last turned; keys only, never dereferenced
    /// after their scene.
    std::vector<const GridCell*> changedCells_;
    /// The tiles the next FinishGeneration turns (scratch).
    std::unordered_set<const GridCell*> tilesToTurn_;
    /// Every tile is turned while the grid's changes are not heard (a loop laid before the stage started).
    bool turnEveryTile_ = true;
    bool roadsChangesHeard_ = false;
    /// The freed cell the running rebuild is for, if any.
    engine::Ref<GridCell> reroutedCell_;
    struct Pocket {
        engine::Ref<GridCell> cell;
        /// A hole of the map counts as a breakable until the road reaches it; a cell freed by the
        /// demolition counts as the free ground it is, and is only offered to the road again.
        bool countsAsBreakable = true;
    };
    /// A pocket leaves once the road reaches it.
    std::unordered_map<const GridCell*, Pocket> pockets_;
    /// Pockets offered to the road by UpdatePockets, with which of their eight neighbours held road
    /// then: one is offered again only once the road beside it has changed.
    std::unordered_map<const GridCell*, uint32_t> offeredPockets_;
    bool stageReady_ = false;
    int32_t generationCount_ = 0;
    int32_t waitingGenerationCount_ = 0;
};

} // namespace game
