/*
 * Wires a stage's road objects together in one pass, sharing a single tile recipe between the pool
 * and the road manager it returns.
 */
#include "game/roads/RoadLoopBuilder.h"

#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "game/roads/EndingManager.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadManager.h"
#include "game/roads/RoadModels.h"
#include "game/toolkit/PoolingManager.h"

namespace game {

RoadManager* BuildRoadLoop(engine::Scene& scene, PoolingManager& pooling, int32_t firstLoopTiles) {
    auto recipe = MakeRoadRecipe(firstLoopTiles);
    pooling.poolRecipes.push_back(recipe);

    engine::SceneObject* roads = scene.Create("Roads");
    engine::SceneObject* tiles = scene.Create("RoadTiles", &roads->transform());
    auto* roadManager = roads->AddComponent<RoadManager>();
    roadManager->roadParent = &tiles->transform();
    // SpawnRoad lays tiles from this recipe; left null, it would log an error and leave the cell
    // without a tile.
    roadManager->roadRecipe = recipe;
    roads->AddComponent<PathManager>();
    roads->AddComponent<EndingManager>();
    return roadManager;
}

} // namespace game
