/*
 * Answers overlap queries over registered colliders with a spatial hash of cubic cells. Add gives
 * a collider a slot, shared by proxies_ and screens_, and places it by its bounds: in the cells it
 * covers, in oversized_ when those are too many, or nowhere when the bounds are not finite.
 * Transform and shape changes only queue the slot; SyncTransforms, called directly or by a query
 * while stale_ is set, reads the queued ones again. A query takes candidates from the cells or
 * from a scan of the slots, then narrows them by bounds, layer, trigger setting and exact shape.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/log/Log.h"
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine {

namespace {

/// Exact equality (Vector3's == is approximate): a shape input that moved by any amount is read again.
bool SameBits(const Vector3& a, const Vector3& b) {
    // NaN is unequal even to itself, so a noted collider with a NaN input is read again at each
    // sync that finds it noted.
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
// Cell coordinates are clamped well inside int so that ranges and their sizes never overflow; anything
// that far out is oversized anyway.
constexpr double CELL_LIMIT = 1 << 29;
// Below this many empty cells the table keeps them all: pruning rebuilds the whole table.
constexpr size_t EMPTY_CELLS_KEPT = 256;
// Must be a power of two: table sizes grow from it by doubling, and probing wraps with size - 1 as
// a bit mask.
constexpr size_t FIRST_TABLE_SIZE = 1024;

bool IsFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool IsFinite(const Bounds& b) {
    return IsFinite(b.min()) && IsFinite(b.max());
}

// Floors rather than truncates, so cells on both sides of zero have equal width: -0.5 with cell
// size 2 gives -1, not 0. The value must be finite, because a NaN would pass through the clamp
// into the cast; callers of RangeOf check that first.
int CellCoordinate(float value, float cellSize) {
    return static_cast<int>(
        std::clamp(std::floor(static_cast<double>(value) / cellSize), -CELL_LIMIT, CELL_LIMIT));
}

// Both corners are inclusive: (0,0,0) to (1,0,2) is 2 * 1 * 3 = 6 cells, and equal corners give 1.
std::int64_t CellCount(const Vector3Int& lo, const Vector3Int& hi) {
    return (static_cast<std::int64_t>(hi.x) - lo.x + 1) * (static_cast<std::int64_t>(hi.y) - lo.y + 1) *
           (static_cast<std::int64_t>(hi.z) - lo.z + 1);
}
} // namespace

// --- Settings ---

void PhysicsWorld::SetCellSize(float size) {
    // Written as a negated comparison so that NaN is refused along with zero and negatives.
    if (!(size > 0) || !std::isfinite(size)) {
        Log::Error("Physics cell size {} is not a positive number; kept {}", size, cellSize_);
        return;
    }
    // Colliders leave their cells while the old table still exists, since RemoveFromCell expects
    // to find each cell. They are placed again only after cellSize_ has its new value.
    for (std::uint32_t id = 0; id < proxies_.size(); ++id) {
        if (proxies_[id].collider != nullptr) {
            Unplace(id);
        }
    }
    cells_.clear();
    usedCells_ = 0;
    emptyCells_ = 0;
    cellSize_ = size;
    for (std::uint32_t id = 0; id < proxies_.size(); ++id) {
        if (proxies_[id].collider != nullptr) {
            Place(id);
        }
    }
}

// --- Queries ---

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, Collider** results, int capacity,
                                int layerMask, QueryTriggerInteraction triggers) {
    // The negated test also catches NaN. A zero radius is allowed.
    if (!(radius >= 0) || !std::isfinite(radius)) {
        return 0;
    }
    return Overlap(WorldShape::Sphere(center, radius), results, capacity, layerMask, triggers);
}

int PhysicsWorld::OverlapBox(const Vector3& center, const Vector3& halfExtents, Collider** results,
                             int capacity, const Quaternion& orientation, int layerMask,
                             QueryTriggerInteraction triggers) {
    if (!(halfExtents.x >= 0 && halfExtents.y >= 0 && halfExtents.z >= 0) || !IsFinite(halfExtents)) {
        return 0;
    }
    return Overlap(WorldShape::Box(center, halfExtents, orientation), results, capacity, layerMask, triggers);
}

int PhysicsWorld::Overlap(const WorldShape& volume, Collider** results, int capacity, int layerMask,
                          QueryTriggerInteraction triggers) {
    const int count = Search(volume, results, capacity, layerMask, triggers);
    // Recorded even when nothing was hit, but queries refused earlier for a bad radius or bad half
    // extents never get here.
    if (recordCapacity_ > 0) {
        Record(volume, results, count, layerMask, triggers);
    }
    return count;
}

int PhysicsWorld::Search(const WorldShape& volume, Collider** results, int capacity, int layerMask,
                         QueryTriggerInteraction triggers) {
    // The buffer needs room for at least one hit, because consider stores first and compares with
    // the capacity afterwards.
    if (results == nullptr || capacity <= 0 || liveCount_ == 0) {
        return 0;
    }
    const Bounds reach = volume.bounds();
    if (!IsFinite(reach)) {
        return 0;
    }
    // Has to come before any bounds or cells are read, as it may move colliders between cells and
    // rebuild the table.
    EnsureSynced();

    const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                             (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers_);
    const auto layers = static_cast<std::uint32_t>(layerMask);
    int count = 0;
    // Called for a collider whose bounds meet the query's. Returns true once the buffer is full: the rest of
    // the hits are dropped, as a non-allocating query does.
    auto consider = [&](std::uint32_t id) {
        const Proxy& proxy = proxies_[id];
        const Collider& collider = *proxy.collider;
        // Cheap tests come first and the exact shape test last. Layer 5 with mask 32 passes, as
        // (32 >> 5) & 1 is 1; the unsigned copy keeps the shift well behaved for masks with the
        // top bit set.
        if (((layers >> static_cast<unsigned>(collider.sceneObject().layer())) & 1u) == 0 ||
            (collider.isTrigger && !hitTriggers) || !ShapesOverlap(volume, proxy.shape)) {
            return false;
        }
        results[count++] = proxy.collider;
        return count == capacity;
    };

    const CellRange range = RangeOf(reach);
    // A query over 4 * 4 * 4 = 64 cells scans when 50 colliders are live but walks the cells when
    // 64 are. The scan goes over all slots, so it meets the oversized colliders as well.
    if (CellCount(range.lo, range.hi) > liveCount_) {
        // Covering more cells than there are colliders: a plain scan is cheaper, and it has no duplicates.
        for (std::uint32_t id = 0; id < proxies_.size(); ++id) {
            if (proxies_[id].collider != nullptr && screens_[id].bounds.Intersects(reach) && consider(id)) {
                return count;
            }
        }
        return count;
    }
    const std::uint32_t stamp = NextStamp();
    for (int x = range.lo.x; x <= range.hi.x; ++x) {
        for (int y = range.lo.y; y <= range.hi.y; ++y) {
            for (int z = range.lo.z; z <= range.hi.z; ++z) {
                const Cell* cell = FindCell({x, y, z});
                if (cell == nullptr) {
                    continue;
                }
                for (std::uint32_t i = 0; i < cell->count; ++i) {
                    const std::uint32_t id = cell->At(i);
                    Screen& screen = screens_[id];
                    // A collider sits in every cell it covers, so it can turn up several times.
                    // The stamp lets it be tested once per query, whether that test accepted or
                    // rejected it.
                    if (screen.stamp == stamp) {
                        continue;
                    }
                    screen.stamp = stamp;
                    if (screen.bounds.Intersects(reach) && consider(id)) {
                        return count;
                    }
                }
            }
        }
    }
    // Oversized colliders are in no cell, so they are tested apart and need no stamp. They come
    // last and are the first to be lost when the buffer fills up.
    for (const std::uint32_t id : oversized_) {
        if (screens_[id].bounds.Intersects(reach) && consider(id)) {
            return count;
        }
    }
    return count;
}

// --- Diagnostics ---

void PhysicsWorld::SetQueryRecording(size_t capacity) {
    // Shrinking drops the oldest queries first; a capacity of 0 drops them all and turns recording
    // off.
    recordCapacity_ = capacity;
    while (recorded_.size() > recordCapacity_) {
        recorded_.pop_front();
    }
}

void PhysicsWorld::Record(const WorldShape& volume, Collider* const* results, int count, int layerMask,
                          QueryTriggerInteraction triggers) {
    // Relies on a capacity above zero, which Overlap checks; with zero this would pop from an
    // empty queue.
    if (recorded_.size() >= recordCapacity_) {
        recorded_.pop_front();
    }
    RecordedQuery& query = recorded_.emplace_back();
    query.volume = volume;
    query.layerMask = layerMask;
    query.triggers = triggers;
    query.hitCount = count;
    query.frame = Time::frameCount();
    // hitCount keeps the full number even when only the first MAX_HITS colliders are stored.
    const int kept = std::min(count, RecordedQuery::MAX_HITS);
    query.hits.reserve(static_cast<size_t>(kept));
    for (int i = 0; i < kept; ++i) {
        query.hits.emplace_back(results[i]);
    }
}

void PhysicsWorld::SyncTransforms() {
    // The colliders noted as changed, in slot order as a walk of every slot would refresh them (the order
    // they are re-placed in is the order queries meet them in). A slot noted for a collider since removed,
    // or one whose change was undone, fails the check and is left alone, as the walk would leave it.
    std::sort(changed_.begin(), changed_.end());
    // A slot can be queued twice when its collider is removed and another takes the slot, since
    // Add resets the noted flag while the old entry is still queued.
    changed_.erase(std::unique(changed_.begin(), changed_.end()), changed_.end());
    for (const std::uint32_t id : changed_) {
        Proxy& proxy = proxies_[id];
        // Cleared before the checks below, so that a skipped slot can be noted again later.
        proxy.noted = false;
        if (proxy.collider == nullptr) {
            continue;
        }
        Vector3 a;
        Vector3 b;
        proxy.collider->ShapeInputs(a, b);
        // The version covers the transform and the two inputs cover the collider's own values; a
        // difference in either calls for a new read.
        if (proxy.collider->transform().worldVersion() != proxy.version || !SameBits(a, proxy.inputA) ||
            !SameBits(b, proxy.inputB)) {
            Refresh(id);
        }
    }
    changed_.clear();
    addedSinceSync_.clear();
    stale_ = false;
    // Done once after the loop, so that one sync rebuilds the table for pruning at most once.
    PruneEmptyCells();
}

void PhysicsWorld::EnsureSynced() {
    if (stale_) {
        SyncTransforms();
        return;
    }
    // A collider added since the last read is usually placed by its creator right after it is enabled
    // (create, add the collider, set the position, query): read those again.
    for (const std::uint32_t id : addedSinceSync_) {
        // The collider may have been removed since it was added. Older colliders that moved are
        // not read here; they keep their last pose until a sync.
        if (proxies_[id].collider != nullptr) {
            Refresh(id);
        }
    }
    addedSinceSync_.clear();
}

// Gives each query a number that no screen holds yet. Zero is never handed out, so it can stand
// for "not seen".
std::uint32_t PhysicsWorld::NextStamp() {
    if (++stamp_ == 0) {
        // Wrapped: old stamps could match again, so every collider starts over.
        for (Screen& screen : screens_) {
            screen.stamp = 0;
        }
        stamp_ = 1;
    }
    return stamp_;
}

// --- Registration ---

void PhysicsWorld::Add(Collider& collider) {
    // Makes a second registration harmless, and keeps a collider in one world at a time.
    if (collider.world_ != nullptr) {
        return;
    }
    std::uint32_t id;
    // Freed slots are reused last in, first out, so the arrays grow only when no slot is free.
    if (!freeSlots_.empty()) {
        id = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        id = static_cast<std::uint32_t>(proxies_.size());
        proxies_.emplace_back();
        screens_.emplace_back();
    }
    // Taken after the growth above, which could have moved the array and left an earlier reference
    // dangling.
    Proxy& proxy = proxies_[id];
    proxy = Proxy{};
    proxy.collider = &collider;
    proxy.shape = collider.worldShape();
    // Sets the baseline that SyncTransforms compares with to tell whether the collider changed.
    RecordInputs(proxy);
    screens_[id].bounds = proxy.shape.bounds();
    collider.world_ = this;
    collider.proxy_ = id;
    Listen(collider.transform(), id);
    ++liveCount_;
    // Place reads the bounds from screens_, so they have to be stored by now.
    Place(id);
    addedSinceSync_.push_back(id);
}

void PhysicsWorld::Remove(Collider& collider) {
    // Lets OnDestroy call this again after OnDisable without effect.
    if (collider.world_ != this) {
        return;
    }
    const std::uint32_t id = collider.proxy_;
    Unplace(id);
    StopListening(collider.transform(), id);
    // A null collider marks the slot as free. The id may still wait in changed_ or
    // addedSinceSync_; both readers skip slots without a collider.
    proxies_[id].collider = nullptr;
    freeSlots_.push_back(id);
    collider.world_ = nullptr;
    --liveCount_;
    PruneEmptyCells();
}

// --- Change tracking ---

PhysicsWorld::~PhysicsWorld() {
    // Colliders can outlive the world: with world_ null, their OnDisable and ShapeChanged no
    // longer call into it. Clearing the listener again for a second collider on the same transform
    // does no harm.
    for (const Proxy& proxy : proxies_) {
        if (proxy.collider != nullptr) {
            proxy.collider->transform().SetListener(nullptr);
            proxy.collider->world_ = nullptr;
        }
    }
}

// Runs on transform changes, so it only queues the colliders of that transform and leaves the
// shape work to the next sync.
void PhysicsWorld::OnWorldChanged(Transform& transform) {
    const auto found = listened_.find(&transform);
    if (found == listened_.end()) {
        return;
    }
    NoteChanged(found->second.first);
    for (const std::uint32_t id : found->second.more) {
        NoteChanged(id);
    }
}

// The flag keeps a collider that moves a hundred times between syncs down to one entry in the
// queue.
void PhysicsWorld::NoteChanged(std::uint32_t id) {
    Proxy& proxy = proxies_[id];
    if (!proxy.noted) {
        proxy.noted = true;
        changed_.push_back(id);
    }
}

// A transform has a single listener but may carry several colliders. The first id is stored in the
// entry itself and later ones in its list, so the listener is set once per transform.
void PhysicsWorld::Listen(Transform& transform, std::uint32_t id) {
    ENGINE_ASSERT(transform.listener() == nullptr || transform.listener() == this,
                  "a collider's transform listened to by something else");
    const auto [it, fresh] = listened_.try_emplace(&transform);
    if (fresh) {
        it->second.first = id;
        transform.SetListener(this);
    } else {
        it->second.more.push_back(id);
    }
}

// The transform loses its listener only when its last collider leaves.
void PhysicsWorld::StopListening(Transform& transform, std::uint32_t id) {
    const auto found = listened_.find(&transform);
    if (found == listened_.end()) {
        return;
    }
    Listened& entry = found->second;
    if (entry.first == id) {
        if (entry.more.empty()) {
            listened_.erase(found);
            transform.SetListener(nullptr);
            return;
        }
        // Another id moves up so that first stays valid: with first 3 and more {7, 9}, removing 3
        // leaves first 9 and more {7}.
        entry.first = entry.more.back();
        entry.more.pop_back();
    } else {
        entry.more.erase(std::find(entry.more.begin(), entry.more.end(), id));
    }
}

// --- The hash ---

void PhysicsWorld::RecordInputs(Proxy& proxy) {
    proxy.version = proxy.collider->transform().worldVersion();
    proxy.collider->ShapeInputs(proxy.inputA, proxy.inputB);
}

// Reads shape, inputs and bounds anew, then moves the collider in the hash if its cells differ.
// With cell size 4, going from 1..2 to 1.5..2.5 on an axis stays in cell 0 there.
void PhysicsWorld::Refresh(std::uint32_t id) {
    Proxy& proxy = proxies_[id];
    proxy.shape = proxy.collider->worldShape();
    RecordInputs(proxy);
    const Bounds bounds = proxy.shape.bounds();
    screens_[id].bounds = bounds;
    // Most colliders stand still or stay within their cells: only a change of cells touches the table.
    if (IsFinite(bounds) && proxy.placement == Placement::Cells && RangeOf(bounds) == proxy.cells) {
        return;
    }
    // Unplace works from the old range in proxy.cells, which Place then overwrites, so the two
    // can't be swapped.
    Unplace(id);
    Place(id);
}

// Expects the collider not to be placed; otherwise its id would be entered twice.
void PhysicsWorld::Place(std::uint32_t id) {
    Proxy& proxy = proxies_[id];
    const Bounds& bounds = screens_[id].bounds;
    if (!IsFinite(bounds)) {
        proxy.placement = Placement::None; // a broken pose overlaps nothing until it is fixed
        return;
    }
    proxy.cells = RangeOf(bounds);
    // Bounds the work of placing and removing one huge collider; the price is that cell-walking
    // queries test it separately.
    if (CellCount(proxy.cells.lo, proxy.cells.hi) > MAX_CELLS_PER_COLLIDER) {
        proxy.placement = Placement::Oversized;
        oversized_.push_back(id);
        return;
    }
    proxy.placement = Placement::Cells;
    const CellRange range = proxy.cells;
    for (int x = range.lo.x; x <= range.hi.x; ++x) {
        for (int y = range.lo.y; y <= range.hi.y; ++y) {
            for (int z = range.lo.z; z <= range.hi.z; ++z) {
                InsertIntoCell({x, y, z}, id);
            }
        }
    }
}

// Undoes Place. Afterwards the placement is None, so a second call does nothing.
void PhysicsWorld::Unplace(std::uint32_t id) {
    Proxy& proxy = proxies_[id];
    if (proxy.placement == Placement::Oversized) {
        oversized_.erase(std::find(oversized_.begin(), oversized_.end(), id));
    } else if (proxy.placement == Placement::Cells) {
        // The range stored at placement is used, not one from the current bounds, which Refresh
        // has already replaced.
        const CellRange range = proxy.cells;
        for (int x = range.lo.x; x <= range.hi.x; ++x) {
            for (int y = range.lo.y; y <= range.hi.y; ++y) {
                for (int z = range.lo.z; z <= range.hi.z; ++z) {
                    RemoveFromCell({x, y, z}, id);
                }
            }
        }
    }
    proxy.placement = Placement::None;
}

// Linear probing from the hashed slot, wrapping at the end: in a table of 1024, slot 1023 is
// followed by slot 0. The pointer holds until the next Rehash.
const PhysicsWorld::Cell* PhysicsWorld::FindCell(const Vector3Int& key) const {
    if (cells_.empty()) {
        return nullptr;
    }
    const size_t mask = cells_.size() - 1;
    for (size_t slot = std::hash<Vector3Int>{}(key)&mask;; slot = (slot + 1) & mask) {
        const Cell& cell = cells_[slot];
        // A never-used slot ends the probe run. Emptied cells stay marked as used, because
        // clearing one could cut off cells stored behind it.
        if (!cell.used) {
            return nullptr;
        }
        if (cell.key == key) {
            return &cell;
        }
    }
}

PhysicsWorld::Cell& PhysicsWorld::FindOrAddCell(const Vector3Int& key) {
    // Kept at most half full, so that probe runs stay short and a free slot always ends them.
    if ((usedCells_ + 1) * 2 > cells_.size()) {
        // With 1024 slots the 512th cell still fits, as 512 * 2 is not above 1024; with 512 in
        // use, the next call doubles the table first.
        Rehash(std::max(FIRST_TABLE_SIZE, cells_.size() * 2));
    }
    const size_t mask = cells_.size() - 1;
    for (size_t slot = std::hash<Vector3Int>{}(key)&mask;; slot = (slot + 1) & mask) {
        Cell& cell = cells_[slot];
        if (!cell.used) {
            cell.used = true;
            cell.key = key;
            cell.count = 0;
            ++usedCells_;
            ++emptyCells_; // InsertIntoCell fills it at once
            return cell;
        }
        if (cell.key == key) {
            return cell;
        }
    }
}

// Rebuilds the table with only the cells that hold ids. The slot count must be a power of two
// above the number of such cells, or the probing below would not find a free slot.
void PhysicsWorld::Rehash(size_t slotCount) {
    std::vector<Cell> old = std::move(cells_);
    cells_.clear();
    cells_.resize(slotCount);
    usedCells_ = 0;
    emptyCells_ = 0;
    const size_t mask = slotCount - 1;
    for (Cell& cell : old) {
        if (!cell.used || cell.count == 0) {
            continue; // empty cells are dropped here, which is what pruning wants
        }
        size_t slot = std::hash<Vector3Int>{}(cell.key) & mask;
        // Keys are unique in the old table, so the first free slot will do and no comparison is
        // needed.
        while (cells_[slot].used) {
            slot = (slot + 1) & mask;
        }
        cells_[slot] = std::move(cell);
        ++usedCells_;
    }
}

void PhysicsWorld::InsertIntoCell(const Vector3Int& key, std::uint32_t id) {
    Cell& cell = FindOrAddCell(key);
    if (cell.count == 0) {
        --emptyCells_;
    }
    // The id at position i lies in ids while i is below INLINE_IDS, and otherwise in overflow at i
    // - INLINE_IDS.
    if (cell.count < INLINE_IDS) {
        cell.ids[cell.count] = id;
    } else {
        cell.overflow.push_back(id);
    }
    ++cell.count;
}

// Takes the id out but leaves the cell in the table, counted as empty once it has no ids. The
// order of ids can change: removing 4 from 4, 8, 6 gives 6, 8.
void PhysicsWorld::RemoveFromCell(const Vector3Int& key, std::uint32_t id) {
    Cell* cell = const_cast<Cell*>(FindCell(key));
    ENGINE_ASSERT(cell != nullptr, "a placed collider's cell is missing from the table");
    std::uint32_t at = 0;
    while (at < cell->count && cell->At(at) != id) {
        ++at;
    }
    ENGINE_ASSERT(at < cell->count, "a placed collider is missing from its cell");
    // Swap-remove: the last id takes the freed place, wherever each of them is stored.
    const std::uint32_t last = cell->At(cell->count - 1);
    if (at < INLINE_IDS) {
        cell->ids[at] = last;
    } else {
        cell->overflow[at - INLINE_IDS] = last;
    }
    // The count is still the old one here, so above INLINE_IDS means the last id was stored in
    // overflow.
    if (cell->count > INLINE_IDS) {
        cell->overflow.pop_back();
    }
    if (--cell->count == 0) {
        ++emptyCells_;
    }
}

void PhysicsWorld::PruneEmptyCells() {
    // Empty cells stay for reuse while they are few; a collider that roams far would otherwise leave a
    // trail of them without bound.
    if (emptyCells_ <= EMPTY_CELLS_KEPT || emptyCells_ * 2 <= usedCells_) {
        return;
    }
    size_t slots = FIRST_TABLE_SIZE;
    // Finds the smallest size that leaves the table at most half full: 1500 filled cells need 3000
    // slots, so 1024 doubles to 4096.
    while (slots < (usedCells_ - emptyCells_) * 2) {
        slots *= 2;
    }
    Rehash(slots);
}

// Both ends belong to the range, so a box that just touches a cell border also takes the cell
// beyond: with cell size 4, -1 to 4 covers cells -1 to 1.
PhysicsWorld::CellRange PhysicsWorld::RangeOf(const Bounds& bounds) const {
    const Vector3 lo = bounds.min();
    const Vector3 hi = bounds.max();
    return {
        {CellCoordinate(lo.x, cellSize_), CellCoordinate(lo.y, cellSize_), CellCoordinate(lo.z, cellSize_)},
        {CellCoordinate(hi.x, cellSize_), CellCoordinate(hi.y, cellSize_), CellCoordinate(hi.z, cellSize_)}};
}

} // namespace engine
