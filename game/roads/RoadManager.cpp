#include "game/roads/RoadManager.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "game/grid/BreakableElement.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridManager.h"
#include "game/presentation/AudioManager.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadElement.h"
#include "game/services/Logger.h"
#include "game/toolkit/Pooling.h"

#include <algorithm>
#include <fmt/format.h>
#include <typeinfo>
#include <unordered_set>

namespace game {

using engine::Ref;
using engine::Vector2Int;

namespace {

const NamedLogger LOG("RoadManager");

bool HoldsRoad(const GridCell& cell) {
    // RoadElement is final, so its exact type answers what a cast would, without the walk of a
    // dynamic_cast (asked for every neighbour of every cell waiting for the road).
    const GridElement* element = cell.GetCellElement();
    return element != nullptr && typeid(*element) == typeid(RoadElement);
}

int32_t WrapIndex(int32_t index, int32_t count) {
    return ((index % count) + count) % count;
}

} // namespace

// --- Lifecycle ---

void RoadManager::Awake() {
    SingletonComponent::Awake();
    if (IsStray()) {
        return;
    }
    roadStack_.reserve(GENERATION_CAPACITY);
    futureRoadDict_.reserve(GENERATION_CAPACITY);
}

void RoadManager::Start() {
    StartRoutine(StartRoadGeneration());
}

bool RoadManager::IsStageReady() {
    if (const RoadManager* roads = instance.Get()) {
        return roads->stageReady_;
    }
    const PathManager* path = PathManager::instance.Get();
    return path != nullptr && path->PathIsValid();
}

engine::Routine RoadManager::StartRoadGeneration() {
    if (GridManager::instance.Get() == nullptr) {
        LOG.LogError("no GridManager in the stage: no road is laid");
        co_return;
    }
    // The first loop must see the cells as the saved grid left them.
    co_await engine::WaitUntil([] {
        const GridManager* grid = GridManager::instance.Get();
        return grid == nullptr || grid->savedGridRestored();
    });
    GridManager* grid = GridManager::instance.Get();
    if (grid == nullptr) {
        co_return;
    }
    grid->GridCellUpdatedEvent.Subscribe(this, &RoadManager::OnGridCellUpdated);
    roadsChangesHeard_ = true;
    CollectPockets();
    const bool laid = LayFirstLoop();
    grid->BreakableObjectDestroyedEvent.Subscribe(this, &RoadManager::CheckGridCellUpdate);
    if (!laid) {
        // No road, no stage: everything that waits for the stage goes on waiting.
        co_return;
    }
    // The saved destroyed breakables fall again now that the road answers them as in play.
    grid->RestoreDestroyedBreakables();
    stageReady_ = true;
    StageReadyEvent.Invoke();
}

bool RoadManager::LayFirstLoop() {
    GridManager* grid = GridManager::instance.Get();
    if (grid == nullptr) {
        return false;
    }
    // Straight down from the centre: the first cell that can hold a road starts the loop.
    std::vector<GridCell*> candidates;
    for (int32_t y = -1;; --y) {
        GridCell* cell = grid->GetCell({0, y});
        if (cell == nullptr) {
            break;
        }
        if (IsCellAvailableForRoad(*cell, nullptr)) {
            candidates.push_back(cell);
            break;
        }
    }
    // When that finds nothing, or no loop closes from it, every other cell that can hold a road is tried,
    // nearest to the centre first, so a stage with an odd centre still gets a loop.
    std::vector<GridCell*> others;
    for (const Ref<GridCell>& cell : grid->gridCells()) {
        if (cell && (candidates.empty() || cell.Get() != candidates.front()) &&
            IsCellAvailableForRoad(*cell, nullptr)) {
            others.push_back(cell.Get());
        }
    }
    std::sort(others.begin(), others.end(), [](const GridCell* a, const GridCell* b) {
        const Vector2Int pa = a->gridPosition();
        const Vector2Int pb = b->gridPosition();
        const int32_t da = pa.SqrMagnitude();
        const int32_t db = pb.SqrMagnitude();
        if (da != db) {
            return da < db;
        }
        return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
    });
    const bool belowCentre = !candidates.empty();
    candidates.insert(candidates.end(), others.begin(), others.end());

    for (GridCell* start : candidates) {
        if (start != candidates.front() || !belowCentre) {
            LOG.LogWarning(fmt::format("no loop from below the centre; trying to start the road at {}",
                                       start->gridPosition().ToString()));
        }
        AddRoad(*start, 0);
        if (SearchRoad(0, 0) == SearchOutcome::Closed) {
            FinishGeneration();
            return true;
        }
        // No loop closes from this cell: its lone tile goes and the next cell is tried.
        futureRoadDict_.clear();
        while (!roads_.empty()) {
            RemoveRoad(static_cast<int32_t>(roads_.size()) - 1);
        }
    }
    LOG.LogError("no cell of the grid can start a road loop; the road waits for the grid to change");
    return false;
}

// --- The loop ---

int32_t RoadManager::IndexOfRoad(const GridCell* cell) const {
    for (size_t i = 0; i < roads_.size(); ++i) {
        if (roads_[i].Get() == cell) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void RoadManager::SpawnRoad(GridCell& roadCell) {
    if (roadRecipe == nullptr) {
        LOG.LogError(fmt::format("no road recipe: cell {} gets no tile", roadCell.gridPosition().ToString()));
        return;
    }
    auto* tile = dynamic_cast<RoadElement*>(roadCell.ChangeCellElement(roadRecipe.get()));
    if (tile == nullptr) {
        LOG.LogError(fmt::format("the road recipe gave no RoadElement for cell {}",
                                 roadCell.gridPosition().ToString()));
        return;
    }
    if (engine::Transform* parent = roadParent.Get()) {
        tile->transform().SetParent(parent, true);
    }
    NewRoadSpawnedEvent.Invoke(tile);
}

void RoadManager::AddRoad(GridCell& roadCell, int32_t roadIndex) {
    SpawnRoad(roadCell);
    const auto at = std::clamp<int32_t>(roadIndex, 0, static_cast<int32_t>(roads_.size()));
    roads_.insert(roads_.begin() + at, Ref<GridCell>(&roadCell));
}

void RoadManager::RemoveRoad(int32_t roadIndex) {
    if (roadIndex < 0 || roadIndex >= static_cast<int32_t>(roads_.size())) {
        LOG.LogError(fmt::format("RemoveRoad({}) outside a loop of {}", roadIndex, roads_.size()));
        return;
    }
    GridCell* cell = roads_[static_cast<size_t>(roadIndex)].Get();
    if (cell != nullptr && cell->GetCellElement() != nullptr) {
        cell->ChangeCellElement(nullptr);
    }
    roads_.erase(roads_.begin() + roadIndex);
}

void RoadManager::GenerateRoad(int32_t firstRoadIndex, int32_t lastRoadIndex) {
    SearchRoad(firstRoadIndex, lastRoadIndex);
    FinishGeneration();
}

RoadManager::SearchOutcome RoadManager::SearchRoad(int32_t firstRoadIndex, int32_t lastRoadIndex) {
    ++generationCount_;
    removedSection_.clear();
    const auto count = static_cast<int32_t>(roads_.size());
    if (count == 0 || firstRoadIndex < 0 || firstRoadIndex >= count || lastRoadIndex < 0 ||
        lastRoadIndex >= count) {
        LOG.LogError(
            fmt::format("GenerateRoad({}, {}) outside a loop of {}", firstRoadIndex, lastRoadIndex, count));
        return SearchOutcome::Reverted;
    }

    int32_t startIndex = firstRoadIndex;
    int32_t targetIndex = lastRoadIndex;
    int32_t gap = lastRoadIndex - firstRoadIndex;
    if (gap < 0) {
        gap += count;
    }
    if (gap > count / 2) {
        engine::Log::Error("Inbetween road count shouldn't be this big");
        // Rebuilding the long side would tear up most of the loop; the short side, from the last entry
        // round to the first, joins the same two cells with the fewest changes.
        std::swap(startIndex, targetIndex);
        gap = count - gap;
    }
    GridCell* start = roads_[static_cast<size_t>(startIndex)].Get();
    GridCell* target = roads_[static_cast<size_t>(targetIndex)].Get();
    if (start == nullptr || target == nullptr) {
        LOG.LogError("a road cell of the loop is gone");
        return SearchOutcome::Reverted;
    }

    roadStack_.clear();
    futureRoadDict_[start] = true;

    // Take out the old stretch between the two entries; its tiles go back to the pool.
    for (int32_t removed = 0; removed < gap - 1; ++removed) {
        const auto size = static_cast<int32_t>(roads_.size());
        int32_t index = startIndex + 1;
        if (startIndex == size - 1) {
            index = 0;
            --startIndex;
        }
        removedSection_.push_back(roads_[static_cast<size_t>(index)]);
        RemoveRoad(index);
    }

    RoadGenerationInfo record;
    if (roads_.size() < 2) {
        record = RoadGenerationInfo(Vector2Int::Down());
    } else {
        const GridCell* previous =
            roads_[static_cast<size_t>(WrapIndex(startIndex - 1, static_cast<int32_t>(roads_.size())))].Get();
        record = RoadGenerationInfo(previous->gridPosition() - start->gridPosition());
    }

    int32_t i = startIndex;
    for (int32_t iteration = 0; iteration < MAX_GENERATION_ITERATIONS; ++iteration) {
        GridCell* cell = roads_[static_cast<size_t>(i)].Get();
        const size_t lengthBefore = roads_.size();
        while (record.lastDirectionIndex < 3) {
            // The first cell of a stage has no road behind it: its third candidate is down, not a turn.
            const bool firstCellDown = record.lastDirectionIndex == 2 && roads_.size() <= 1;
            const Vector2Int direction =
                firstCellDown ? Vector2Int::Down() : RoadGenerationInfo::QuarterTurn(record.roadDir);
            record.roadDir = direction;
            if (GridCell* next = StepFrom(*cell, direction)) {
                if (next == target && static_cast<int32_t>(roads_.size()) > MIN_ROAD_LENGTH) {
                    return SearchOutcome::Closed;
                }
                const bool bothOpen = FreeNeighbours(*cell) == 4 && FreeNeighbours(*next) == 4;
                if (!bothOpen && IsCellAvailableForRoad(*next, target)) {
                    // The record is kept as it is, so a return here tries the directions after this one.
                    // Down was the first cell's last candidate; kept at index 2, a return would take it
                    // again and again until the iterations ran out.
                    RoadGenerationInfo kept = record;
                    if (firstCellDown) {
                        kept.lastDirectionIndex = 3;
                    }
                    roadStack_.push_back(kept);
                    ++i;
                    roads_.insert(roads_.begin() + i, Ref<GridCell>(next));
                    futureRoadDict_[next] = true;
                    record = RoadGenerationInfo(cell->gridPosition() - next->gridPosition());
                    break;
                }
            }
            ++record.lastDirectionIndex;
        }
        if (roads_.size() > lengthBefore) {
            continue;
        }
        if (roadStack_.empty()) {
            if (LayDetour(i, target)) {
                return SearchOutcome::Closed;
            }
            engine::Log::Error(fmt::format("No roads left in stack. First road index: {} First road pos: {} "
                                           "Last road index: {} Last road pos: {} Last road dir: {}",
                                           firstRoadIndex, start->transform().position().ToString(),
                                           lastRoadIndex, target->transform().position().ToString(),
                                           record.roadDir.ToString()));
            // Every way from the start has been tried; the old stretch is the only road there is.
            RestoreRemovedSection(i);
            return SearchOutcome::Reverted;
        }
        futureRoadDict_[cell] = false;
        RemoveRoad(i);
        record = roadStack_.back();
        roadStack_.pop_back();
        --i;
    }

    // The cells listed so far end short of the target: laying them would leave a gap in the loop that the
    // car would jump across. They are dropped; the shortest way over free ground or else the old stretch
    // takes their place.
    while (i > startIndex) {
        futureRoadDict_[roads_[static_cast<size_t>(i)].Get()] = false;
        RemoveRoad(i);
        --i;
    }
    roadStack_.clear();
    if (LayDetour(startIndex, target)) {
        return SearchOutcome::Closed;
    }
    engine::Log::Error("Road generation got stuck");
    RestoreRemovedSection(startIndex);
    return SearchOutcome::Reverted;
}

bool RoadManager::LayDetour(int32_t startIndex, GridCell* target) {
    GridCell* start = roads_[static_cast<size_t>(startIndex)].Get();
    if (start == nullptr || target == nullptr || start == target) {
        return false;
    }
    // The loop as it was, for telling the cleared ground inside it from the free ground outside.
    std::vector<Ref<GridCell>> oldLoop = roads_;
    oldLoop.insert(oldLoop.begin() + startIndex + 1, removedSection_.begin(), removedSection_.end());
    std::unordered_set<const GridCell*> onLoop;
    for (const Ref<GridCell>& cell : roads_) {
        onLoop.insert(cell.Get());
    }
    std::unordered_set<const GridCell*> oldStretch;
    for (const Ref<GridCell>& cell : removedSection_) {
        oldStretch.insert(cell.Get());
    }
    // The old stretch is always there to fall back on; a cell on a loop reads as neither side of it.
    const auto passable = [&](const GridCell* cell) {
        return cell != nullptr && cell->GetCellElement() == nullptr && onLoop.count(cell) == 0 &&
               (oldStretch.count(cell) != 0 || !IsInsideLoop(oldLoop, cell->gridPosition()));
    };
    // Shortest way over passable cells from `from` to a cell `isGoal` accepts (the goal itself need not be
    // passable): into `way` go the cells after `from`, the goal last; false when there is none.
    std::unordered_map<const GridCell*, GridCell*> cameFrom;
    std::vector<GridCell*> queue;
    const auto shortestWay = [&](GridCell* from, const auto& isGoal,
                                 const std::unordered_set<const GridCell*>& avoid,
                                 std::vector<GridCell*>& way) -> bool {
        cameFrom.clear();
        queue.clear();
        queue.push_back(from);
        cameFrom.emplace(from, nullptr);
        for (size_t head = 0; head < queue.size(); ++head) {
            GridCell* at = queue[head];
            for (const Ref<GridCell>& nextRef : at->GetCellNeighbors(false)) {
                GridCell* next = nextRef.Get();
                if (next == nullptr || cameFrom.count(next) != 0 || avoid.count(next) != 0) {
                    continue;
                }
                if (isGoal(next)) {
                    way.clear();
                    for (GridCell* back = at; back != from; back = cameFrom[back]) {
                        way.push_back(back);
                    }
                    std::reverse(way.begin(), way.end());
                    way.push_back(next);
                    return true;
                }
                if (passable(next)) {
                    cameFrom.emplace(next, at);
                    queue.push_back(next);
                }
            }
        }
        return false;
    };

    std::vector<GridCell*> stretch;
    std::vector<GridCell*> way;
    const std::unordered_set<const GridCell*> none;
    GridCell* through = reroutedCell_.Get();
    if (through != nullptr && passable(through)) {
        // Through the freed cell first, then on to the target without crossing the first half.
        if (shortestWay(
                start, [through](const GridCell* c) { return c == through; }, none, way)) {
            stretch = way;
            const std::unordered_set<const GridCell*> used(stretch.begin(), stretch.end());
            if (shortestWay(
                    through, [target](const GridCell* c) { return c == target; }, used, way)) {
                stretch.insert(stretch.end(), way.begin(), way.end() - 1);
            } else {
                stretch.clear();
            }
        }
    }
    if (stretch.empty()) {
        if (!shortestWay(
                start, [target](const GridCell* c) { return c == target; }, none, way)) {
            return false;
        }
        stretch.assign(way.begin(), way.end() - 1);
    }
    if (static_cast<int32_t>(roads_.size() + stretch.size()) <= MIN_ROAD_LENGTH) {
        return false;
    }
    roads_.insert(roads_.begin() + startIndex + 1, stretch.begin(), stretch.end());
    // Old cells the detour leaves out are free ground outside the loop now, offered again as the road
    // comes by.
    const std::unordered_set<const GridCell*> taken(stretch.begin(), stretch.end());
    for (const Ref<GridCell>& cell : removedSection_) {
        if (cell && taken.count(cell.Get()) == 0 && !IsInsideLoop(cell->gridPosition())) {
            pockets_.emplace(cell.Get(), Pocket{cell, false});
        }
    }
    removedSection_.clear();
    return true;
}

void RoadManager::RestoreRemovedSection(int32_t startIndex) {
    // The removed cells followed the start cell in driving order; the loop may wrap anywhere, so putting
    // them right after it gives the same cyclic order.
    int32_t at = startIndex + 1;
    for (const Ref<GridCell>& cell : removedSection_) {
        if (cell) {
            roads_.insert(roads_.begin() + at, cell);
            ++at;
        }
    }
    removedSection_.clear();
}

void RoadManager::FinishGeneration() {
    for (const Ref<GridCell>& cellRef : roads_) {
        if (GridCell* cell = cellRef.Get(); cell != nullptr && cell->GetCellElement() == nullptr) {
            SpawnRoad(*cell);
        }
    }
    // A tile's look depends on its two loop neighbours and on which of its four grid neighbours hold a
    // breakable. Both change only where a cell's occupant changed (a tile placed or taken up, a breakable
    // gone), so only the tiles on or beside such cells are turned again; the first loop turns them all.
    tilesToTurn_.clear();
    for (const GridCell* changed : changedCells_) {
        tilesToTurn_.insert(changed);
        for (const Ref<GridCell>& side : changed->GetCellNeighbors(false)) {
            tilesToTurn_.insert(side.Get());
        }
    }
    changedCells_.clear();
    const auto count = static_cast<int32_t>(roads_.size());
    for (int32_t k = 0; k < count; ++k) {
        GridCell* cell = roads_[static_cast<size_t>(k)].Get();
        if (!turnEveryTile_ && tilesToTurn_.count(cell) == 0) {
            continue;
        }
        const GridCell* previous = roads_[static_cast<size_t>(WrapIndex(k - 1, count))].Get();
        const GridCell* next = roads_[static_cast<size_t>(WrapIndex(k + 1, count))].Get();
        if (cell == nullptr || previous == nullptr || next == nullptr) {
            continue;
        }
        if (auto* tile = dynamic_cast<RoadElement*>(cell->GetCellElement())) {
            tile->SetRoadDirection(previous->transform().position(), next->transform().position());
        }
    }
    turnEveryTile_ = !roadsChangesHeard_;
    futureRoadDict_.clear();
    if (PathManager* path = PathManager::instance.Get()) {
        path->GeneratePath(roads_);
    }
    if (AudioManager* audio = AudioManager::instance.Get()) {
        audio->PlaySound(AudioManager::SoundEffectType::RoadPlace, false);
    }
    UpdatePockets();
}

GridCell* RoadManager::StepFrom(const GridCell& cell, Vector2Int direction) const {
    if (direction == Vector2Int::Up()) {
        return cell.upperCell();
    }
    if (direction == Vector2Int::Down()) {
        return cell.lowerCell();
    }
    if (direction == Vector2Int::Right()) {
        return cell.rightCell();
    }
    if (direction == Vector2Int::Left()) {
        return cell.leftCell();
    }
    // Only a loop broken by hand gives a longer step; the grid still knows the cell there.
    GridManager* grid = GridManager::instance.Get();
    return grid != nullptr ? grid->GetCell(cell.gridPosition() + direction) : nullptr;
}

// --- Pockets ---

// The cell checks read free ground beside a cell as ground the road has cleared, which holds while every
// empty cell outside the loop was once a breakable. The map's own empty cells break that: a hole outside
// the loop looked like cleared ground, so the road would not step into one, found no way round one, or
// wandered through a field of them until the search ran out. Until the road reaches it, such a pocket
// counts as a breakable, and one beside the road is taken as a fallen breakable would be.

void RoadManager::CollectPockets() {
    pockets_.clear();
    offeredPockets_.clear();
    const GridManager* grid = GridManager::instance.Get();
    if (grid == nullptr) {
        return;
    }
    const engine::Transform* centre = grid->centerGridCellParent.Get();
    const std::vector<Vector2Int> removed =
        grid->gridData() != nullptr ? grid->gridData()->removedBreakablePoses : std::vector<Vector2Int>{};
    for (const Ref<GridCell>& cellRef : grid->gridCells()) {
        GridCell* cell = cellRef.Get();
        // The centre is the road's from the start, and a saved grid's emptied cells were breakables.
        if (cell == nullptr || cell->GetCellElement() != nullptr || cell->transform().parent() == centre ||
            std::find(removed.begin(), removed.end(), cell->gridPosition()) != removed.end()) {
            continue;
        }
        pockets_.emplace(cell, Pocket{cellRef, true});
    }
}

void RoadManager::UpdatePockets() {
    if (pockets_.empty() || roads_.empty()) {
        return;
    }
    for (auto it = pockets_.begin(); it != pockets_.end();) {
        const GridCell* cell = it->second.cell.Get();
        if (cell == nullptr || cell->GetCellElement() != nullptr || IsInsideLoop(cell->gridPosition())) {
            offeredPockets_.erase(it->first);
            it = pockets_.erase(it);
        } else {
            ++it;
        }
    }
    // A hole of the map the road has come up to is ground the road has reached, as a breakable beside it
    // that fell would be: from now on it counts as the free ground it is, and it and its neighbours are
    // offered to the road. Left counting as a breakable, a field of holes beside the road would hold it
    // back for good, for there is nothing in it to knock down.
    for (auto& [key, pocket] : pockets_) {
        if (!pocket.countsAsBreakable || CellHasFutureRoad(key)) {
            continue;
        }
        const auto& sides = pocket.cell->GetCellNeighbors(false);
        pocket.countsAsBreakable = std::none_of(
            sides.begin(), sides.end(), [](const Ref<GridCell>& side) { return side && HoldsRoad(*side); });
    }
    std::vector<std::pair<GridCell*, uint32_t>> offers;
    for (const auto& [key, pocket] : pockets_) {
        GridCell* cell = pocket.cell.Get();
        uint32_t roadAround = 0;
        uint32_t bit = 1;
        for (const Ref<GridCell>& neighbour : cell->GetCellNeighbors(true)) {
            if (neighbour && HoldsRoad(*neighbour)) {
                roadAround |= bit;
            }
            bit <<= 1U;
        }
        const auto offered = offeredPockets_.find(key);
        if (roadAround == 0 || (offered != offeredPockets_.end() && offered->second == roadAround) ||
            waitingCells_.count(key) != 0 || !IsCellAvailableForRoad(*cell, nullptr)) {
            continue;
        }
        offers.emplace_back(cell, roadAround);
    }
    // In grid order, so a run does not depend on the table's order.
    std::sort(offers.begin(), offers.end(), [](const auto& a, const auto& b) {
        const Vector2Int pa = a.first->gridPosition();
        const Vector2Int pb = b.first->gridPosition();
        return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
    });
    for (const auto& [cell, roadAround] : offers) {
        offeredPockets_[cell] = roadAround;
        StartRoutine(WaitForNewRoadGeneration(Ref<GridCell>(cell)));
    }
}

bool RoadManager::IsPocket(const GridCell* cell) const {
    if (cell == nullptr || cell->GetCellElement() != nullptr || CellHasFutureRoad(cell)) {
        return false;
    }
    const auto found = pockets_.find(cell);
    return found != pockets_.end() && found->second.countsAsBreakable;
}

int32_t RoadManager::FreeNeighbours(const GridCell& cell) const {
    int32_t free = cell.GetNeighboursWithoutBreakablesCount(false);
    if (pockets_.empty()) {
        return free;
    }
    for (const Ref<GridCell>& neighbour : cell.GetCellNeighbors(false)) {
        if (IsPocket(neighbour.Get())) {
            --free;
        }
    }
    return free;
}

bool RoadManager::HasBreakableNeighbour(const GridCell& cell) const {
    if (cell.HasBreakableObjectAsNeighbor()) {
        return true;
    }
    if (pockets_.empty()) {
        return false;
    }
    const auto& around = cell.GetCellNeighbors(true);
    return std::any_of(around.begin(), around.end(),
                       [this](const Ref<GridCell>& neighbour) { return IsPocket(neighbour.Get()); });
}

// --- Reacting to the grid ---

void RoadManager::OnGridCellUpdated(GridCell* cell, GridElement* /*oldElement*/) {
    if (cell != nullptr) {
        changedCells_.push_back(cell);
    }
}

void RoadManager::CheckGridCellUpdate(GridCell* cell) {
    if (cell == nullptr) {
        return;
    }
    if (roads_.empty()) {
        // No loop could be laid yet; the grid has changed, so the breakable goes and a loop is tried again.
        cell->ChangeCellElement(nullptr);
        LayFirstLoop();
        return;
    }
    if (IsCellNeighborsAvailableForRoad(*cell, nullptr)) {
        StartRoutine(WaitForNewRoadGeneration(cell));
    } else {
        cell->ChangeCellElement(nullptr);
        OfferEmptyCellsToRoad(*cell);
    }
}

engine::Routine RoadManager::WaitForNewRoadGeneration(Ref<GridCell> lastUpdatedCell) {
    // Counted down on each way out; a routine dropped with its scene takes the count with it.
    ++waitingGenerationCount_;
    const GridCell* waitingFor = lastUpdatedCell.Get();
    waitingCells_.insert(waitingFor);
    const auto done = [this, waitingFor] {
        --waitingGenerationCount_;
        waitingCells_.erase(waitingFor);
    };
    // An empty cell offered to the road after the grid changed has no breakable to remove, and is not
    // offered again when the new stretch passes it by.
    const bool offeredEmpty = waitingFor != nullptr && waitingFor->GetCellElement() == nullptr;

    std::vector<int32_t> firstIndexes;
    std::vector<int32_t> lastIndexes;
    while (true) {
        co_await engine::WaitFrames(1);
        GridCell* cell = lastUpdatedCell.Get();
        // An offered cell that another rebuild has taken meanwhile needs nothing more.
        if (cell == nullptr || (offeredEmpty && cell->GetCellElement() != nullptr)) {
            done();
            co_return;
        }
        firstIndexes.clear();
        lastIndexes.clear();
        const auto count = static_cast<int32_t>(roads_.size());
        for (const Ref<GridCell>& neighbour : cell->GetCellNeighbors(true)) {
            if (!neighbour || !HoldsRoad(*neighbour)) {
                continue;
            }
            const int32_t k = IndexOfRoad(neighbour.Get());
            if (k < 0) {
                continue;
            }
            if (!cell->NeighborsContain(roads_[static_cast<size_t>(WrapIndex(k - 1, count))].Get())) {
                firstIndexes.push_back(k); // the road enters the cell's surroundings here
            }
            if (!cell->NeighborsContain(roads_[static_cast<size_t>(WrapIndex(k + 1, count))].Get())) {
                lastIndexes.push_back(k); // and leaves them here
            }
        }
        int32_t best = -1;
        int32_t first = -1;
        int32_t last = -1;
        for (const int32_t f : firstIndexes) {
            for (const int32_t l : lastIndexes) {
                int32_t d = l - f;
                if (d < 0) {
                    d += count;
                }
                if (d >= best && d <= count / 2) {
                    first = f;
                    last = l;
                    best = d;
                }
            }
        }
        if (best < 0 || first == last) {
            done();
            if (!offeredEmpty) {
                cell->ChangeCellElement(nullptr);
                OfferEmptyCellsToRoad(*cell);
            }
            co_return;
        }
        // Never rebuild a stretch under the car: wait until its last part has passed the exit.
        PathManager* path = PathManager::instance.Get();
        if (path == nullptr || path->CarIsAheadOfRoad(last)) {
            done();
            if (!offeredEmpty) {
                cell->ChangeCellElement(nullptr);
            }
            reroutedCell_ = cell;
            GenerateRoad(first, last);
            reroutedCell_ = nullptr;
            if (!offeredEmpty && IndexOfRoad(cell) < 0) {
                OfferEmptyCellsToRoad(*cell);
            }
            co_return;
        }
    }
}

void RoadManager::OfferEmptyCellsToRoad(GridCell& emptied) {
    // A freed cell the road could not take yet is a pocket from now on, taken once the road comes by.
    if (emptied.GetCellElement() == nullptr && !IsInsideLoop(emptied.gridPosition())) {
        pockets_.emplace(&emptied, Pocket{Ref<GridCell>(&emptied), false});
    }
    const auto offer = [this](GridCell* cell) {
        if (cell == nullptr || cell->GetCellElement() != nullptr || waitingCells_.count(cell) != 0 ||
            !IsCellAvailableForRoad(*cell, nullptr) || IsInsideLoop(cell->gridPosition())) {
            return;
        }
        const auto& around = cell->GetCellNeighbors(true);
        const bool besideRoad = std::any_of(around.begin(), around.end(), [](const Ref<GridCell>& neighbour) {
            return neighbour && HoldsRoad(*neighbour);
        });
        if (besideRoad) {
            StartRoutine(WaitForNewRoadGeneration(cell));
        }
    };
    offer(&emptied);
    for (const Ref<GridCell>& neighbour : emptied.GetCellNeighbors(true)) {
        offer(neighbour.Get());
    }
}

bool RoadManager::IsInsideLoop(Vector2Int position) const {
    return IsInsideLoop(roads_, position);
}

bool RoadManager::IsInsideLoop(const std::vector<Ref<GridCell>>& loop, Vector2Int position) {
    // Even-odd rule on the loop's polygon through the cell centres, with a ray towards +x half a cell
    // above the centre: it meets only the vertical edges of the row, never a corner.
    bool inside = false;
    const size_t count = loop.size();
    for (size_t k = 0; k < count; ++k) {
        const GridCell* a = loop[k].Get();
        const GridCell* b = loop[(k + 1) % count].Get();
        if (a == nullptr || b == nullptr) {
            continue;
        }
        const Vector2Int pa = a->gridPosition();
        const Vector2Int pb = b->gridPosition();
        if (pa.x == pb.x && pa.x > position.x && std::min(pa.y, pb.y) == position.y &&
            std::max(pa.y, pb.y) == position.y + 1) {
            inside = !inside;
        }
    }
    return inside;
}

// --- Cell checks ---

bool RoadManager::CellHasFutureRoad(const GridCell* cell) const {
    const auto found = futureRoadDict_.find(cell);
    return found != futureRoadDict_.end() && found->second;
}

bool RoadManager::IsCellAvailableForRoad(const GridCell& cell, const GridCell* targetLastCell) const {
    if (cell.GetCellElement() != nullptr || CellHasFutureRoad(&cell)) {
        return false;
    }
    return IsCellNeighborsAvailableForRoad(cell, targetLastCell);
}

bool RoadManager::IsCellNeighborsAvailableForRoad(const GridCell& cell,
                                                  const GridCell* targetLastCell) const {
    const int32_t free = FreeNeighbours(cell);
    if (free <= 1) {
        return false;
    }
    if (free <= 3) {
        return true;
    }
    // Open on all four sides: only a breakable on a corner keeps the road near the breakables, and then
    // only if a neighbour leads on along them.
    if (!HasBreakableNeighbour(cell)) {
        return false;
    }
    for (const Ref<GridCell>& neighbourRef : cell.GetCellNeighbors(false)) {
        const GridCell* neighbour = neighbourRef.Get();
        if (neighbour == nullptr) {
            continue;
        }
        if (CellHasFutureRoad(neighbour)) {
            if (neighbour == targetLastCell) {
                return true;
            }
            continue;
        }
        const GridElement* element = neighbour->GetCellElement();
        if (dynamic_cast<const RoadElement*>(element) != nullptr) {
            if (cell.GetCellElement() == nullptr) {
                if (targetLastCell != nullptr && neighbour == targetLastCell) {
                    return true;
                }
                continue;
            }
            // The cell holds the destroyed breakable being rerouted round: the road beside it counts
            // as open ground.
        } else if (element != nullptr) {
            continue;
        }
        const int32_t neighbourFree = FreeNeighbours(*neighbour);
        if (neighbourFree >= 1 && neighbourFree <= 3) {
            return true;
        }
    }
    return false;
}

} // namespace game
