/*
 * Builds stages into a headless scene and checks the result: the order and position of the cells,
 * their links, the breakable for each map character and the refusal of an invalid stage. Most
 * tests use the fixture's Build, which passes a stage and the small catalog to BuildStageScene for
 * the host's active scene. The last test goes through SceneManager and BuildStage instead, to see
 * when the managers are installed and when they wake. Many expected numbers follow from the
 * two-ring stage, so its sizes and map can't change alone.
 */
#include "game/scenes/StageScene.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/grid/GridLayout.h"
#include "engine/log/LogCapture.h"
#include "engine/scene/SceneManager.h"
#include "game/demolition/BreakableObject.h"
#include "game/demolition/CoinBreakableObject.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridElement.h"
#include "game/scenes/StageBuild.h"
#include "tests/game/scenes/StageFixtures.h"
#include "tests/support/StageHarness.h"

#include <gtest/gtest.h>

using namespace engine;
using game::BreakableCatalog;
using game::BreakableObject;
using game::GridCell;
using game::GridLayerOf;
using game::StageDef;
using game::StageSceneObjects;

namespace {

/// A stage of two rings round an odd centre: 9 x 9 round 5 x 5, x from -4 to 4, y from -5 to 3.
StageDef TwoRingStage() {
    // The first row is y = 3 and the last is y = -5. Of the 32 outer cells only the last corner is
    // empty, while ring 1 holds a single breakable, the 'B' in the second column of the eighth
    // row, at cell (-3, -4). The layer table has an entry for each of the two rings.
    return {.name = "Two rings",
            .theme = game::DebrisSet::Plain,
            .gridSide = 9,
            .centreSide = 5,
            .legend = {{"A", "house_blue"}, {"B", "house_red"}, {"t", "tree_green"}, {"$", "crystal"}},
            .map = {"AAAAttBBB", //
                    "A.......B", //
                    "A.......$", //
                    "t.......B", //
                    "t.......B", //
                    "A.......B", //
                    "A.......B", //
                    "AB......B", //
                    "tttBBBBB."},
            .levelGridData = {.name = "Two_LayerData", .gridLayerData = {{1, 1.0f, 1.0f}, {2, 1.5f, 1.2f}}}};
}

struct StageSceneTest : ::testing::Test {
    // The test framework creates a new fixture for each test, so each one starts with its own host
    // and catalog.
    HeadlessHost host;
    BreakableCatalog catalog = game::test::SmallCatalog();

