#pragma once

#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "game/collect/CollectableData.h"
#include "game/collect/CollectableMeshDatabase.h"
#include "game/grid/CollectableMeshType.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/toolkit/SingletonComponent.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace game {

class CollectableController;
class RoadElement;
struct PoolRecipe;

/// Spawns the debris pieces that breakables throw onto the roads, keeps the record of every piece lying
/// on a road (moved along when a piece is relocated, dropped when it is picked up), and lays the saved
/// pieces back on their roads when a level is resumed. Breakables reach it through its instance.
class CollectableManager : public SingletonComponent<CollectableManager> {
public:
    /// The level-progress key of the record.
    static constexpr std::string_view COLLECTABLE_SAVE_NAME = LevelProgressKeys::COLLECTABLE_DATA;
    /// The most pieces the roads carry at once; a saved record is held to this many.
    static constexpr int32_t MAX_ROAD_PIECES = 2000;

    // --- Designer values ---

    /// The pieces' pool; it must be among the scene's PoolingManager recipes.
    std::shared_ptr<PoolRecipe> collectableRecipe;
    /// The meshes of each debris kind.
    CollectableMeshDatabase collectableMeshDatabase;

    // --- Run-time state ---

    /// The record in use (shared with the level-progress saver until its next flush).
    std::shared_ptr<CollectableData> collectableData = std::make_shared<CollectableData>();

    // --- Pieces ---

    /// Throws `spawnAmount` pieces of that kind and price from `spawnPos` onto `targetRoad`, records them
    /// and queues the record for the periodic save. Nothing happens without a road. Virtual so that a test
    /// of the breakables can watch what they throw.
    virtual void SpawnCollectable(CollectableMeshType collectableType, const engine::Vector3& spawnPos,
                                  RoadElement* targetRoad, int32_t spawnAmount, int32_t collectablePrice);
    /// A piece from the pool with that price, kind and one of the kind's meshes; null (logged) when the
    /// pool cannot serve.
    CollectableController* RequestCollectable(CollectableMeshType collectableType, int32_t collectablePrice);
    /// Listens to the piece's pick-up and relocation and hands it to the CollectableJobHandler.
    void RegisterCollectable(CollectableController& collectable);
    /// Moves the piece's entry from its old road cell to the cell of its new road, and saves.
    void OnCollectableRelocated(CollectableController* collectable);
    /// Stops listening to the piece, drops its entry and saves.
    void OnCollectableCollected(CollectableController* collectable);
    /// Queues the record with the level-progress saver (written within its periodic gap).
    void SaveCollectableData();

    /// True once the saved pieces are back on their roads (or there was no record).
    bool restored() const { return restored_; }

protected:
    void Start() override;

private:
    /// Loads the record and, once the path exists, lays each saved piece on its road.
    engine::Routine RestoreCollectables();

    bool restored_ = false;
};

} // namespace game
