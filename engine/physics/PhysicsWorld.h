#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/VectorInt.h"
#include "engine/physics/WorldShape.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

namespace engine {

class Collider;

/// Whether a query finds trigger colliders: as the context's `queriesHitTriggers` says, never, or always.
enum class QueryTriggerInteraction : std::uint8_t { UseGlobal, Ignore, Collide };

/// One overlap query as the diagnostics keep it (see PhysicsWorld::SetQueryRecording).
struct RecordedQuery {
    /// Hits kept per query; hitCount still counts them all.
    static constexpr int MAX_HITS = 16;

    WorldShape volume;
    int layerMask = 0;
    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal;
    /// What the query returned (capped by the caller's buffer, as the caller saw it).
    int hitCount = 0;
    /// Time::frameCount() when it ran.
    int frame = 0;
    /// The first MAX_HITS colliders it returned; null once a collider is destroyed.
    std::vector<Ref<Collider>> hits;
};

/// The physics scene of one engine context: every active and enabled collider, kept in a uniform spatial
/// hash so that an overlap query looks only at what lies near it.
///
/// Poses. The world reads them itself: at the first query after each frame start and after each fixed step
/// it re-reads the pose of every collider whose transform (or shape) changed since its last read (and
/// re-hashes the ones that changed cells); a collider added since the last such read is re-read at the next
/// query. Moves made
/// after that in the same stretch are seen at the next frame or fixed step, or at once after
/// SyncTransforms(), as with the component engine's deferred transform sync.
///
/// Cost model, with N colliders: the pose check reads only the colliders whose transform (or shape) changed,
/// which their transforms and shape setters report as they change, paid once per frame (and fixed step)
/// that has a query. A query costs the hash cells its bounds cover plus
/// the colliders listed in them plus the oversized colliders; when it would cover more cells than there are
/// colliders it scans all N instead. Adding or removing a collider costs the cells it covers. A collider
/// whose bounds cover more than MAX_CELLS_PER_COLLIDER cells is kept in an "oversized" list that every query
/// checks, so one huge volume cannot flood the hash.
class PhysicsWorld : public EngineModule, private TransformListener {
public:
    static constexpr float DEFAULT_CELL_SIZE = 2.0f;
    static constexpr int MAX_CELLS_PER_COLLIDER = 64;

    PhysicsWorld() = default;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    /// Stops listening to the transforms of colliders still registered.
    ~PhysicsWorld() override;

    // --- Settings ---

    /// Whether queries with QueryTriggerInteraction::UseGlobal find triggers; true by default.
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool value) { queriesHitTriggers_ = value; }
    /// Edge length of the hash's cubic cells, in world units.
    float cellSize() const { return cellSize_; }
    /// Rebuilds the hash with cells of `size` units; a size that is not positive and finite is logged as an
    /// error and the old one kept.
    void SetCellSize(float size);

    // --- Queries ---

    /// Fills `results` with up to `capacity` colliders that overlap the sphere and returns how many it
    /// stored; further hits are dropped (which ones is unspecified). Never allocates. A negative or
    /// non-finite radius finds nothing.
    int OverlapSphere(const Vector3& center, float radius, Collider** results, int capacity, int layerMask,
                      QueryTriggerInteraction triggers);
    /// As OverlapSphere, for the box of `halfExtents` turned by `orientation`. Negative or non-finite
    /// half extents find nothing.
    int OverlapBox(const Vector3& center, const Vector3& halfExtents, Collider** results, int capacity,
                   const Quaternion& orientation, int layerMask, QueryTriggerInteraction triggers);
    /// As OverlapSphere, for any world volume.
    int Overlap(const WorldShape& volume, Collider** results, int capacity, int layerMask,
                QueryTriggerInteraction triggers);
    /// Re-reads every collider's pose now.
    void SyncTransforms();

    // --- Diagnostics ---

    /// Keeps the last `capacity` queries (their volume, mask and hits) for the development tools; 0 (the
    /// default) keeps none, and a query then pays one compare for it.
    void SetQueryRecording(size_t capacity);
    size_t queryRecordingCapacity() const { return recordCapacity_; }
    /// The recorded queries, oldest first; valid until the next query.
    const std::deque<RecordedQuery>& recordedQueries() const { return recorded_; }

    // --- State ---

