#pragma once

#include "game/scenes/StageScene.h"

#include <memory>

namespace engine {
class Scene;
class SceneObject;
} // namespace engine

namespace game {

class CollectableHandler;
struct PoolRecipe;

// --- Designer values of the stage's collection ---

/// Pick-up radius around the car's front. A piece lies within about 0.55 of its cell's centre, so the
/// front takes every piece of a cell it drives through, with room to spare, and little beyond.
inline constexpr float COLLECT_RANGE = 1.0f;
/// Pieces made when the stage opens: a few breakables' worth of hits.
inline constexpr int32_t COLLECTABLE_POOL_SIZE = 64;
/// The car's pile: its starting capacity and the capacity one upgrade adds.
inline constexpr int32_t CAR_STACK_CAPACITY = 50;
inline constexpr int32_t CAR_STACK_INCREASE_AMOUNT = 10;

/// The pooled debris piece: a root with the CollectableController and a "meshParent" child with a
/// MeshFilter and a MeshRenderer drawing CollectableModels::SharedMaterial().
std::shared_ptr<PoolRecipe> MakeCollectableRecipe(int32_t startingPoolSize = COLLECTABLE_POOL_SIZE);

/// Puts the car's pile on its second part: a "CarPile" object with the StackController and the
/// CollectableHandler, whose holder rides on the part. Returns the handler.
CollectableHandler* BuildCarPile(engine::SceneObject& carPart);

/// Stage installer of the collection: the collectable recipe on the scene's PoolingManager (made if the
/// scene has none), the CollectableManager with the meshes of all debris kinds, the CollectableJobHandler,
/// the exchange station with its model and its own pile, and the car's pile (BuildCarPile on the car's
/// second part). Install it after the car, which it looks up in the scene; the pool recipe must reach
/// the PoolingManager before it wakes, which holds for every installer of the scene build.
void InstallCollection(engine::Scene& scene, const StageDef& stage, const StageSceneObjects& objects);

} // namespace game
