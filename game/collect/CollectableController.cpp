#include "game/collect/CollectableController.h"

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "game/collect/CollectableHandler.h"
#include "game/collect/CollectableJobHandler.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridManager.h"
#include "game/roads/RoadElement.h"
#include "game/roads/RoadManager.h"
#include "game/services/Logger.h"

namespace game {

using engine::Vector3;

namespace {

const NamedLogger LOG("CollectableController");

} // namespace

void CollectableController::Awake() {
    if (meshParent == nullptr) {
        LOG.LogError("'" + sceneObject().name() + "' has no mesh parent: the piece itself is scaled");
        meshParent = &transform();
    }
    initialScale = meshParent->localScale();
    meshFilter_ = meshParent->sceneObject().GetComponentInChildren<engine::MeshFilter>(true);
}

// --- Operations ---

void CollectableController::Initialize(int32_t newPrice, CollectableMeshType type,
                                       const std::vector<std::shared_ptr<engine::Mesh>>& meshes) {
    price = newPrice;
    collectableTypeIndex = static_cast<int32_t>(type);
    collected = false;
    blockCollect = false;
    SyncJobView();
    if (engine::MeshFilter* filter = meshFilter_.Get(); filter != nullptr && !meshes.empty()) {
        const int pick = engine::Random::Range(0, static_cast<int>(meshes.size()));
        filter->SetMesh(meshes[static_cast<size_t>(pick)]);
    }
}

void CollectableController::Eject(const Vector3& from, const Vector3& to, RoadElement* road) {
    ownerRoad = road;
    blockCollect = true;
    SyncJobView();
    transform().SetPosition(from);
    const float height = engine::Random::Range(MIN_EJECT_HEIGHT, MAX_EJECT_HEIGHT);
    initialJumpTween = engine::Tween::Jump(transform(), to + GetRandomPos(), height, 1, EJECT_SECONDS)
                           .SetEase(engine::Ease::Linear)
                           .OnComplete([this] {
                               blockCollect = false;
                               SyncJobView();
                           });
    SubscribeToRoad(road);
}

void CollectableController::SetOwnerRoad(RoadElement* road) {
    if (road == nullptr) {
        return;
    }
    transform().SetPosition(road->transform().position() + GetRandomPos());
    ownerRoad = road;
    SubscribeToRoad(road);
}

Vector3 CollectableController::GetRandomPos() {
    const engine::Vector2 across = engine::Random::InsideUnitCircle();
    const float height = engine::Random::Range(0.05f, 0.2f);
    const engine::Vector2 along = engine::Random::InsideUnitCircle();
    return {0.5f * across.x, height, 0.5f * along.y};
}

void CollectableController::Collected(CollectableHandler& collectableHandler) {
    if (blockCollect || collected) {
        return;
    }
    UnsubscribeFromRoad();
    // A piece picked up while it waits for a new road keeps its old cell for the save entry, but must not
    // be moved onto the next road from the pile.
    if (awaitingRelocation_) {
        if (RoadManager* roads = RoadManager::instance.Get()) {
            roads->NewRoadSpawnedEvent.Unsubscribe(this, &CollectableController::RelocateCollectable);
        }
    }
    relocationTween_.Kill();
    collected = true;
    SyncJobView();
    meshParent->SetLocalScale(Vector3::One() * COLLECTED_MESH_SCALE);
    collectableHandler.AddStackElement(this);
    CollectableCollectedEvent.Invoke(this);
}

void CollectableController::LoadCollected() {
    collected = true;
    SyncJobView();
    meshParent->SetLocalScale(Vector3::One() * COLLECTED_MESH_SCALE);
}

void CollectableController::OnOwnerRoadDestroyed() {
    if (const RoadElement* road = subscribedRoad_.Get()) {
        if (const std::optional<engine::Vector2Int> cell = RoadCellPos(*road)) {
            oldOwnerRoadPos = *cell;
        }
    }
    UnsubscribeFromRoad();
    RoadManager* roads = RoadManager::instance.Get();
    if (roads == nullptr) {
        LOG.LogWarning("a road under a piece was removed with no RoadManager: the piece stays where it is");
        return;
    }
    // Only a piece already waiting can hold a subscription (each one is made here, after the flag), and
    // the removal scans every piece waiting: a whole removed road's pieces come here in one go.
    if (awaitingRelocation_) {
        roads->NewRoadSpawnedEvent.Unsubscribe(this, &CollectableController::RelocateCollectable);
    }
    awaitingRelocation_ = true;
    roads->NewRoadSpawnedEvent.Subscribe(this, &CollectableController::RelocateCollectable);
}

void CollectableController::RelocateCollectable(RoadElement* newRoad) {
    if (RoadManager* roads = RoadManager::instance.Get()) {
        roads->NewRoadSpawnedEvent.Unsubscribe(this, &CollectableController::RelocateCollectable);
    }
    if (newRoad == nullptr) {
        return;
    }
    // The throw would carry the piece on to the removed road's cell; it lands on the new road instead.
    if (initialJumpTween.IsActive()) {
        initialJumpTween.Kill();
        blockCollect = false;
        SyncJobView();
    }
    relocationTween_.Kill();
    relocationTween_ =
        engine::Tween::Move(transform(), newRoad->transform().position() + GetRandomPos(), RELOCATE_SECONDS);
    ownerRoad = newRoad;
    // The manager still finds the entry by the old cell while this event runs.
    CollectableRelocatedEvent.Invoke(this);
    awaitingRelocation_ = false;
    SubscribeToRoad(newRoad);
}

void CollectableController::DestroyCollectable() {
    engine::Tween::KillTweensOf(&transform());
    if (engine::Transform* mesh = meshParent.Get()) {
        engine::Tween::KillTweensOf(mesh);
        mesh->SetLocalScale(initialScale);
    }
    UnsubscribeFromRoad();
    StopWaitingForRoad();
    ownerRoad = nullptr;
    collected = false;
    blockCollect = false;
    SyncJobView();
    transform().SetLocalScale(Vector3::One());
    Dispose();
}

// --- State ---

std::optional<engine::Vector2Int> CollectableController::GetRoadCellPos() const {
    if (awaitingRelocation_) {
        return oldOwnerRoadPos;
    }
    const RoadElement* road = ownerRoad.Get();
    return road != nullptr ? RoadCellPos(*road) : std::nullopt;
}

std::optional<engine::Vector2Int> CollectableController::RoadCellPos(const RoadElement& road) {
    if (const GridCell* cell = road.GetOwnerCell()) {
        return cell->gridPosition();
    }
    if (const GridManager* grid = GridManager::instance.Get()) {
        return grid->GetCellPos(road.transform().position());
    }
    return std::nullopt;
}

// --- The pick-up walk's view ---

void CollectableController::BindJobView(CollectableJobHandler& jobs, int32_t view) {
    UnbindJobView();
    jobs_ = &jobs;
    jobView_ = view;
    SyncJobView();
}

void CollectableController::HandlePoolLeave() {
    StandardPoolable::HandlePoolLeave();
    SyncJobView();
}

void CollectableController::HandlePoolReturn() {
    StandardPoolable::HandlePoolReturn();
    SyncJobView();
}

void CollectableController::SyncJobView() {
    CollectableJobHandler* jobs = jobs_.Get();
    if (jobs == nullptr) {
        return;
    }
    jobs->PieceChanged(jobView_, *this);
    // A piece on a pile moves with the car every frame; only the roads' pieces are listened to.
    const bool onRoad = !collected && !insidePool();
    if (onRoad && transform().listener() == nullptr) {
        transform().SetListener(this);
    } else if (!onRoad && transform().listener() == this) {
        transform().SetListener(nullptr);
    }
}

void CollectableController::OnWorldChanged(engine::Transform& /*transform*/) {
    if (CollectableJobHandler* jobs = jobs_.Get()) {
        jobs->PieceMoved(jobView_);
    }
}

void CollectableController::UnbindJobView() {
    if (CollectableJobHandler* jobs = jobs_.Get()) {
        jobs->PieceGone(jobView_);
    }
    jobs_ = nullptr;
    jobView_ = -1;
    if (transform().listener() == this) {
        transform().SetListener(nullptr);
    }
}

void CollectableController::OnDestroy() {
    // The engine marks the piece dead right after this: from then on its entries read as off the roads.
    UnbindJobView();
}

CollectableController::~CollectableController() {
    // A piece never woken has no OnDestroy; its view must not outlive it either. Its transform may be gone
    // by now, so only the view is let go.
    if (CollectableJobHandler* jobs = jobs_.Get()) {
        jobs->PieceGone(jobView_);
    }
}

// --- Road subscriptions ---

void CollectableController::SubscribeToRoad(RoadElement* road) {
    UnsubscribeFromRoad();
    if (road == nullptr) {
        return;
    }
    road->GridElementDestroyedEvent.Subscribe(this, &CollectableController::OnOwnerRoadDestroyed);
    subscribedRoad_ = road;
}

void CollectableController::UnsubscribeFromRoad() {
    if (RoadElement* road = subscribedRoad_.Get()) {
        road->GridElementDestroyedEvent.Unsubscribe(this, &CollectableController::OnOwnerRoadDestroyed);
    }
    subscribedRoad_ = nullptr;
}

void CollectableController::StopWaitingForRoad() {
    if (awaitingRelocation_) {
        if (RoadManager* roads = RoadManager::instance.Get()) {
            roads->NewRoadSpawnedEvent.Unsubscribe(this, &CollectableController::RelocateCollectable);
        }
    }
    awaitingRelocation_ = false;
}

} // namespace game
