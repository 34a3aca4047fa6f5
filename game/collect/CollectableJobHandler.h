#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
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
    /// The pieces on the roads, in registration order.
    const std::vector<engine::Ref<CollectableController>>& activeCollectables() const {
        return activeCollectables_;
    }

    // --- The walk's copy of the pieces, kept by the pieces ---

    /// A registered piece's flags or pool state changed: its view is read again from it.
    void PieceChanged(int32_t view, const CollectableController& piece);
    /// A registered piece's world position may have changed (its transform's listener).
    void PieceMoved(int32_t view) { views_[static_cast<size_t>(view)].flags |= MOVED; }
    /// A registered piece is being destroyed: its view reads as off the roads from now on.
    void PieceGone(int32_t view);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    /// Takes the car's front part, pile and handler; false while the car lacks one of them.
    bool TakeCar();
    /// The entry at `index` leaves the list (its view goes with the last entry of a piece that is gone).
    void ReleaseEntry(size_t index);
#ifndef NDEBUG
    /// Checks a view against its piece, as the walk used to read them.
    void CheckView(size_t index) const;
#endif

    enum : uint32_t {
        /// Destroyed, returned to its pool or on a pile: the piece has left the roads.
        OFF_ROAD = 1,
        /// Still in its eject jump.
        BLOCKED = 2,
        /// position is stale (or the piece's transform is listened to by someone else).
        MOVED = 4,
    };
    /// What the walk reads of one piece, packed so that the walk over hundreds of pieces stays in cache.
    struct PieceView {
        engine::Vector3 position;
        uint32_t flags = OFF_ROAD;
    };
    /// The rest of a view, touched only when entries come and go or a piece moved.
    struct ViewOwner {
        /// Null once the piece is gone.
        CollectableController* piece = nullptr;
        /// Entries of the list naming this view (a pooled piece can be registered again before its old
        /// entry was dropped).
        uint32_t entries = 0;
    };

    std::vector<engine::Ref<CollectableController>> activeCollectables_;
    /// The view of each entry of activeCollectables_, index for index.
    std::vector<int32_t> entryViews_;
    std::vector<PieceView> views_;
    std::vector<ViewOwner> viewOwners_;
    std::vector<int32_t> freeViews_;
    bool carMissingReported_ = false;
};

} // namespace game
