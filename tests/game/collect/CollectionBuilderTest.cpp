/*
 * Runs the collecting game on a complete stage, from the wiring of its parts to a payout. The
 * first test checks that the pool, mesh table, piece renderers, car pile and station refer to the
 * right shared objects. The second drives the car until hammered-off pieces lie in its pile, then
 * stops it at the station and compares the payout with the prices on board. Both wait for the
 * stage to be ready before touching it.
 */
#include "engine/log/LogCapture.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/car/CarPart.h"
#include "game/collect/CollectableModels.h"
#include "game/toolkit/PoolingManager.h"
#include "tests/game/collect/CollectFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;
using game::CollectableController;
using game::CollectableMeshType;
using game::test::CollectStage;

namespace {

TEST(CollectInstaller, WiresPoolMeshesCarPileAndStationIntoTheStage) {
    LogCapture log;
    CollectStage s;
    s.WaitUntilReady();
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    const auto& recipes = game::PoolingManager::instance->GetPoolRecipes();
    EXPECT_NE(std::find(recipes.begin(), recipes.end(), s.manager->collectableRecipe), recipes.end());
    for (int32_t i = 0; i < game::COLLECTABLE_MESH_TYPE_COUNT; ++i) {
        const auto type = static_cast<CollectableMeshType>(i);
        // The lists hold shared pointers, so equality means that the database hands out the very
        // same meshes, not copies.
        EXPECT_EQ(s.manager->collectableMeshDatabase.GetCollectableMeshes(type),
                  game::CollectableModels::Meshes(type));
    }
    CollectableController* piece = s.manager->RequestCollectable(CollectableMeshType::Set2_Cactus, 1);
    ASSERT_NE(piece, nullptr);
    const auto& cactus = game::CollectableModels::Meshes(CollectableMeshType::Set2_Cactus);
    EXPECT_NE(std::find(cactus.begin(), cactus.end(), piece->meshFilter()->mesh()), cactus.end());
    EXPECT_EQ(piece->meshFilter()->GetComponent<MeshRenderer>()->sharedMaterial(),
              game::CollectableModels::SharedMaterial());
    // Checked again because requesting a piece may log errors that the wiring alone would not.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    // The pile rides on the car's second part; the station has its own.
    EXPECT_TRUE(s.carStack->holder->IsChildOf(s.car->GetCarParts()[1]->transform()));
    EXPECT_EQ(s.jobs->carStack.Get(), s.carStack);
    EXPECT_EQ(s.exchange->collectableHandler(), s.handler);
    EXPECT_NE(s.exchange->stackController(), nullptr);
    // If station and car shared one pile, unloading would have nowhere to move the pieces.
    EXPECT_NE(s.exchange->stackController(), s.carStack);
}

TEST(CollectInstaller, TheCarPicksUpWhatItsHammersKnockOffAndCashesItInAtTheStation) {
    // Breakables that give pieces quickly but stand long enough for the road to keep its first loop.
    CollectStage s(game::test::SmallStage(), game::test::CatalogWithHealth(60));
    s.WaitUntilReady();
    std::vector<int32_t> paid;
    s.exchange->AddedResourceAmountEvent.Subscribe([&](int32_t gold) { paid.push_back(gold); });
    s.game->StartGame();
    s.car->autoMove = true;

    ASSERT_TRUE(s.host.StepUntil([&] { return s.handler->GetStackElementCount() >= 3; }, 60 * 60));
    // The pieces ride on the car.
    const Vector3 part = s.car->GetCarParts()[1]->transform().position();
    EXPECT_LT(Vector3::Distance(s.carStack->stacklist.front()->transform().position(), part), 1.5f);
    EXPECT_TRUE(paid.empty()) << "driving past the station unloads nothing";

    const Vector3 stop = s.exchange->CarStopPos()->position();
    ASSERT_TRUE(s.host.StepUntil(
        [&] { return Vector3::Distance(s.car->GetEnginePos()->position(), stop) < 0.5f; }, 60 * 60));
    // Summed while the car is still driving, since the stop empties this pile and the prices could
    // no longer be read from it.
    int32_t value = 0;
    for (const Ref<CollectableController>& piece : s.carStack->stacklist) {
        value += piece->price;
    }
    s.car->autoMove = false;
    s.host.StepFrames(2);
    // One payment for the whole load, not one for each piece.
    EXPECT_EQ(paid, std::vector<int32_t>{value});
}

} // namespace
