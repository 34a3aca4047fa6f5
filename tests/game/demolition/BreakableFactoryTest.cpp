/*
 * Checks that AddBreakableObject turns a BreakableKindDef into a working object, first with one
 * handwritten kind compared value by value, then with the shipped catalog, whose kinds are built
 * and hit until they break. The first test reads the result right after the call without stepping
 * the host, so parts, collider, particle and ground must exist when the factory returns. The
 * second steps the host after building and after each hit. Both create the HeadlessHost before any
 * scene object.
 */
#include "game/demolition/BreakableFactory.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/log/LogCapture.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleSystem.h"
#include "game/demolition/BreakableModels.h"
#include "game/demolition/BreakableObject.h"
#include "game/demolition/CoinBreakableObject.h"
#include "game/scenes/StageLoader.h"
#include "tests/game/scenes/StageFixtures.h"

#include <gtest/gtest.h>

using namespace engine;
using game::BreakableKindDef;
using game::BreakableObject;

namespace {

TEST(BreakableFactory, BuildsOneModelPerStageWithTheKindsValues) {
    HeadlessHost host;
    const BreakableKindDef kind{.id = "tower",
                                .maxHealth = 80,
                                .collectableAmount = 12,
                                .collectablePrice = 4,
                                .collectableType = game::CollectableMeshType::Set4_Building3,
                                .damageStages = 3,
                                .rotateTowardsCenter = true,
                                .minRandomAngle = -10,
                                .maxRandomAngle = 15};
    SceneObject* object = SceneObject::Create("tower");
    const BreakableObject& tower = *game::AddBreakableObject(*object, kind);

    // The kind leaves coin unset, so the factory must pick the plain class; the catalog test
    // checks the choice in both directions.
    EXPECT_EQ(dynamic_cast<const game::CoinBreakableObject*>(&tower), nullptr);
    EXPECT_FLOAT_EQ(tower.maxHealth, 80);
    EXPECT_EQ(tower.collectableAmount, 12);
    EXPECT_EQ(tower.GetCollectablePrice(), 4);
    EXPECT_EQ(tower.collectableType, game::CollectableMeshType::Set4_Building3);
    EXPECT_TRUE(tower.rotateTowardsCenter);
    EXPECT_FLOAT_EQ(tower.minRandomAngle, -10);
    EXPECT_FLOAT_EQ(tower.maxRandomAngle, 15);

    ASSERT_EQ(tower.parts.size(), 3u);
    for (int32_t stage = 0; stage < 3; ++stage) {
        const SceneObject& part = *tower.parts[static_cast<size_t>(stage)];
        // Stage 0 is the intact model and the one active part after building; the later stages
        // wait inactive under the same model transform.
        EXPECT_EQ(part.activeSelf(), stage == 0);
        EXPECT_TRUE(part.transform().IsChildOf(*tower.model));
        EXPECT_EQ(part.GetComponent<MeshFilter>()->mesh(), game::BreakableStageMesh(kind, stage));
    }
    ASSERT_NE(tower.coll(), nullptr);
    EXPECT_TRUE(tower.coll()->enabled());
    const Bounds box = tower.coll()->bounds();
    EXPECT_NEAR(box.min().y, 0, 1e-4f);
    EXPECT_NEAR(box.max().y, game::BreakableHeightOf(kind), 1e-4f);
    ASSERT_NE(tower.breakParticle(), nullptr);
    EXPECT_FALSE(tower.breakParticle()->isPlaying());
    ASSERT_TRUE(tower.ground);
    EXPECT_NE(tower.ground->GetComponent<MeshFilter>()->mesh(), nullptr);
}

TEST(BreakableFactory, EveryShippedKindBuildsAndBreaksWithoutAnError) {
    HeadlessHost host;
    const game::BreakableCatalogLoadResult loaded =
        game::LoadBreakableCatalog((game::test::ContentFolder() / "breakables.json").string());
    ASSERT_TRUE(loaded.ok());
    // Created after the catalog is loaded, so the empty log at the end speaks for building and
    // breaking alone.
    LogCapture log(LogLevel::Warning);
    for (const BreakableKindDef& kind : loaded.catalog.kinds) {
        SCOPED_TRACE(kind.id);
        BreakableObject& breakable = *game::AddBreakableObject(*SceneObject::Create(kind.id), kind);
        EXPECT_EQ(dynamic_cast<game::CoinBreakableObject*>(&breakable) != nullptr, kind.coin);
        EXPECT_EQ(breakable.parts.size(), static_cast<size_t>(kind.damageStages));
        host.Step();
        // Seven sevenths can round to just below the full health, so an eighth hit is allowed; the
        // loop stops earlier once the object is no longer a target.
        for (int hit = 0; hit < 8 && breakable.IsValidTarget(); ++hit) {
            breakable.TakeDamage(kind.maxHealth / 7, nullptr);
            host.Step();
        }
        EXPECT_FALSE(breakable.IsValidTarget());
        // The count is also the index of the stage shown, so a broken object of 3 stages ends at
        // 2.
        EXPECT_EQ(breakable.pieceCount(), kind.damageStages - 1);
    }
    // The streamed message is evaluated on failure only, so front() is not reached while the list
    // is empty.
    EXPECT_TRUE(log.Lines().empty()) << log.Messages().front();
}

} // namespace
