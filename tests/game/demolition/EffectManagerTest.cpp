/*
 * Checks the effect shown when a breakable is hit: EffectManager takes one from a pool, places it
 * above the target and lets it return when it has finished. Install builds the manager with its
 * PoolingManager through the stage's own builder, and Playing counts the effects currently out of
 * the pool. The last test skips Install to see how a manager without a recipe behaves.
 */
#include "game/demolition/EffectManager.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/log/LogCapture.h"
#include "engine/render/ParticleSystem.h"
#include "game/demolition/BreakableFactory.h"
#include "game/demolition/BreakableObject.h"
#include "game/scenes/StageScene.h"
#include "game/toolkit/PoolingManager.h"
#include "game/toolkit/PoolingParticles.h"
#include "tests/game/scenes/StageFixtures.h"

#include <gtest/gtest.h>

using namespace engine;
using game::EffectManager;
using game::PoolingManager;

namespace {

struct EffectManagerTest : ::testing::Test {
    HeadlessHost host;

    /// A stage scene with just the effect manager and its pools, built as a stage builds it.
    void Install() {
        Scene& scene = host.engine().activeScene();
        // Opened before anything is created and closed on return, so it spans the whole build.
        Engine::AwakeBatch batch(host.engine());
        game::BuildEffectManager(scene, *scene.Create("Pools")->AddComponent<PoolingManager>());
    }

    /// The hit effects out of their pool.
    static std::vector<game::ParticlePoolable*> Playing() {
        std::vector<game::ParticlePoolable*> out;
        for (game::ParticlePoolable* effect : FindObjectsOfType<game::ParticlePoolable>()) {
            // Pooled effects remain in the scene while idle, so finding one does not mean it is
            // playing.
            if (!effect->insidePool()) {
                out.push_back(effect);
            }
        }
        return out;
    }
};

TEST_F(EffectManagerTest, AHitEffectPlaysHalfAUnitAboveTheObjectAndGoesBackToItsPool) {
    Install();
    SceneObject* target = SceneObject::Create("Target");
    target->transform().SetPosition({3, 0, -2});
    EffectManager::instance->PlayHitEffect(target->transform());

    const std::vector<game::ParticlePoolable*> playing = Playing();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0]->transform().position(), (Vector3{3, 0.5f, -2}));
    EXPECT_TRUE(playing[0]->particle()->isPlaying());
    // Gives the effect at most 120 steps to finish and return by itself; nothing here hands it
    // back.
    ASSERT_TRUE(host.StepUntil([] { return Playing().empty(); }, 120));
}

TEST_F(EffectManagerTest, EveryAcceptedHitOfABreakablePlaysOne) {
    Install();
    game::BreakableObject& house = *game::AddBreakableObject(
        *SceneObject::Create("house"), {.id = "house", .maxHealth = 30, .damageStages = 2});
    host.Step();
    house.TakeDamage(5, nullptr);
    house.TakeDamage(5, nullptr);
    // No step lies between the hits, so both effects are still out and the second needed its own
    // instance. The hit after destruction must leave the count at 2.
    EXPECT_EQ(Playing().size(), 2u);
    house.DestroyBreakableObject();
    house.TakeDamage(5, nullptr);
    EXPECT_EQ(Playing().size(), 2u);
}

TEST_F(EffectManagerTest, TheBuilderListsItsRecipeWithTheStagesPoolingManager) {
    Install();
    EXPECT_EQ(FindObjectsOfType<PoolingManager>().size(), 1u);
    const std::shared_ptr<game::PoolRecipe>& recipe = EffectManager::instance->hitEffectRecipe;
    ASSERT_NE(PoolingManager::instance->GetPool(*recipe), nullptr);
    // Nothing has been played yet, so the whole starting size must be waiting in the queue.
    EXPECT_EQ(PoolingManager::instance->GetPool(*recipe)->queuedCount(),
              static_cast<size_t>(recipe->startingPoolSize));
}

TEST_F(EffectManagerTest, WithoutARecipeAHitShowsNothingAndSaysWhy) {
    // Added by hand, not by the builder, so hitEffectRecipe stays unset. The call must log the
    // error and return without using the recipe.
    auto* effects = SceneObject::Create("Effects")->AddComponent<EffectManager>();
    LogCapture log;
    effects->PlayHitEffect(effects->transform());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "EffectManager | no hit effect recipe"));
    EXPECT_TRUE(Playing().empty());
}

} // namespace
