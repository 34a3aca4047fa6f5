/*
 * Exercises object pools through their whole cycle: a manager builds one pool per recipe, a
 * request takes an instance out and activates it, and disposing puts it back inactive under the
 * pool's holder. The queue is first in, first out, and grows when it runs empty. Recipes are
 * matched by identity, and a request on a recipe goes through the current manager, so a manager
 * has to exist first. The later tests cover bad recipes, instances destroyed or outliving their
 * manager, and a particle effect that returns itself.
 */
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "game/toolkit/PoolingManager.h"
#include "game/toolkit/PoolingParticles.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using game::Pool;
using game::PoolingManager;
using game::PoolRecipe;
using game::StandardPoolable;

namespace {

/// A pooled piece with a type of its own, to tell Request<T> cases apart.
class Coin : public StandardPoolable {};

// The size is the number of instances built up front, and zero is allowed. Callers keep the
// returned pointer, since the same recipe object is needed later to find its pool.
std::shared_ptr<PoolRecipe> Recipe(const std::string& name, int32_t size) {
    auto recipe = std::make_shared<PoolRecipe>();
    recipe->name = name;
    recipe->startingPoolSize = size;
    recipe->poolableTemplate =
        Template{name, [](SceneObject& root) { root.AddComponent<StandardPoolable>(); }};
    return recipe;
}

// The host is declared first, so it exists before the recipes are made and outlives them. No
// manager is created here, which lets a test choose its recipes or see what happens without one.
struct PoolingTest : ::testing::Test {
    HeadlessHost host;
    std::shared_ptr<PoolRecipe> tiles = Recipe("RoadTile", 3);
    // Only the build step is replaced, so the root carries a Coin where the plain recipe would add
    // a StandardPoolable.
    std::shared_ptr<PoolRecipe> coins = [] {
        auto recipe = Recipe("Coin", 1);
        recipe->poolableTemplate.build = [](SceneObject& root) { root.AddComponent<Coin>(); };
        return recipe;
    }();

    // Tests read the pools right after this returns, without stepping the host, so the pools must
    // be complete once the component is added. The scene object owns the manager, and the pointer
    // is good only until that object is destroyed.
    PoolingManager* MakeManager(std::vector<std::shared_ptr<PoolRecipe>> recipes) {
        return SceneObject::Create("Pools")->AddComponent<PoolingManager>(std::move(recipes));
    }
};

TEST_F(PoolingTest, PoolStartsWithItsInstancesInactiveUnderTheHolder) {
    PoolingManager* manager = MakeManager({tiles});
    Pool* pool = manager->GetPool(*tiles);
    ASSERT_NE(pool, nullptr);
    Transform* holder = pool->poolableParent();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->sceneObject().name(), "RoadTile_Parent");
    EXPECT_EQ(holder->parent(), &manager->transform());
    EXPECT_EQ(pool->queuedCount(), 3u);
    ASSERT_EQ(holder->childCount(), 3);
    for (Transform* child : holder->children()) {
        auto* poolable = child->sceneObject().GetComponent<StandardPoolable>();
        EXPECT_FALSE(child->sceneObject().activeSelf());
        EXPECT_TRUE(poolable->insidePool());
        EXPECT_EQ(poolable->pool(), pool);
        EXPECT_EQ(poolable->poolParent(), holder);
    }
    EXPECT_EQ(manager->GetPoolRecipes().size(), 1u);
}

