/*
 * Checks the generated models of breakables: which shape a kind gets, how its stage meshes fit the
 * cell, which faces they leave out, and how meshes are shared. BreakableShapeOf picks the shape,
 * BreakableStageMesh gives the mesh of one damage stage and BreakableGroundMesh the ground for a
 * shape. Two tests walk the shipped catalog, so a kind added there is covered without a change
 * here. The tests that ask for meshes keep a HeadlessHost alive while they do so, because meshes
 * are cached per engine context.
 */
#include "game/demolition/BreakableModels.h"
#include "engine/backend/HeadlessHost.h"
#include "game/scenes/StageLoader.h"
#include "tests/game/scenes/StageFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace engine;
using game::BreakableKindDef;
using game::BreakableShape;
using game::CollectableMeshType;

namespace {

// The coin flag outranks the debris type: BuildingRed would give a building, but with coin set it
// gives a crystal. The coin rows guard that order of checks.
TEST(BreakableModels, EachKindGetsTheShapeOfItsDebris) {
    struct Case {
        CollectableMeshType type;
        bool coin;
        BreakableShape shape;
    };
    const Case cases[] = {
        {CollectableMeshType::BuildingBlue, false, BreakableShape::Building},
        {CollectableMeshType::Set3_Building2, false, BreakableShape::Building},
        {CollectableMeshType::TreeGreen, false, BreakableShape::Tree},
        {CollectableMeshType::Set2_Cactus, false, BreakableShape::Tree},
        {CollectableMeshType::Set5_Tree, false, BreakableShape::Tree},
        {CollectableMeshType::StoneGray, false, BreakableShape::Stone},
        {CollectableMeshType::StoneLightYellow, false, BreakableShape::Stone},
        {CollectableMeshType::Set4_Rock, false, BreakableShape::Stone},
        {CollectableMeshType::StoneYellow, true, BreakableShape::Crystal},
        {CollectableMeshType::BuildingRed, true, BreakableShape::Crystal},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::BreakableShapeOf({.collectableType = c.type, .coin = c.coin}), c.shape)
            << game::CollectableMeshTypeName(c.type);
    }
}

TEST(BreakableModels, EveryStageOfEveryShippedKindStandsInsideItsCell) {
    HeadlessHost host;
    const game::BreakableCatalogLoadResult loaded =
        game::LoadBreakableCatalog((game::test::ContentFolder() / "breakables.json").string());
    ASSERT_TRUE(loaded.ok());
    for (const BreakableKindDef& kind : loaded.catalog.kinds) {
        SCOPED_TRACE(kind.id);
        std::shared_ptr<Mesh> previous;
        for (int32_t stage = 0; stage < kind.damageStages; ++stage) {
            const std::shared_ptr<Mesh> mesh = game::BreakableStageMesh(kind, stage);
            // A fatal check, since the lines below dereference the mesh.
            ASSERT_NE(mesh, nullptr);
            EXPECT_GT(mesh->triangleCount(), 0);
            // One colour per vertex, so the two arrays must have the same length.
            EXPECT_EQ(mesh->colors().size(), mesh->vertices().size());
            const Bounds& box = mesh->bounds();
            EXPECT_NEAR(box.min().y, 0, 0.06f) << stage;
            EXPECT_LE(box.max().y, game::BreakableHeightOf(kind) + 0.4f) << stage;
            // The model is centred on its origin and the cell is one unit wide, so half a unit to
            // either side is the limit. It applies to fallen rubble as well as to the intact
            // model.
            EXPECT_LT(std::max(std::fabs(box.min().x), std::fabs(box.max().x)), 0.5f) << stage;
            EXPECT_LT(std::max(std::fabs(box.min().z), std::fabs(box.max().z)), 0.5f) << stage;
            // Neighbouring stages must differ in their vertices, or a stage change would not be
            // visible. Stage 0 has no predecessor and skips this.
            if (previous != nullptr) {
                EXPECT_NE(mesh->vertices(), previous->vertices()) << stage;
            }
            previous = mesh;
        }
        // The rubble of the last stage lies lower than the intact model stood.
        if (kind.damageStages > 1) {
            EXPECT_LT(game::BreakableStageMesh(kind, kind.damageStages - 1)->bounds().max().y,
                      game::BreakableStageMesh(kind, 0)->bounds().max().y);
        }
    }
}

