#include "game/roads/RoadLoopInstaller.h"

#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "game/roads/EndingManager.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadManager.h"
#include "game/roads/RoadModels.h"
#include "game/scenes/StageScene.h"
#include "game/toolkit/PoolingManager.h"

namespace game {

void InstallRoadLoop(engine::Scene& scene, const StageDef& stage, const StageSceneObjects& /*objects*/) {
    // Installers run before any Awake, so the pooling manager found here has not built its pools yet and
    // takes the road recipe with the others.
    PoolingManager* pooling = nullptr;
    for (PoolingManager* candidate : engine::FindObjectsOfType<PoolingManager>(true)) {
        if (candidate->sceneObject().scene() == &scene) {
            pooling = candidate;
            break;
        }
    }
    if (pooling == nullptr) {
        pooling = scene.Create("PoolingManager")->AddComponent<PoolingManager>();
    }
    // The first loop runs round the inside of the centre square; later ones grow as the pool does.
    auto recipe = MakeRoadRecipe(4 * stage.centreSide);
    pooling->poolRecipes.push_back(recipe);

    engine::SceneObject* roads = scene.Create("Roads");
    engine::SceneObject* tiles = scene.Create("RoadTiles", &roads->transform());
    auto* roadManager = roads->AddComponent<RoadManager>();
    roadManager->roadParent = &tiles->transform();
    roadManager->roadRecipe = recipe;
    roads->AddComponent<PathManager>();
    roads->AddComponent<EndingManager>();
}

} // namespace game
