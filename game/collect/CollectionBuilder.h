#pragma once

#include <cstdint>
#include <memory>

namespace engine {
class Scene;
class SceneObject;
} // namespace engine

namespace game {

class CarController;
class CollectableHandler;
class PoolingManager;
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

/// Builds a stage's collection: the collectable recipe on `pooling` (which must not have woken yet), the
/// CollectableManager with the meshes of all debris kinds, the CollectableJobHandler, the exchange station
/// with its model and its own pile, and the car's pile (BuildCarPile on the car's second part). Returns
/// the car's pile; null, with an error, when there is no car with two fixed parts to carry it.
CollectableHandler* BuildCollection(engine::Scene& scene, PoolingManager& pooling, CarController* car);

} // namespace game