    StageSceneObjects Build(const StageDef& stage) {
        return game::test::BuildStageScene(host.engine().activeScene(), stage, catalog);
    }
};

TEST_F(StageSceneTest, CellsCoverTheGridRoundTheCentreWithTheOuterRingLast) {
    const StageDef stage = TwoRingStage();
    const StageSceneObjects built = Build(stage);
    ASSERT_TRUE(built.ok());
    ASSERT_EQ(built.cells.size(), 81u);
    EXPECT_EQ(built.cellsByPosition.size(), 81u);

    // The centre square comes first, under its own parent, then ring 1, then the 32 cells of ring 2.
    int previousLayer = 0;
    // The order splits the 81 cells into three runs: 0 to 24 are the 5 x 5 centre, 25 to 48 are
    // ring 1, and 49 to 80 are ring 2.
    for (size_t i = 0; i < built.cells.size(); ++i) {
        const GridCell& cell = *built.cells[i];
        const int layer = GridLayerOf(cell.gridPosition(), stage.centreSide);
        // The layer may stay the same or rise but never fall, so no inner cell can follow an outer
        // one.
        EXPECT_GE(layer, previousLayer);
        previousLayer = layer;
        // Comparing two booleans also fails when a ring cell is put under the centre's parent, not
        // just when a centre cell is missing there.
        EXPECT_EQ(i < 25, cell.transform().parent() == built.centerGridCellParent.Get()) << i;
        EXPECT_EQ(i >= 81 - 32, layer == 2) << i;
        EXPECT_TRUE(cell.transform().IsChildOf(built.grid->transform()));
    }
    EXPECT_EQ(built.centerGridCellParent->childCount(), 25);
    EXPECT_NE(built.CellAt({-4, -5}), nullptr);
    EXPECT_NE(built.CellAt({4, 3}), nullptr);
    // The highest y is 3 and the lowest x is -4, so this position and the next each lie one step
    // outside and must give null rather than a nearby cell.
    EXPECT_EQ(built.CellAt({4, 4}), nullptr);
    EXPECT_EQ(built.CellAt({-5, 0}), nullptr);
}

TEST_F(StageSceneTest, EachCellStandsWhereTheLayoutPutsItsCoordinates) {
    const StageSceneObjects built = Build(TwoRingStage());
    ASSERT_TRUE(built.ok());
    const GridLayout& layout = *built.layout;
    for (const auto& [position, cell] : built.cellsByPosition) {
        EXPECT_EQ(cell->gridPosition(), position);
        EXPECT_TRUE(cell->IsLinked());
        const Vector3 world = cell->transform().position();
        // The grid's x becomes the world's x and its y becomes the world's z; the ground is at
        // height 0.
        EXPECT_EQ(world,
                  (Vector3{position.x * game::STAGE_CELL_SIZE, 0, position.y * game::STAGE_CELL_SIZE}));
        // The way back has to give the same coordinates, or an object's position would lead to the
        // wrong cell.
        EXPECT_EQ(layout.WorldToCell(world), (Vector3Int{position.x, 0, position.y}));
        // A point off the centre and above the ground still belongs to the cell.
        EXPECT_EQ(layout.WorldToCell(world + Vector3{-0.45f, 2, 0.45f}),
                  (Vector3Int{position.x, 0, position.y}));
    }
}

TEST_F(StageSceneTest, NeighboursAreLinkedByCoordinatesAndMissingPastTheEdge) {
    const StageSceneObjects built = Build(TwoRingStage());
    ASSERT_TRUE(built.ok());
    // The cell with the lowest x and y, so its left and lower neighbours lie outside the grid
    // while the other three named here exist.
    const GridCell& corner = *built.CellAt({-4, -5});
    EXPECT_EQ(corner.upperCell(), built.CellAt({-4, -4}));
    EXPECT_EQ(corner.rightCell(), built.CellAt({-3, -5}));
    EXPECT_EQ(corner.upperRightCell(), built.CellAt({-3, -4}));
    EXPECT_EQ(corner.leftCell(), nullptr);
    EXPECT_EQ(corner.lowerCell(), nullptr);
    // Two or more cells away from the centre square's edge, so none of its neighbours may be
    // missing.
    const GridCell& centre = *built.CellAt({0, 0});
    EXPECT_EQ(centre.lowerLeftCell(), built.CellAt({-1, -1}));
    for (const Ref<GridCell>& neighbour : centre.GetCellNeighbors(true)) {
        EXPECT_NE(neighbour.Get(), nullptr);
    }
}

TEST_F(StageSceneTest, EveryMapCharacterBecomesABreakableOfItsKindInItsCell) {
    const StageDef stage = TwoRingStage();
    const StageSceneObjects built = Build(stage);
    ASSERT_TRUE(built.ok());

    size_t filled = 0;
    for (int32_t row = 0; row < stage.gridSide; ++row) {
        for (int32_t column = 0; column < stage.gridSide; ++column) {
            const char c = stage.map[static_cast<size_t>(row)][static_cast<size_t>(column)];
            // Turns the map's row and column into grid coordinates: row 0, column 0 is (-4, 3),
            // and a higher row means a lower y.
            const Vector2Int position = stage.CellAt(row, column);
            SCOPED_TRACE(position.ToString());
            GridCell* cell = built.CellAt(position);
            ASSERT_NE(cell, nullptr);
            if (c == game::EMPTY_CELL) {
                EXPECT_EQ(cell->GetCellElement(), nullptr);
                continue;
            }
            // Counted from the map itself, so the check after the loops catches breakables that no
            // character asked for. This map gives 32.
            ++filled;
            // The cast gives null both for an empty cell and for an occupant of another type, so
            // the assertion below catches either.
            auto* breakable = dynamic_cast<BreakableObject*>(cell->GetCellElement());
            ASSERT_NE(breakable, nullptr);
            EXPECT_EQ(breakable->name(),
                      stage.legend.at(std::string(1, c))); // objects are named after their kind
            // The link has to hold in both directions: the cell knows its element and the element
            // knows its cell.
            EXPECT_EQ(breakable->GetOwnerCell(), cell);
            EXPECT_EQ(cell->initialCellElement.Get(), breakable);
            EXPECT_EQ(breakable->transform().parent(), &cell->transform());
            EXPECT_EQ(breakable->transform().position(), cell->transform().position());
            EXPECT_TRUE(breakable->IsValidTarget());
        }
    }
    EXPECT_EQ(built.breakables.size(), filled);
    // Spot checks against the picture: the top-left house and the crystal on the right edge.
    EXPECT_EQ(built.CellAt({-4, 3})->GetCellElement()->name(), "house_blue");
    // The crystal kind is marked as a coin, which must select this class. Row 3, column 9 of the
    // map is x = 4 and y = 1.
    const auto* crystal = dynamic_cast<game::CoinBreakableObject*>(built.CellAt({4, 1})->GetCellElement());
    ASSERT_NE(crystal, nullptr);
}

/// An occupant that is not a breakable: to the grid, a road tile.
class RoadStandIn : public game::GridElement {};

TEST_F(StageSceneTest, BuiltGridCarriesTheStrandedCheckAcrossRings) {
    StageDef stage = TwoRingStage();
    stage.map[3][7] = 'A'; // a ring-1 house at (3, 0)...
    stage.map[3][8] = '.'; // ...and an empty outer cell at (4, 0) beyond it
    stage.map[2][7] = 'A'; // a ring-1 house at (3, 1), shielded by the crystal at (4, 1)
    const StageSceneObjects built = Build(stage);
    ASSERT_TRUE(built.ok());
    auto* road = SceneObject::Create("Road", &built.CellAt({4, 0})->transform())->AddComponent<RoadStandIn>();
    // Linked after the build, because the map can only place breakables and this occupant isn't
    // one.
    built.CellAt({4, 0})->LinkSceneElement(*road);

    auto* stranded = dynamic_cast<BreakableObject*>(built.CellAt({3, 0})->GetCellElement());
    auto* shielded = dynamic_cast<BreakableObject*>(built.CellAt({3, 1})->GetCellElement());
    ASSERT_NE(stranded, nullptr);
    ASSERT_NE(shielded, nullptr);
    // The check is called directly, so no play has to pass before it. The house at (3, 0) has the
    // road outside it and stops being a valid target, while the one at (3, 1) has the crystal
    // outside it and stays one.
    built.CellAt({3, 0})->CheckIfCellElementIsStranded();
    built.CellAt({3, 1})->CheckIfCellElementIsStranded();
    EXPECT_FALSE(stranded->IsValidTarget());
    EXPECT_TRUE(shielded->IsValidTarget());
}

TEST_F(StageSceneTest, StageThatFailsValidationIsRefusedAndNothingIsBuilt) {
    StageDef stage = TwoRingStage();
    // 'Q' isn't in the legend, so the stage fails validation with exactly one fault.
    stage.map[0][0] = 'Q';
    // Created before the build, since it has to be in place when the refusal is logged.
    LogCapture log(LogLevel::Error);
    const StageSceneObjects built = Build(stage);
    EXPECT_FALSE(built.ok());
    ASSERT_EQ(built.faults.size(), 1u);
    EXPECT_EQ(built.faults[0].place, "map row 1, column 1 (cell (-4, 3))");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "StageScene | stage refused: Two rings: map row 1, column 1"));
    // No grid and no cells may exist: validation has to come before the first object is created,
    // not stop halfway.
    EXPECT_EQ(built.grid.Get(), nullptr);
    EXPECT_TRUE(FindObjectsOfType<GridCell>(true).empty());
    host.Step(); // play goes on
}