TEST_F(PoolingTest, RequestServesOldestFirstAndDisposeReturnsToTheTail) {
    PoolingManager* manager = MakeManager({tiles});
    std::vector<StandardPoolable*> created;
    // The holder's children are taken in creation order, so created[0] is expected at the head of
    // the queue.
    for (Transform* child : manager->GetPool(*tiles)->poolableParent()->children()) {
        created.push_back(child->sceneObject().GetComponent<StandardPoolable>());
    }
    StandardPoolable* first = tiles->Request();
    EXPECT_EQ(first, created[0]);
    EXPECT_TRUE(first->sceneObject().activeSelf());
    EXPECT_FALSE(first->insidePool());
    // With instances 0, 1 and 2, the first request leaves 1, 2 in the queue and this return makes
    // it 1, 2, 0. The next three requests must therefore give 1, 2 and then 0 again.
    first->Dispose();
    EXPECT_EQ(manager->Request(*tiles), created[1]);
    EXPECT_EQ(manager->Request(*tiles), created[2]);
    EXPECT_EQ(manager->Request(*tiles), first);
}

TEST_F(PoolingTest, EmptyPoolCreatesOnRequest) {
    auto empty = Recipe("Debris", 0);
    PoolingManager* manager = MakeManager({empty});
    Pool* pool = manager->GetPool(*empty);
    EXPECT_EQ(pool->queuedCount(), 0u);
    EXPECT_EQ(pool->poolableParent()->childCount(), 0);
    // Nothing is queued, so the instance has to be built during the request and still be tied to
    // the pool, or it could not be returned later.
    StandardPoolable* piece = empty->Request();
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(piece->sceneObject().activeSelf());
    EXPECT_EQ(piece->pool(), pool);
}

TEST_F(PoolingTest, PoolGrowsPastItsSizeAndKeepsEveryInstanceAfterDisposal) {
    PoolingManager* manager = MakeManager({tiles});
    std::vector<StandardPoolable*> out;
    // Three requests are served from the queue and the other two build new instances. All five are
    // kept after disposal, so a pool does not shrink back to its starting size.
    for (int i = 0; i < 5; ++i) {
        out.push_back(tiles->Request());
    }
    Pool* pool = manager->GetPool(*tiles);
    EXPECT_EQ(pool->queuedCount(), 0u);
    for (StandardPoolable* piece : out) {
        piece->Dispose();
    }
    EXPECT_EQ(pool->queuedCount(), 5u);
    EXPECT_EQ(pool->poolableParent()->childCount(), 5);
}

TEST_F(PoolingTest, DisposingTwiceReturnsOnce) {
    PoolingManager* manager = MakeManager({tiles});
    StandardPoolable* piece = tiles->Request();
    int returns = 0;
    int leaves = 0;
    piece->PoolReturnEvent.Subscribe([&](StandardPoolable* which) {
        EXPECT_EQ(which, piece);
        // Listeners run after the instance has been switched off, so a handler may rely on it
        // being inactive.
        EXPECT_FALSE(which->sceneObject().activeSelf());
        ++returns;
    });
    piece->PoolLeaveEvent.Subscribe([&](StandardPoolable*) { ++leaves; });
    piece->Dispose();
    // The second call must do nothing. A second entry in the queue would let the same instance be
    // handed to two users at once.
    piece->Dispose();
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(manager->GetPool(*tiles)->queuedCount(), 3u);
    // The two untouched instances are ahead of the returned one, so the third request gets it. Its
    // leave count is 1 because the subscription came after it had first left the pool.
    tiles->Request();
    tiles->Request();
    EXPECT_EQ(tiles->Request(), piece);
    EXPECT_EQ(leaves, 1);
}

TEST_F(PoolingTest, InstanceWithoutPoolIsDestroyedByDispose) {
    SceneObject* placed = SceneObject::Create("PlacedByHand");
    auto* poolable = placed->AddComponent<StandardPoolable>();
    // The Ref can be asked whether the object still exists after the step, which a raw pointer
    // cannot.
    Ref<SceneObject> ref(placed);
    EXPECT_EQ(poolable->pool(), nullptr);
    poolable->Dispose();
    host.Step();
    EXPECT_FALSE(ref);
}

