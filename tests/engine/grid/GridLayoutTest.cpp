/*
 * Checks how a GridLayout converts between world points, local points and integer cells, first on
 * values worked out by hand and then as a round trip over thousands of cells. The fixture puts the
 * layout on a scene object with a chosen position, turn and scale, so cell size and transform are
 * tested together. The parameterized suite repeats the round trip with sizes, origins and turns
 * that make floats round, where a corner could slip into the neighbouring cell. Every test has its
 * HeadlessHost before it creates a scene object.
 */
#include "engine/grid/GridLayout.h"
#include "../math/MathExpect.h"
#include "engine/backend/HeadlessHost.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace engine;

namespace {

struct GridLayoutTest : ::testing::Test {
    HeadlessHost host;

    // The defaults leave the object unmoved, unturned and unscaled, so a test names only what it
    // varies. The object starts without a parent, so its local scale is also its world scale.
    static GridLayout* Layout(const Vector3& cellSize, const Vector3& origin = {}, const Vector3& euler = {},
                              const Vector3& scale = {1, 1, 1}) {
        SceneObject* object = SceneObject::Create("Grid");
        object->transform().SetPosition(origin);
        object->transform().SetEulerAngles(euler);
        object->transform().SetLocalScale(scale);
        return object->AddComponent<GridLayout>(cellSize);
    }
};

TEST_F(GridLayoutTest, WorldToCellRoundsEveryAxisDown) {
    GridLayout* grid = Layout({2, 1, 0.5f}, {10, 0, -3});
    EXPECT_EQ(grid->WorldToCell({10, 0, -3}), (Vector3Int{0, 0, 0}));
    EXPECT_EQ(grid->WorldToCell({11.99f, 0.99f, -2.51f}), (Vector3Int{0, 0, 0}));
    // A cell owns its lower edge and not its upper one: (12 - 10) / 2 is exactly 1, so x already
    // belongs to cell 1.
    EXPECT_EQ(grid->WorldToCell({12, 1, -2.5f}), (Vector3Int{1, 1, 1}));
    // Just below the origin the cell is -1: (9.99 - 10) / 2 is about -0.005, which truncation
    // towards zero would wrongly put in cell 0.
    EXPECT_EQ(grid->WorldToCell({9.99f, -0.01f, -3.01f}), (Vector3Int{-1, -1, -1}));
    EXPECT_EQ(grid->WorldToCell({6, -2.5f, -4}), (Vector3Int{-2, -3, -2}));
}

TEST_F(GridLayoutTest, CellToWorldIsTheCornerAndTheCentreIsHalfACellOn) {
    GridLayout* grid = Layout({2, 1, 0.5f}, {10, 0, -3});
    EXPECT_TRUE(test::VectorsNear(grid->CellToWorld({0, 0, 0}), {10, 0, -3}, 0));
    // The corner is origin plus cell times size: 10 + 3 x 2 = 16 and -3 - 4 x 0.5 = -5. The centre
    // adds half a cell, (1, 0.5, 0.25).
    EXPECT_TRUE(test::VectorsNear(grid->CellToWorld({3, -1, -4}), {16, -1, -5}, 1e-6f));
    EXPECT_TRUE(test::VectorsNear(grid->GetCellCenterWorld({3, -1, -4}), {17, -0.5f, -4.75f}, 1e-6f));
    EXPECT_EQ(grid->WorldToCell(grid->GetCellCenterWorld({3, -1, -4})), (Vector3Int{3, -1, -4}));
}

TEST_F(GridLayoutTest, ATurnedScaledLayoutPlacesCellsAsItsTransformDoes) {
    SceneObject* parent = SceneObject::Create("Stage");
    parent->transform().SetPosition({5, 1, 5});
    parent->transform().SetEulerAngles({0, 30, 0});
    GridLayout* grid = Layout({1.5f, 1, 2}, {}, {}, {2, 1, 1});
    grid->transform().SetParent(&parent->transform(), false);
    grid->transform().SetLocalEulerAngles({0, 60, 0});

    for (const Vector3Int cell : {Vector3Int{0, 0, 0}, Vector3Int{4, 0, -3}, Vector3Int{-7, 2, 9}}) {
        // The expected corner is worked out separately from CellToWorld: cell (4, 0, -3) has the
        // local point (6, 0, -6), which the transform then turns and scales.
        const Vector3 local = Vector3::Scale(cell.ToVector3(), grid->cellSize);
        EXPECT_TRUE(
            test::VectorsNear(grid->CellToWorld(cell), grid->transform().TransformPoint(local), 1e-4f));
        // The centre lies half a cell from every boundary, so small rounding errors in the turn
        // cannot change the cell.
        EXPECT_EQ(grid->WorldToCell(grid->GetCellCenterWorld(cell)), cell);
    }
    // A quarter turn in all (30 + 60): the layout x runs along world -z, 1.5 x scale 2 = 3 units a cell.
    EXPECT_TRUE(
        test::VectorsNear(grid->CellToWorld({1, 0, 0}) - grid->CellToWorld({0, 0, 0}), {0, 0, -3}, 1e-5f));
}

struct RoundTripCase {
    // Also becomes the suffix of the generated test name, so it must be unique and hold only
    // letters, digits or underscores.
    std::string name;
    Vector3 cellSize;
    Vector3 origin;
    Vector3 euler;
    Vector3 scale;
};

// GoogleTest finds this by argument lookup and prints the case by name in its messages.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class GridLayoutRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(GridLayoutRoundTrip, WorldToCellUndoesCellToWorldForEveryCell) {
    const RoundTripCase& c = GetParam();
    HeadlessHost host;
    SceneObject* object = SceneObject::Create("Grid");
    object->transform().SetPosition(c.origin);
    object->transform().SetEulerAngles(c.euler);
    object->transform().SetLocalScale(c.scale);
    auto* grid = object->AddComponent<GridLayout>(c.cellSize);

