/*
 * Builds the road loop into a bare scene whose pool list already holds another recipe, then checks
 * that both recipes have pools and that the road, path and ending managers can be reached through
 * their instances.
 */
#include "game/roads/RoadLoopBuilder.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "game/roads/EndingManager.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadManager.h"
#include "game/toolkit/PoolingManager.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(RoadLoopBuilder, ListsTheRoadRecipeWithTheStagesPoolsBesideTheirOthers) {
    engine::HeadlessHost host;
    auto otherRecipe = std::make_shared<PoolRecipe>();
    otherRecipe->poolableTemplate = {
        "Other", [](engine::SceneObject& root) { root.AddComponent<StandardPoolable>(); }};
    RoadManager* built = nullptr;
    {
        engine::Scene& scene = host.engine().activeScene();
        // Lives until the closing brace; the instances and pools are looked up only after that,
        // which is why the result is kept in a variable outside the block.
        const engine::Engine::AwakeBatch batch(host.engine());
        auto* pooling = scene.Create("Pools")->AddComponent<PoolingManager>(std::vector{otherRecipe});
        built = BuildRoadLoop(scene, *pooling, 16);
    }
    ASSERT_NE(built, nullptr);
    ASSERT_EQ(RoadManager::instance.Get(), built);
    PoolingManager& pooling = *PoolingManager::instance;
    ASSERT_NE(pooling.GetPool(*RoadManager::instance->roadRecipe), nullptr);
    // The 16 given to BuildRoadLoop is the number of tiles waiting in the pool.
    EXPECT_EQ(pooling.GetPool(*RoadManager::instance->roadRecipe)->queuedCount(), 16u);
    EXPECT_NE(pooling.GetPool(*otherRecipe), nullptr);
    EXPECT_NE(PathManager::instance.Get(), nullptr);
    EXPECT_NE(EndingManager::instance.Get(), nullptr);
    EXPECT_NE(RoadManager::instance->roadParent.Get(), nullptr);
}

} // namespace
} // namespace game