TEST_F(PoolingTest, InstanceMovedElsewhereGoesBackUnderTheHolderKeepingItsWorldPose) {
    PoolingManager* manager = MakeManager({tiles});
    // The holder hangs under the manager, so moving the manager away from the origin makes a kept
    // local pose differ from a kept world pose. The cell at (3, 0, 4) plus the local offset (0, 1,
    // 0) gives (3, 1, 4), which must still hold after the return.
    manager->transform().SetPosition({100, 0, 0});
    SceneObject* cell = SceneObject::Create("Cell");
    cell->transform().SetPosition({3, 0, 4});
    StandardPoolable* piece = tiles->Request();
    piece->transform().SetParent(&cell->transform(), false);
    piece->transform().SetLocalPosition({0, 1, 0});
    piece->Dispose();
    EXPECT_EQ(piece->transform().parent(), manager->GetPool(*tiles)->poolableParent());
    EXPECT_EQ(piece->transform().position(), (Vector3{3, 1, 4}));
}

TEST_F(PoolingTest, RequestOfTheWrongTypeGivesNoneButTheInstanceLeftItsPool) {
    PoolingManager* manager = MakeManager({tiles, coins});
    EXPECT_NE(coins->Request<Coin>(), nullptr);
    // The instance is taken out before its type is compared, so the tile queue falls from 3 to 2
    // although the caller gets null. Asking for the wrong type thus costs the pool an instance.
    EXPECT_EQ(manager->Request<Coin>(*tiles), nullptr);
    EXPECT_EQ(manager->GetPool(*tiles)->queuedCount(), 2u);
}

TEST_F(PoolingTest, DuplicateRecipeIsReportedAndSkipped) {
    LogCapture log;
    PoolingManager* manager = MakeManager({tiles, coins, tiles});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "recipe 'RoadTile' is listed twice"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    // The first entry's pool serves, and only one was built.
    EXPECT_EQ(manager->GetPool(*tiles)->queuedCount(), 3u);
    // Holders are counted by name, since a second pool for the same recipe would leave another
    // holder with this name under the manager.
    int holders = 0;
    for (Transform* child : manager->transform().children()) {
        holders += child->sceneObject().name() == "RoadTile_Parent" ? 1 : 0;
    }
    EXPECT_EQ(holders, 1);
    EXPECT_NE(tiles->Request(), nullptr);
}

