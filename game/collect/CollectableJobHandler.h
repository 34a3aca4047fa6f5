#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/collect/PickUpGrid.h"
#include "game/toolkit/SingletonComponent.h"

#include <cstdint>
#include <vector>

namespace engine {
class Transform;
}

namespace game {

class CollectableController;
class CollectableHandler;
class StackController;

/// Finds, once a frame, the pieces lying within reach of the car's front and has them picked up, in the
/// order they were registered, for as long as the car's pile has room.
class CollectableJobHandler : public SingletonComponent<CollectableJobHandler> {
public:
    /// Starting capacity of the list of pieces on the roads.
    static constexpr int32_t BUFFER_SIZE = 512;

    // --- Designer values ---

    /// Pick-up radius around the car's front part.
    float collectRange = 1.6f;

    // --- Taken from the car when starting ---

    engine::Ref<engine::Transform> firstCarPart;
    engine::Ref<StackController> carStack;
    engine::Ref<CollectableHandler> collectableHandler;

    /// Adds a piece lying on a road to the end of the list.
    void RegisterCollectable(CollectableController* collectable);
    /// The pieces on the roads, in registration order: the entries a walk over every piece in that order
    /// would have kept (a destroyed piece's entry reads null until a walk passes it). Valid until the next
    /// registration or frame.
    const std::vector<engine::Ref<CollectableController>>& activeCollectables() const;

    // --- The walk's copy of the pieces, kept by the pieces ---

    /// A registered piece's flags or pool state changed: its view is read again from it.
    void PieceChanged(int32_t view, const CollectableController& piece);
    /// A registered piece's world position may have changed (its transform's listener).
    void PieceMoved(int32_t view) {
        views_[static_cast<size_t>(view)].flags |= MOVED;
        MarkDirty(view);
    }
    /// A registered piece is being destroyed: its view reads as off the roads from now on.
    void PieceGone(int32_t view);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    /// Takes the car's front part, pile and handler; false while the car lacks one of them.
    bool TakeCar();

    // --- Entries ---

    /// The entry at `index` leaves the list (its view goes with the last entry of a piece that is gone).
    void ReleaseEntry(size_t index);
    /// Drops the entries between `from` and `to` (not included) whose pieces are off the roads, as a walk
    /// passing over them would.
    void DropPassed(size_t from, size_t to);
    /// Closes the holes released entries left, keeping the order.
    void Compact();

    // --- The index of the pieces that can be picked up ---

    void MarkDirty(int32_t view) {
        ViewOwner& owner = viewOwners_[static_cast<size_t>(view)];
        if (!owner.dirty) {
            owner.dirty = true;
            dirty_.push_back(view);
        }
    }
    /// A view that went off the roads is remembered until the walk has dropped its entries.
    void NoteOffRoad(int32_t view);
    /// Brings every view changed since the last query into or out of the index, reading moved positions.
    void Refresh();
    /// Reads a moved view's position from its piece; the view stays moved (read at every query) while
    /// someone else listens to the piece's transform. True when it no longer counts as moved.
    bool ReadPosition(int32_t view);
    /// The first entry from `from` on whose piece can be picked up from `front`; size_t(-1) if none.
    size_t FindNext(size_t from, const engine::Vector3& front, float rangeSquared);
    void Unplace(int32_t view);
#ifndef NDEBUG
    /// Checks a view against its piece, as the walk over every entry used to read them, and the index.
    void CheckView(size_t index) const;
    /// What a walk over every entry from `from` on would take first; size_t(-1) if none.
    size_t WalkAnswer(size_t from, const engine::Vector3& front, float rangeSquared) const;
#endif

    enum : uint32_t {
        /// Destroyed, returned to its pool or on a pile: the piece has left the roads.
        OFF_ROAD = 1,
        /// Still in its eject jump.
        BLOCKED = 2,
        /// position is stale (or the piece's transform is listened to by someone else).
        MOVED = 4,
    };
    /// What a query reads of one piece.
    struct PieceView {
        engine::Vector3 position;
        uint32_t flags = OFF_ROAD;
    };
    /// Where a view is kept for the queries.
    enum class Placed : uint8_t {
        /// Not a candidate: off the roads, in its throw, or with a position no range can reach.
        NONE,
        /// In the grid at its position.
        GRID,
        /// In the loose list, read at every query (its transform is listened to by someone else, or it
        /// lies off every finite cell).
        LOOSE,
    };
    /// The rest of a view, touched only when entries come and go or a piece changed.
    struct ViewOwner {
        /// Null once the piece is gone.
        CollectableController* piece = nullptr;
        /// The live entries naming this view, in list order (a pooled piece can be registered again before
        /// its old entry was dropped).
        std::vector<uint32_t> entries;
        /// Index in loose_ while Placed::LOOSE.
        int32_t looseAt = -1;
        Placed placed = Placed::NONE;
        /// Listed in dirty_.
        bool dirty = false;
        /// Listed in offRoad_.
        bool offRoadNoted = false;
    };
    static constexpr int32_t RELEASED = -1;

    std::vector<engine::Ref<CollectableController>> activeCollectables_;
    /// The view of each entry of activeCollectables_, index for index; RELEASED for a hole.
    std::vector<int32_t> entryViews_;
    size_t holes_ = 0;
    std::vector<PieceView> views_;
    std::vector<ViewOwner> viewOwners_;
    std::vector<int32_t> freeViews_;

    PickUpGrid grid_;
    std::vector<int32_t> loose_;
    /// Views changed since the last query.
    std::vector<int32_t> dirty_;
    /// Views that went off the roads while they had entries a walk has not dropped yet.
    std::vector<int32_t> offRoad_;
    /// During a pass, the first entry it has not passed yet (kept current by a compaction).
    size_t passNext_ = 0;
    bool carMissingReported_ = false;
};

} // namespace game