/// Counts the cells under its object when it wakes, as a grid manager collects them.
class CellCounter : public Component {
public:
    // Keeps a reference, not a copy, so the entries land in the test's own journal.
    explicit CellCounter(std::vector<std::string>& journal) : journal_(journal) {}

protected:
    void Awake() override {
        journal_.push_back("awake with " +
                           std::to_string(sceneObject().GetComponentsInChildren<GridCell>(true).size()) +
                           " cells");
    }

private:
    // The journal is local to the test while the scene belongs to the longer-lived host, so this
    // may be used only while the test runs.
    std::vector<std::string>& journal_;
};

TEST_F(StageSceneTest, ManagersAreInstalledInOrderAndWakeWithTheWholeGridInPlace) {
    std::vector<std::string> journal;
    const std::vector<game::StageInstaller> managers = {
        [&](game::StageBuild& build) {
            // The cells already exist when an installer runs; the count of 81 in the journal shows
            // it.
            journal.push_back("grid manager for " + build.stage.name + " with " +
                              std::to_string(build.objects.cells.size()));
            // Adding the component doesn't wake it during the build: its entry comes after that of
            // the road manager, which is installed later.
            build.objects.grid->AddComponent<CellCounter>(journal);
        },
        [&](game::StageBuild& build) {
            journal.emplace_back("road manager");
            build.scene.Create("Roads");
        },
    };
    // The lambda refers to the test's local manager list, so the scene has to be loaded while the
    // test is running.
    SceneManager::SetBuildList(
        {{"Two rings", [&](Scene& scene) { game::BuildStage(scene, TwoRingStage(), catalog, managers); }}});
    SceneManager::LoadScene(0);
    // The journal and the active scene are read only after a step has followed the load request.
    host.Step();
    // The exact list fixes three things at once: installers run in the given order, each runs
    // once, and waking comes after the last of them.
    EXPECT_EQ(journal, (std::vector<std::string>{"grid manager for Two rings with 81", "road manager",
                                                 "awake with 81 cells"}));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Two rings");
    EXPECT_EQ(FindObjectsOfType<GridCell>().size(), 81u);
}

} // namespace
