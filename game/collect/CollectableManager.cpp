/*
 * Couples pooled pieces to a saved list of plain entries. A throw and a restore both draw pieces
 * from the pool and register them, which subscribes the manager to the events that later move or
 * remove their entries. An entry is written as price, kind index and road cell, so a relocated
 * piece is found again by those values rather than by a link. Throws and successful relocations
 * and pick-ups end by queueing the record with the saver. The restore runs as a routine because it
 * has to wait for the roads.
 */
#include "game/collect/CollectableManager.h"

#include "engine/core/Transform.h"
#include "game/collect/CollectableController.h"
#include "game/collect/CollectableJobHandler.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridManager.h"
#include "game/roads/RoadElement.h"
#include "game/roads/RoadManager.h"
#include "game/services/Logger.h"
#include "game/toolkit/Pooling.h"

#include <fmt/format.h>

namespace game {

namespace {

const NamedLogger LOG("CollectableManager");

} // namespace

void CollectableManager::Start() {
    StartRoutine(RestoreCollectables());
}

// --- Pieces ---

void CollectableManager::SpawnCollectable(CollectableMeshType collectableType,
                                          const engine::Vector3& spawnPos, RoadElement* targetRoad,
                                          int32_t spawnAmount, int32_t collectablePrice) {
    if (targetRoad == nullptr || spawnAmount <= 0) {
        return;
    }
    // Settled before any piece is requested, because the cell goes into every entry: a road
    // without one would get pieces that cannot be recorded.
    const std::optional<engine::Vector2Int> roadCell = CollectableController::RoadCellPos(*targetRoad);
    if (!roadCell) {
        LOG.LogError("a road tile outside the grid was given pieces; none are thrown");
        return;
    }
    const engine::Vector3 target = targetRoad->transform().position();
    for (int32_t i = 0; i < spawnAmount; ++i) {
        CollectableController* piece = RequestCollectable(collectableType, collectablePrice);
        if (piece == nullptr) {
            break; // the pool failed once and will again; its error line says why
        }
        piece->Eject(spawnPos, target, targetRoad);
        RegisterCollectable(*piece);
        // One entry for each piece really obtained: if 5 are asked for and the fourth request
        // fails, 3 pieces are thrown and 3 entries added.
        collectableData->AddEntry({collectablePrice, static_cast<int32_t>(collectableType),
                                   SerializableVector2Int::From(*roadCell)});
    }
    // A single save covers the whole batch, and a failed request still leads here, so the pieces
    // thrown before it are queued too.
    SaveCollectableData();
}

CollectableController* CollectableManager::RequestCollectable(CollectableMeshType collectableType,
                                                              int32_t collectablePrice) {
    if (collectableRecipe == nullptr) {
        LOG.LogError("no collectable recipe: no piece can be made");
        return nullptr;
    }
    auto* piece = collectableRecipe->Request<CollectableController>();
    if (piece == nullptr) {
        LOG.LogError(
            fmt::format("recipe '{}' gave no CollectableController", collectableRecipe->displayName()));
        return nullptr;
    }
    // Set on every request, since a pooled piece may still carry the price and kind of an earlier
    // use.
    piece->Initialize(collectablePrice, collectableType,
                      collectableMeshDatabase.GetCollectableMeshes(collectableType));
    return piece;
}

void CollectableManager::RegisterCollectable(CollectableController& collectable) {
    // Both subscriptions are undone in OnCollectableCollected, so a piece that is reused can be
    // registered afresh; keep the two pairs matched.
    collectable.CollectableCollectedEvent.Subscribe(this, &CollectableManager::OnCollectableCollected);
    collectable.CollectableRelocatedEvent.Subscribe(this, &CollectableManager::OnCollectableRelocated);
    if (CollectableJobHandler* jobs = CollectableJobHandler::instance.Get()) {
        jobs->RegisterCollectable(&collectable);
    } else {
        LOG.LogWarning("no CollectableJobHandler: pieces on the road cannot be picked up");
    }
}

void CollectableManager::OnCollectableRelocated(CollectableController* collectable) {
    if (collectable == nullptr) {
        return;
    }
    const RoadElement* road = collectable->ownerRoad.Get();
    const std::optional<engine::Vector2Int> newCell =
        road != nullptr ? CollectableController::RoadCellPos(*road) : std::nullopt;
    // By now ownerRoad names the new road while the entry still holds the old cell, so the search
    // goes by oldOwnerRoadPos. A piece of kind index 2 and price 10 going from (3, 4) to (3, 5) is
    // looked up as 2, 10, (3, 4), and that entry then gets (3, 5).
    const int32_t index = collectableData->GetRoadDataIndex(collectable->collectableTypeIndex,
                                                            collectable->price, collectable->oldOwnerRoadPos);
    if (index < 0 || !newCell) {
        LOG.LogWarning(fmt::format("a relocated piece from {} has no entry to move",
                                   collectable->oldOwnerRoadPos.ToString()));
        return;
    }
    collectableData->MoveEntry(index, *newCell);
    SaveCollectableData();
}

void CollectableManager::OnCollectableCollected(CollectableController* collectable) {
    if (collectable == nullptr) {
        return;
    }
    // Done ahead of the lookup, so that listening ends even when no entry is found and the method
    // returns early.
    collectable->CollectableCollectedEvent.Unsubscribe(this, &CollectableManager::OnCollectableCollected);
    collectable->CollectableRelocatedEvent.Unsubscribe(this, &CollectableManager::OnCollectableRelocated);
    const int32_t index = collectableData->GetRoadDataIndex(*collectable);
    if (index < 0) {
        LOG.LogWarning("a picked-up piece had no entry on the roads");
        return;
    }
    collectableData->RemoveEntry(index);
    SaveCollectableData();
}

void CollectableManager::SaveCollectableData() {
    LevelProgressSaver* saver = LevelProgressSaver::instance.Get();
    // Without a saver only persistence is lost; the record in memory goes on being updated.
    if (saver == nullptr) {
        LOG.LogWarning("no LevelProgressSaver in the stage: the pieces on the roads are not saved");
        return;
    }
    saver->UpdatePendingSaveData(collectableData, COLLECTABLE_SAVE_NAME, false);
}

// --- Restoring ---

engine::Routine CollectableManager::RestoreCollectables() {
    std::optional<CollectableData> saved;
    if (const LevelProgressSaver* saver = LevelProgressSaver::instance.Get()) {
        saved = saver->LoadLevelData<CollectableData>(COLLECTABLE_SAVE_NAME);
    }
    // A missing saver and a missing record end alike: an empty record, and restored_ set without
    // waiting for the roads.
    if (!saved) {
        collectableData = std::make_shared<CollectableData>();
        restored_ = true;
        co_return;
    }
    collectableData = std::make_shared<CollectableData>(std::move(*saved));
    // More pieces than the roads ever carry at once were not written by the game; rebuilding them all
    // would stall the start.
    if (collectableData->roadData.size() > static_cast<size_t>(MAX_ROAD_PIECES)) {
        LOG.LogWarning(fmt::format("the saved record '{}' holds {} pieces on the roads, more than they can "
                                   "carry; the first {} are loaded",
                                   COLLECTABLE_SAVE_NAME, collectableData->roadData.size(), MAX_ROAD_PIECES));
        collectableData->roadData.resize(static_cast<size_t>(MAX_ROAD_PIECES));
    }
    // Only the loaded entries are laid out: one thrown while the path was awaited has its piece already.
    size_t loadedCount = collectableData->roadData.size();

    co_await engine::WaitUntil(&RoadManager::IsStageReady);

    const GridManager* grid = GridManager::instance.Get();
    std::vector<CollectableRoadData>& entries = collectableData->roadData;
    // The removals reach the disk with the next change of the record, as nothing else has changed yet.
    for (size_t i = 0; i < loadedCount && i < entries.size();) {
        const CollectableRoadData entry = entries[i];
        const GridCell* cell = grid != nullptr ? grid->GetCell(entry.collectableRoadPos.GetValue()) : nullptr;
        // A missing grid, a missing cell and a cell whose element is no road all come out as null,
        // and the entry is dropped.
        auto* road = cell != nullptr ? dynamic_cast<RoadElement*>(cell->GetCellElement()) : nullptr;
        if (road == nullptr) {
            collectableData->RemoveEntry(static_cast<int32_t>(i));
            --loadedCount;
            continue;
        }
        CollectableController* piece =
            RequestCollectable(static_cast<CollectableMeshType>(entry.collectableTypeIndex), entry.price);
        if (piece == nullptr) {
            break; // the entries stay saved for a start whose pool can serve them
        }
        // The piece is put on its road directly, without a throw, and no entry is added because
        // the record already holds it.
        piece->SetOwnerRoad(road);
        RegisterCollectable(*piece);
        ++i;
    }
    restored_ = true;
}

} // namespace game
