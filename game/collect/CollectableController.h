#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/events/Event.h"
#include "engine/math/Vector3.h"
#include "engine/math/VectorInt.h"
#include "engine/render/Mesh.h"
#include "engine/tween/TweenHandle.h"
#include "game/grid/CollectableMeshType.h"
#include "game/toolkit/Pooling.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class MeshFilter;
} // namespace engine

namespace game {

class CollectableHandler;
class CollectableJobHandler;
class RoadElement;

/// One pooled piece of debris: thrown from a breakable onto a road, lying there until the car's front
/// picks it up, moved onto the next new road tile when its own is removed, and returned to its pool by the
/// exchange station. Carries its gold price and its debris kind.
/// Once registered with the pick-up walk the piece keeps the walk's view of it current, so `collected` and
/// `blockCollect` are changed by its own operations only, and its root transform's listener is its own (a
/// piece carries no collider).
class CollectableController : public StandardPoolable, private engine::TransformListener {
public:
    /// Seconds of the eject jump, during which the piece cannot be picked up.
    static constexpr float EJECT_SECONDS = 0.6f;
    /// Range of the eject jump's height.
    static constexpr float MIN_EJECT_HEIGHT = 1.0f;
    static constexpr float MAX_EJECT_HEIGHT = 2.0f;
    /// Seconds of the move onto a new road tile.
    static constexpr float RELOCATE_SECONDS = 0.25f;
    /// The mesh's local scale once the piece is on a pile.
    static constexpr float COLLECTED_MESH_SCALE = 0.5f;

    /// Raised when the piece has been picked up (it is on the car's pile by then).
    engine::Event<CollectableController*> CollectableCollectedEvent;
    /// Raised when the piece has moved onto a new road (oldOwnerRoadPos names the cell it left).
    engine::Event<CollectableController*> CollectableRelocatedEvent;

    // --- Designer values ---

    /// The visual child that is scaled; it or one of its children holds the MeshFilter.
    engine::Ref<engine::Transform> meshParent;

    // --- Run-time state ---

    int32_t price = 0;
    /// Its CollectableMeshType.
    int32_t collectableTypeIndex = 0;
    /// The piece is on a pile.
    bool collected = false;
    /// The piece is still in its eject jump.
    bool blockCollect = false;
    /// The cell of the road it lay on before that road was removed.
    engine::Vector2Int oldOwnerRoadPos{};
    /// The road it lies on.
    engine::Ref<RoadElement> ownerRoad;
    /// meshParent's local scale when the piece was created.
    engine::Vector3 initialScale{1, 1, 1};
    /// The eject jump (inactive once landed).
    engine::TweenHandle initialJumpTween;

    // --- Operations ---

    /// Takes price and kind and shows one of `meshes`, chosen uniformly (the mesh is kept when empty).
    void Initialize(int32_t price, CollectableMeshType type,
                    const std::vector<std::shared_ptr<engine::Mesh>>& meshes);
    /// The throw: placed at `from`, it jumps (height 1 to 2, 0.6 s, linear) to `to` plus a random spot on
    /// the road and becomes collectable on landing; it lies on `road` from now on.
    void Eject(const engine::Vector3& from, const engine::Vector3& to, RoadElement* road);
    /// Puts the piece on `road` at once (its position plus a random spot), with no throw.
    void SetOwnerRoad(RoadElement* road);
    /// A random spot on a road tile: x and z within a disk of radius 0.5, y in [0.05, 0.2].
    static engine::Vector3 GetRandomPos();
    /// Neither in its throw nor already picked up.
    bool CanBeCollected() const { return !blockCollect && !collected; }
    /// The pick-up: leaves its road, shrinks its mesh to half, goes onto the handler's pile and raises
    /// CollectableCollectedEvent. Does nothing while the piece cannot be collected.
    void Collected(CollectableHandler& collectableHandler);
    /// Marks a piece rebuilt on the car's pile from the save: collected, mesh at half scale.
    void LoadCollected();
    /// Handler of the owner road's destroyed event: remembers the road's cell and waits for the next road
    /// tile to be spawned anywhere.
    void OnOwnerRoadDestroyed();
    /// Moves the piece onto `newRoad` (0.25 s), cutting a running throw short, and raises
    /// CollectableRelocatedEvent.
    void RelocateCollectable(RoadElement* newRoad);
    /// Kills the piece's tweens, resets its flags and scales, and returns it to its pool.
    void DestroyCollectable();

    // --- State ---

    /// The cell the piece's save entry names: oldOwnerRoadPos while it waits for a new road, else the cell
    /// of ownerRoad; none without a road.
    std::optional<engine::Vector2Int> GetRoadCellPos() const;
    /// True between its road's removal and the move onto a new one.
    bool awaitingRelocation() const { return awaitingRelocation_; }
    /// The running move onto a new road (inactive when none).
    const engine::TweenHandle& relocationTween() const { return relocationTween_; }
    engine::MeshFilter* meshFilter() const { return meshFilter_.Get(); }

    /// The cell of a road tile: its owner cell, else the grid cell under it; none without either.
    static std::optional<engine::Vector2Int> RoadCellPos(const RoadElement& road);

    // --- The pick-up walk's view ---

    /// The index of the view `jobs` keeps of this piece; -1 when it keeps none.
    int32_t jobView(const CollectableJobHandler& jobs) const { return jobs_.Get() == &jobs ? jobView_ : -1; }
    /// Called by `jobs` at the first registration: from now on this piece keeps view `view` current.
    void BindJobView(CollectableJobHandler& jobs, int32_t view);
    /// The listener this piece sets on its transform while it lies on a road.
    const engine::TransformListener* jobListener() const { return this; }

    /// Back out of the pool: active, then PoolLeaveEvent; the walk's view follows.
    void HandlePoolLeave() override;
    /// Into the pool: inactive, then PoolReturnEvent; the walk's view follows.
    void HandlePoolReturn() override;

    ~CollectableController() override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnWorldChanged(engine::Transform& transform) override;
    /// Tells the walk that `collected`, `blockCollect` or the pool state changed; listens to the transform
    /// while on a road.
    void SyncJobView();
    void UnbindJobView();

    void SubscribeToRoad(RoadElement* road);
    void UnsubscribeFromRoad();
    void StopWaitingForRoad();

    engine::Ref<engine::MeshFilter> meshFilter_;
    /// The road whose destroyed event this piece listens to (may differ from ownerRoad while waiting).
    engine::Ref<RoadElement> subscribedRoad_;
    engine::TweenHandle relocationTween_;
    bool awaitingRelocation_ = false;
    engine::Ref<CollectableJobHandler> jobs_;
    int32_t jobView_ = -1;
};

} // namespace game
