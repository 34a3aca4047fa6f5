/*
 * Builds a stage scene twice, once with a pooling manager already in it and once without, and
 * checks that installing the road loop leaves exactly one pooling manager, with a pool for the
 * road tiles, and the road, path and ending managers in place.
 */
#include "game/roads/RoadLoopInstaller.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "game/grid/GridManager.h"
#include "game/roads/EndingManager.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadManager.h"
#include "game/scenes/StageScene.h"
#include "game/toolkit/PoolingManager.h"
#include "tests/game/roads/RoadFixtures.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(RoadLoopInstaller, JoinsTheScenesPoolingManagerOrMakesOne) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "with a pooling manager" : "without one");
        engine::HeadlessHost host;
        auto otherRecipe = std::make_shared<PoolRecipe>();
        // This recipe has nothing to do with roads. Finding its pool later shows that the scene's
        // own manager was kept and not replaced by a new one.
        otherRecipe->poolableTemplate = {
            "Other", [](engine::SceneObject& root) { root.AddComponent<StandardPoolable>(); }};
        const auto addPooling = [&](engine::Scene& scene, const StageDef&, const StageSceneObjects&) {
            if (existing) {
                scene.Create("Pools")->AddComponent<PoolingManager>(std::vector{otherRecipe});
            }
        };
        BuildStageScene(host.engine().activeScene(), test::FilledStage(8, 4), test::SmallCatalog(),
                        {addPooling, &InstallGridManager, &InstallRoadLoop});

        const std::vector<PoolingManager*> managers = engine::FindObjectsOfType<PoolingManager>(true);
        // This has to be an ASSERT: the next line takes the first element, which an empty vector
        // does not have.
        ASSERT_EQ(managers.size(), 1u);
        PoolingManager& pooling = *managers.front();
        ASSERT_NE(RoadManager::instance.Get(), nullptr);
        EXPECT_NE(pooling.GetPool(*RoadManager::instance->roadRecipe), nullptr);
        EXPECT_EQ(pooling.GetPool(*otherRecipe) != nullptr, existing);
        EXPECT_NE(PathManager::instance.Get(), nullptr);
        EXPECT_NE(EndingManager::instance.Get(), nullptr);
        EXPECT_NE(RoadManager::instance->roadParent.Get(), nullptr);
    }
}

} // namespace
} // namespace game