TEST_F(PoolingTest, UnknownRecipeOrMissingManagerGivesNoneWithAnError) {
    LogCapture log;
    auto stray = Recipe("Stray", 1);
    // This request has to come before the manager is made, because the two failures report
    // different errors.
    EXPECT_EQ(stray->Request(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no PoolingManager"));
    MakeManager({tiles});
    EXPECT_EQ(stray->Request(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no pool for recipe 'Stray'"));
    // A recipe with equal contents is still another recipe: identity is the key.
    auto lookalike = std::make_shared<PoolRecipe>(*tiles);
    EXPECT_EQ(lookalike->Request(), nullptr);
}

TEST_F(PoolingTest, TemplateWithoutPoolableIsAnErrorNotACrash) {
    LogCapture log;
    auto broken = Recipe("Broken", 4);
    // The built root gets no component at all. Four instances were asked for, yet one error is
    // expected, so the report is not repeated for each of them.
    broken->poolableTemplate.build = [](SceneObject&) {};
    PoolingManager* manager = MakeManager({broken});
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "has no StandardPoolable"));
    EXPECT_EQ(manager->GetPool(*broken)->queuedCount(), 0u);
    EXPECT_EQ(broken->Request(), nullptr);
    // The step lets pending destruction finish, after which no half-made object may remain under
    // the holder.
    host.Step();
    EXPECT_EQ(manager->GetPool(*broken)->poolableParent()->childCount(), 0);
}

TEST_F(PoolingTest, PoolsGoWithTheirManager) {
    PoolingManager* manager = MakeManager({tiles});
    StandardPoolable* out = tiles->Request();
    out->transform().SetParent(nullptr); // lives outside the manager's hierarchy
    Ref<SceneObject> outRef(out->sceneObject());
    Destroy(&manager->sceneObject());
    host.Step();
    EXPECT_FALSE(PoolingManager::instance);
    // The instance survives its manager, so its link to the pool must be cleared. Otherwise the
    // Dispose below would reach into a pool that no longer exists.
    EXPECT_EQ(out->pool(), nullptr);
    out->Dispose(); // no pool left to return to
    host.Step();
    EXPECT_FALSE(outRef);
}

TEST_F(PoolingTest, InstanceDestroyedWhileQueuedIsNotServed) {
    PoolingManager* manager = MakeManager({tiles});
    Transform* holder = manager->GetPool(*tiles)->poolableParent();
    SceneObject* doomed = &holder->GetChild(0)->sceneObject();
    // Child 0 is the oldest and would be served next. The host is not stepped, so the object is
    // only marked for destruction while still queued, and the request has to pass over it.
    Destroy(doomed);
    StandardPoolable* served = tiles->Request();
    EXPECT_NE(&served->sceneObject(), doomed);
}

// --- ParticlePoolable ---

std::shared_ptr<PoolRecipe> HitEffect() {
    auto recipe = std::make_shared<PoolRecipe>();
    recipe->name = "HitEffect";
    recipe->startingPoolSize = 1;
    recipe->poolableTemplate = Template{"HitEffect", [](SceneObject& root) {
                                            root.AddComponent<game::ParticlePoolable>();
                                            SceneObject* sparks =
                                                SceneObject::Create("Sparks", &root.transform());
                                            auto* system = sparks->AddComponent<ParticleSystem>();
                                            // The burst fires at time 0 and its particles live 0.3
                                            // s, so they outlast the 0.2 s duration. The test uses
                                            // that gap to tell the end of emission from the end of
                                            // the effect.
                                            system->main.duration = 0.2f;
                                            system->main.loop = false;
                                            system->main.startLifetime = 0.3f;
                                            system->emission.bursts = {ParticleBurst{.time = 0, .count = 5}};
                                        }};
    return recipe;
}

TEST_F(PoolingTest, ParticleEffectPlaysOnLeavingAndReturnsItselfWhenDone) {
    auto effect = HitEffect();
    PoolingManager* manager = MakeManager({effect});
    host.Step();
    auto* pooled = dynamic_cast<game::ParticlePoolable*>(manager->GetPool(*effect)
                                                             ->poolableParent()
                                                             ->GetChild(0)
                                                             ->sceneObject()
                                                             .GetComponent<StandardPoolable>());
    ASSERT_NE(pooled, nullptr);
    ParticleSystem* sparks = pooled->particle();
    ASSERT_NE(sparks, nullptr);
    // The recipe does not set this flag. Playback is meant to start when the instance leaves the
    // pool, so it must be off and the queued effect silent.
    EXPECT_FALSE(sparks->main.playOnAwake);
    EXPECT_FALSE(sparks->isPlaying());

    auto* hit = effect->Request<game::ParticlePoolable>();
    ASSERT_EQ(hit, pooled);
    hit->transform().SetPosition({2, 0, 2});
    EXPECT_TRUE(sparks->isPlaying());
    // At 0.25 s the 0.2 s duration is over but the particles have not reached 0.3 s, so the effect
    // must still be out.
    host.StepSeconds(0.25);
    EXPECT_FALSE(hit->insidePool());
    EXPECT_TRUE(host.StepUntil([&] { return hit->insidePool(); }, 60));
    EXPECT_FALSE(hit->sceneObject().activeSelf());
    EXPECT_EQ(manager->GetPool(*effect)->queuedCount(), 1u);

    // Served again, it plays again.
    EXPECT_EQ(effect->Request(), hit);
    EXPECT_TRUE(sparks->isPlaying());
    host.Step();
    EXPECT_GT(sparks->particleCount(), 0);
}

} // namespace
