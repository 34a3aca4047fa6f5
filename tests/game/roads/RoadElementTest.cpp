/*
 * Checks road tiles at three levels: a single tile built from its template in a bare headless
 * host, the meshes by themselves, and tiles set into the cells of a built stage. The single-tile
 * tests share a fixture that gives each test a new host and tile, and they step the host to let
 * time pass. The grid test needs a whole stage, because whether a corner shows its pavement
 * depends on the cells around it.
 */
#include "game/roads/RoadElement.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/math/Quaternion.h"
#include "engine/render/MeshFilter.h"
#include "game/roads/RoadModels.h"
#include "game/toolkit/Pooling.h"
#include "tests/game/roads/RoadFixtures.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using engine::Vector3;

// Compares component by component with a tolerance, since the values come out of float rotations
// and tweens. A failure is reported at these lines, not at the caller's.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

struct RoadTileTest : ::testing::Test {
    // Must stay declared before the tile: members are initialised in order, and the tile is
    // instantiated into this host's scene.
    engine::HeadlessHost host;
    RoadElement* tile = engine::Instantiate(MakeRoadTileTemplate())->GetComponent<RoadElement>();
};

TEST_F(RoadTileTest, TemplateBuildsAPooledTileWithTheStraightAndTheCornerModel) {
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->poolable.Get(), tile->GetComponent<StandardPoolable>());
    // The order is fixed: index 0 is the straight model and index 1 the corner. The tests below
    // pick the models by these indices.
    ASSERT_EQ(tile->roadModels.size(), 2u);
    EXPECT_EQ(tile->roadModels[0]->transform().parent(), tile->roadModelParent.Get());
    EXPECT_EQ(tile->roadModels[1]->transform().childCount(), 1); // the pavement on the bend's outer side
    EXPECT_EQ(tile->initialModelPos, Vector3::Zero());
    EXPECT_EQ(tile->roadModelParent->localScale(), Vector3::One() * RoadElement::MODEL_SCALE);
}

TEST_F(RoadTileTest, DirectionPicksTheModelAndTurnsItOntoItsNeighbours) {
    struct Case {
        Vector3 from;
        Vector3 to;
        RoadElement::RoadType type;
    };
    using Type = RoadElement::RoadType;
    for (const Case c :
         {Case{{0, 0, 1}, {0, 0, -1}, Type::Straight}, Case{{1, 0, 0}, {-1, 0, 0}, Type::Straight},
          Case{{0, 0, -1}, {0, 0, 1}, Type::Straight}, Case{{-1, 0, 0}, {1, 0, 0}, Type::Straight},
          Case{{-1, 0, 0}, {0, 0, -1}, Type::Corner}, Case{{1, 0, 0}, {0, 0, 1}, Type::Corner},
          Case{{0, 0, 1}, {-1, 0, 0}, Type::Corner}, Case{{0, 0, -1}, {1, 0, 0}, Type::Corner}}) {
        SCOPED_TRACE(c.from.ToString() + " " + c.to.ToString());
        tile->SetRoadDirection(c.from, c.to);
        EXPECT_EQ(tile->roadType(), c.type);
        EXPECT_EQ(tile->roadModels[0]->activeSelf(), c.type == Type::Straight);
        EXPECT_EQ(tile->roadModels[1]->activeSelf(), c.type == Type::Corner);
        const engine::Quaternion rotation = tile->transform().rotation();
        // The straight case can't use the diagonal: opposite neighbours such as (0, 0, 1) and (0,
        // 0, -1) add up to zero, which has no direction. For the corner from (-1, 0, 0) to (0, 0,
        // -1) the sum is (-1, 0, -1), about (-0.707, 0, -0.707) once normalised.
        if (c.type == Type::Straight) {
            // The straight model points at the previous tile.
            ExpectNear(rotation * tile->initialStraightDir, c.from);
        } else {
            // The corner's inner diagonal points between the two neighbours.
            ExpectNear(rotation * tile->intialCornerDir.Normalized(), (c.from + c.to).Normalized());
        }
        ExpectNear(rotation * Vector3::Up(), Vector3::Up()); // no tilt
    }
}

TEST_F(RoadTileTest, PlacedTilePopsInWithAScaleAndAJumpIntoPlace) {
    tile->Initialize(nullptr);
    engine::Transform& holder = *tile->roadModelParent;
    EXPECT_EQ(holder.localScale(), Vector3::Zero());
    ExpectNear(holder.localPosition(), tile->initialModelPos + Vector3{0, RoadElement::SPAWN_HEIGHT, 0});
    // Midway only a scale above zero is required, so the shape of the easing is left open.
    host.StepSeconds(0.5);
    EXPECT_GT(holder.localScale().x, 0.0f);
    host.StepSeconds(0.9); // past 1 s of scale and 0.25 + 1 s of jump
    ExpectNear(holder.localScale(), Vector3::One() * RoadElement::MODEL_SCALE);
    ExpectNear(holder.localPosition(), tile->initialModelPos);

    // Placed again at once (straight from the pool): it pops in anew, its old tweens gone.
    tile->Initialize(nullptr);
    // The scale had reached its full value just above, so zero here shows that Initialize itself
    // resets it.
    EXPECT_EQ(holder.localScale(), Vector3::Zero());
    host.StepSeconds(1.4);
    ExpectNear(holder.localScale(), Vector3::One() * RoadElement::MODEL_SCALE);
}