    /// Colliders taking part now.
    int colliderCount() const { return liveCount_; }
    /// Colliders kept outside the hash because they are too big for it.
    int oversizedCount() const { return static_cast<int>(oversized_.size()); }

    // --- Frame hooks ---

    /// Poses may have changed since the last frame: the next query reads them again.
    void PreFrame() override { stale_ = true; }
    /// FixedUpdate may have moved things: the next query reads the poses again.
    void FixedStep() override { stale_ = true; }

private:
    friend class Collider;

    enum class Placement : std::uint8_t { None, Cells, Oversized };
    struct CellRange {
        Vector3Int lo;
        Vector3Int hi;
        bool operator==(const CellRange&) const = default;
    };
    struct Proxy {
        Collider* collider = nullptr; // null for a free slot
        WorldShape shape;
        CellRange cells;
        Placement placement = Placement::None;
        // What the shape was computed from: the transform's world version and the collider's own inputs.
        std::uint32_t version = 0;
        Vector3 inputA;
        Vector3 inputB;
        bool noted = false; // listed in changed_
    };
    /// The ids of the colliders on one listened transform: nearly always one.
    struct Listened {
        std::uint32_t first = 0;
        std::vector<std::uint32_t> more;
    };
    // What every candidate is checked against first, kept apart from the proxies so that a query's misses
    // touch little memory.
    struct Screen {
        Bounds bounds;
        std::uint32_t stamp = 0; // last query that looked at it, so a collider in many cells is tested once
    };
    // One slot of the open-addressing cell table: the key and the first ids share a cache line, so a
    // lookup of a lightly used cell costs one miss.
    static constexpr int INLINE_IDS = 4;
    struct Cell {
        Vector3Int key{};
        std::uint32_t count = 0;
        bool used = false;
        std::uint32_t ids[INLINE_IDS] = {};
        std::vector<std::uint32_t> overflow; // ids beyond the inline ones
        std::uint32_t At(std::uint32_t i) const { return i < INLINE_IDS ? ids[i] : overflow[i - INLINE_IDS]; }
    };

    int Search(const WorldShape& volume, Collider** results, int capacity, int layerMask,
               QueryTriggerInteraction triggers);
    void Record(const WorldShape& volume, Collider* const* results, int count, int layerMask,
                QueryTriggerInteraction triggers);

    // Registration (from Collider's OnEnable / OnDisable)
    void Add(Collider& collider);
    void Remove(Collider& collider);

    // Change tracking
    void OnWorldChanged(Transform& transform) override;
    /// The collider in slot id may have changed pose or shape: the next pose read looks at it.
    void NoteChanged(std::uint32_t id);
    void Listen(Transform& transform, std::uint32_t id);
    void StopListening(Transform& transform, std::uint32_t id);

    // The hash
    void Refresh(std::uint32_t id);
    static void RecordInputs(Proxy& proxy);
    void Place(std::uint32_t id);
    void Unplace(std::uint32_t id);
    const Cell* FindCell(const Vector3Int& key) const;
    Cell& FindOrAddCell(const Vector3Int& key);
    void Rehash(size_t slotCount);
    void InsertIntoCell(const Vector3Int& key, std::uint32_t id);
    void RemoveFromCell(const Vector3Int& key, std::uint32_t id);
    void PruneEmptyCells();
    CellRange RangeOf(const Bounds& bounds) const;
    void EnsureSynced();
    std::uint32_t NextStamp();

    float cellSize_ = DEFAULT_CELL_SIZE;
    bool queriesHitTriggers_ = true;
    bool stale_ = true;
    std::uint32_t stamp_ = 0;
    int liveCount_ = 0;
    std::vector<Proxy> proxies_;
    std::vector<Screen> screens_; // parallel to proxies_
    std::vector<std::uint32_t> freeSlots_;
    std::vector<std::uint32_t> oversized_;
    std::vector<std::uint32_t> addedSinceSync_;
    std::vector<std::uint32_t> changed_; // ids noted since the last pose read, unordered, maybe stale
    std::unordered_map<const Transform*, Listened> listened_;
    std::vector<Cell> cells_; // power-of-two slot count, at most half in use
    size_t usedCells_ = 0;
    size_t emptyCells_ = 0; // used cells with no entry, kept so that moving colliders do not churn the table
    size_t recordCapacity_ = 0;
    std::deque<RecordedQuery> recorded_;
};

} // namespace engine