// The stage's camera looks down on models that only turn about the vertical: a face looking straight down
// would only ever be culled, so the upright models (the grounds, the buildings, the standing trees) carry
// none. Pieces lying at a slant (rubble, a fallen arm) keep every face.
TEST(BreakableModels, NoMeshCarriesAFaceLookingStraightDown) {
    HeadlessHost host;
    const game::BreakableCatalogLoadResult loaded =
        game::LoadBreakableCatalog((game::test::ContentFolder() / "breakables.json").string());
    ASSERT_TRUE(loaded.ok());
    std::vector<std::shared_ptr<Mesh>> meshes{game::BreakableGroundMesh(BreakableShape::Building),
                                              game::BreakableGroundMesh(BreakableShape::Tree)};
    for (const BreakableKindDef& kind : loaded.catalog.kinds) {
        const BreakableShape shape = game::BreakableShapeOf(kind);
        // Number of leading stages that count as upright. A building of 4 stages gives 3, so
        // stages 0 to 2 are checked and its final rubble is not; a tree gives only its intact
        // stage 0; stones and crystals give none.
        const int32_t upright = shape == BreakableShape::Building ? kind.damageStages - 1
                                : shape == BreakableShape::Tree   ? 1
                                                                  : 0;
        for (int32_t stage = 0; stage < upright; ++stage) {
            meshes.push_back(game::BreakableStageMesh(kind, stage));
        }
    }
    // Keeps the loop below from passing on next to nothing: besides the two grounds, at least nine
    // stage meshes must have been collected.
    ASSERT_GT(meshes.size(), 10u);
    for (const std::shared_ptr<Mesh>& mesh : meshes) {
        SCOPED_TRACE(mesh->name);
        const auto& v = mesh->vertices();
        const auto& t = mesh->triangles();
        for (size_t i = 0; i < t.size(); i += 3) {
            // The winding order decides where a face looks. The corners (0,0,0), (1,0,0), (0,0,1)
            // give the cross product (0,-1,0), a face looking straight down, which fails. The
            // limit of -0.9999 leaves out only faces within about 0.8 degrees of that direction.
            const Vector3 face = Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]).Normalized();
            EXPECT_GT(face.y, -0.9999f) << "triangle " << i / 3;
        }
    }
}

TEST(BreakableModels, MeshesAreMadeOncePerContextAndStagesOutOfRangeAreClamped) {
    const BreakableKindDef kind{.collectableType = CollectableMeshType::TreeBlue, .damageStages = 2};
    // Declared outside the inner scope so the first mesh outlives its host. While it is held, its
    // address cannot be reused, which makes the final comparison of pointers meaningful.
    std::shared_ptr<Mesh> first;
    {
        HeadlessHost host;
        first = game::BreakableStageMesh(kind, 0);
        EXPECT_EQ(game::BreakableStageMesh(kind, 0), first);
        EXPECT_NE(game::BreakableStageMesh(kind, 1), first);
        // With two stages the valid indices are 0 and 1, so -3 becomes 0 and 9 becomes 1.
        EXPECT_EQ(game::BreakableStageMesh(kind, -3), first);
        EXPECT_EQ(game::BreakableStageMesh(kind, 9), game::BreakableStageMesh(kind, 1));
        EXPECT_EQ(game::BreakableGroundMesh(BreakableShape::Tree),
                  game::BreakableGroundMesh(BreakableShape::Tree));
        EXPECT_NE(game::BreakableGroundMesh(BreakableShape::Building),
                  game::BreakableGroundMesh(BreakableShape::Tree));
    }
    HeadlessHost host;
    EXPECT_NE(game::BreakableStageMesh(kind, 0), first);
}

} // namespace