    std::vector<Vector3Int> cells;
    for (int x : {-100000, -4097, -1000, -7, -1, 0, 1, 3, 10, 999, 4096, 100000}) {
        // Integer division truncates towards zero, so the axes get unrelated values of mixed sign:
        // x = -4097 gives (-4097, 1365, -585).
        cells.push_back({x, -x / 3, x / 7});
        cells.push_back({-x, x, 0});
    }
    RandomSource& random = host.engine().random();
    for (int i = 0; i < 3000; ++i) {
        cells.push_back({random.Range(-20000, 20000), random.Range(-50, 50), random.Range(-20000, 20000)});
    }
    for (const Vector3Int& cell : cells) {
        // A corner is the hardest point to convert back, as it lies right on a cell boundary and
        // the smallest rounding downwards would give the cell before. The local check below leaves
        // the transform out, which tells an error in the cell size from one in the turn.
        ASSERT_EQ(grid->WorldToCell(grid->CellToWorld(cell)), cell) << cell.ToString();
        ASSERT_EQ(grid->LocalToCell(grid->CellToLocal(cell)), cell) << cell.ToString();
    }
}

// Cell sizes and origins that are not exact in binary make the world corners round; the rows with turns
// make every world axis mix all three layout axes.
INSTANTIATE_TEST_SUITE_P(
    Table, GridLayoutRoundTrip,
    ::testing::Values(
        RoundTripCase{"UnitCells", {1, 1, 1}, {}, {}, {1, 1, 1}},
        RoundTripCase{"InexactSizeAndOrigin", {0.3f, 0.7f, 0.1f}, {1234.56f, -7.89f, 0.01f}, {}, {1, 1, 1}},
        RoundTripCase{"CityCells", {2.5f, 1, 2.5f}, {-31.25f, 0, -31.25f}, {}, {1, 1, 1}},
        RoundTripCase{"Turned", {1.1f, 0.9f, 1.3f}, {3.3f, 1.7f, -9.1f}, {10, 37, -23}, {1, 1, 1}},
        RoundTripCase{"TurnedAndScaled", {0.5f, 2, 0.25f}, {100.1f, 0, 55.5f}, {0, 90, 0}, {3, 0.5f, -2}}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

TEST_F(GridLayoutTest, AZeroSizedAxisPutsEveryPointInCellZeroAlongIt) {
    GridLayout* grid = Layout({1, 0, 1});
    // Dividing 40 by a size of zero has no usable result, so the axis counts as cell 0. Going
    // back, cell 7 times size 0 is 0 as well.
    EXPECT_EQ(grid->WorldToCell({2.5f, 40, -0.5f}), (Vector3Int{2, 0, -1}));
    EXPECT_TRUE(test::VectorsNear(grid->CellToWorld({2, 7, -1}), {2, 0, -1}, 0));
}

TEST_F(GridLayoutTest, PointsBeyondTheIntRangeClampAndNaNGivesZero) {
    GridLayout* grid = Layout({1, 1, 1});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Converting a float outside the int range, or a NaN, to int is undefined in C++, so these
    // have to be handled before the cast.
    EXPECT_EQ(grid->WorldToCell({1e20f, -1e20f, nan}),
              (Vector3Int{std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0}));
}

} // namespace