TEST_F(RoadTileTest, TileFromNoPoolIsDestroyedWhenItLeavesItsCell) {
    // The Ref reads null once the tile is destroyed, whereas the raw pointer would dangle.
    engine::Ref<RoadElement> ref(tile);
    tile->DestroyGridElement();
    host.Step();
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST(RoadModels, ModelsCoverOneCellAtTheHoldersScaleAndLieOnTheGround) {
    for (const auto& mesh : {BuildStraightRoadMesh(), BuildCornerRoadMesh(), BuildCornerPavementMesh()}) {
        SCOPED_TRACE(mesh->name);
        ASSERT_GT(mesh->triangleCount(), 0);
        const engine::Bounds bounds = mesh->bounds();
        EXPECT_GE(bounds.min().x, -ROAD_MODEL_SIDE / 2 - 1e-5f);
        EXPECT_LE(bounds.max().x, ROAD_MODEL_SIDE / 2 + 1e-5f);
        EXPECT_GE(bounds.min().z, -ROAD_MODEL_SIDE / 2 - 1e-5f);
        EXPECT_LE(bounds.max().z, ROAD_MODEL_SIDE / 2 + 1e-5f);
        EXPECT_GE(bounds.min().y, -1e-5f);
        // One colour for each vertex.
        EXPECT_EQ(mesh->colors().size(), mesh->vertices().size());
    }
    // The slabs span the whole cell; the pavement sits in the bend's outer (+x, +z) corner, above the slab.
    EXPECT_NEAR(BuildStraightRoadMesh()->bounds().size().x, ROAD_MODEL_SIDE, 1e-5f);
    EXPECT_NEAR(BuildCornerRoadMesh()->bounds().size().z, ROAD_MODEL_SIDE, 1e-5f);
    const engine::Bounds pavement = BuildCornerPavementMesh()->bounds();
    EXPECT_GT(pavement.min().x, 0.0f);
    EXPECT_GT(pavement.min().z, 0.0f);
    EXPECT_GT(pavement.max().y, ROAD_SLAB_HEIGHT);
}

TEST(RoadTileOnTheGrid, CornerShowsItsPavementOnlyWhereABreakableTouchesItAndNeverInAGridCorner) {
    // Cells run from -4 to 3 on both axes and the centre from -2 to 1, so the first ring of
    // breakables lies at -3 and 2.
    test::RoadStage stage{test::FilledStage(8, 4)};
    stage.WaitForFirstLoop();
    const auto pavementShown = [&stage](engine::Vector2Int cell) {
        auto* tile = dynamic_cast<RoadElement*>(stage.Cell(cell).GetCellElement());
        EXPECT_NE(tile, nullptr) << cell.ToString();
        // Reads the pavement's own flag, whether or not the corner model above it is active.
        return tile != nullptr && tile->roadModels[1]->transform().GetChild(0)->sceneObject().activeSelf();
    };
    const auto place = [&stage](engine::Vector2Int cell, engine::Vector2Int from, engine::Vector2Int to) {
        auto* tile =
            dynamic_cast<RoadElement*>(stage.Cell(cell).ChangeCellElement(stage.roads->roadRecipe.get()));
        // A failed assert leaves only this lambda; the test itself carries on.
        ASSERT_NE(tile, nullptr);
        tile->SetRoadDirection(stage.Cell(from).transform().position(),
                               stage.Cell(to).transform().position());
        EXPECT_EQ(tile->roadType(), RoadElement::RoadType::Corner);
    };
    // The loop's corners round the centre touch the first ring.
    EXPECT_TRUE(pavementShown({-2, -2}));
    EXPECT_TRUE(pavementShown({1, 1}));
    // A corner cell of the grid, and a bend in the open inside the loop.
    place({-4, -4}, {-4, -3}, {-3, -4});
    place({-1, -1}, {-1, 0}, {0, -1});
    // All three neighbours of (-4, -4) hold breakables, so only its place in the grid's corner can
    // hide the pavement. The eight cells round (-1, -1) all lie in the empty centre.
    EXPECT_FALSE(pavementShown({-4, -4}));
    EXPECT_FALSE(pavementShown({-1, -1}));
    // A bend on the edge of the grid, not in its corner, with breakables beside it.
    place({-4, 0}, {-4, 1}, {-3, 0});
    // On the outer side of this bend only (-4, -1) is on the grid, and it holds a breakable; x =
    // -5 is outside.
    EXPECT_TRUE(pavementShown({-4, 0}));
}

} // namespace
} // namespace game
