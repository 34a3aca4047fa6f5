#include "game/grid/GridCell.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "game/grid/BreakableElement.h"
#include "game/grid/GridCellHost.h"
#include "game/grid/GridElement.h"
#include "game/toolkit/PoolingManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace engine;
using game::BreakableElement;
using game::GridCell;
using game::GridCellHost;
using game::GridElement;
using game::PoolingManager;
using game::PoolRecipe;
using game::StandardPoolable;
using Direction = GridCell::Direction;

namespace {

using Journal = std::vector<std::string>;

/// Stands in for the grid manager: cells by rounded world position, and a journal of notifications.
class TestGridHost : public Component, public GridCellHost {
public:
    // Only a reference is kept, so the journal must outlive this component.
    explicit TestGridHost(Journal& journal) : journal_(journal) {}

    // The references do not own the cells: one whose cell was destroyed reads as null, so GetCell
    // answers null for it just as for an unknown position.
    std::map<Vector2Int, Ref<GridCell>> cells;

    Vector2Int GetCellPos(const Vector3& worldPos) const override {
        // World z becomes grid y and height is dropped. Halves round away from zero, so a point at
        // (2.6, 5, -0.4) falls in cell (3, 0).
        return {static_cast<int>(std::lround(worldPos.x)), static_cast<int>(std::lround(worldPos.z))};
    }
    GridCell* GetCell(Vector2Int cellPos) const override {
        const auto found = cells.find(cellPos);
        return found != cells.end() ? found->second.Get() : nullptr;
    }
    void InvokeGridCellUpdatedEvent(GridCell& cell, GridElement* oldElement) override {
        // The old element's name is read during the call, so a cell has to notify the host while
        // the old element is still alive.
        journal_.push_back("updated " + cell.gridPosition().ToString() + " from " +
                           (oldElement != nullptr ? oldElement->name() : "none"));
    }

private:
    Journal& journal_;
};

/// A breakable whose standing the test sets, counting destroy calls.
class CountingBreakable : public BreakableElement {
public:
    bool valid = true;
    int destroyCalls = 0;

    bool IsValidTarget() const override { return valid; }
    // Only counts and turns the target invalid. The base version is not called, so the breakable
    // stays in its cell and the test can still inspect it and clear it afterwards.
    void DestroyBreakableObject() override {
        ++destroyCalls;
        valid = false;
    }
};

/// A pooled road tile: leaving its cell returns it to its pool, as road tiles do.
class TestRoadTile : public GridElement {
public:
    // Nothing resets this when the tile returns to its pool, so it counts over the tile's whole
    // life and not per placement.
    int initializeCalls = 0;

    void Initialize(GridCell* owner) override {
        GridElement::Initialize(owner);
        ++initializeCalls;
    }
    // Disposing instead of destroying keeps the object alive, which lets a test read a tile after
    // it has left its cell. It needs a StandardPoolable on the same object, so the recipe's
    // template adds both.
    void DestroyGridElement() override { GetComponent<StandardPoolable>()->Dispose(); }
};

/// A square grid of cells from -RADIUS to RADIUS on both axes, linked through the test host when the
/// cells first run, with a road tile pool.
struct GridCellTest : ::testing::Test {
    // Gives 13 cells a side, 169 in all, with the border at -6 and 6.
    static constexpr int RADIUS = 6;

    Journal journal; // outlives the host: teardown may still write to it
    HeadlessHost host;
    std::shared_ptr<PoolRecipe> roadRecipe = [] {
        auto recipe = std::make_shared<PoolRecipe>();
        recipe->name = "Road";
        recipe->startingPoolSize = 2;
        recipe->poolableTemplate = Template{"Road", [](SceneObject& root) {
                                                root.AddComponent<StandardPoolable>();
                                                root.AddComponent<TestRoadTile>();
                                            }};
        return recipe;
    }();
    TestGridHost* grid = nullptr;

    GridCellTest() {
        SceneObject* root = SceneObject::Create("Grid");
        grid = root->AddComponent<TestGridHost>(journal);
        root->AddComponent<PoolingManager>(std::vector<std::shared_ptr<PoolRecipe>>{roadRecipe});
        for (int y = -RADIUS; y <= RADIUS; ++y) {
            for (int x = -RADIUS; x <= RADIUS; ++x) {
                SceneObject* object =
                    SceneObject::Create("Cell " + Vector2Int{x, y}.ToString(), &root->transform());
                // The position is set before the cell component is added, since the host derives
                // the coordinates from it: cell (2, -3) stands at world (2, 0, -3).
                object->transform().SetPosition({static_cast<float>(x), 0, static_cast<float>(y)});
                grid->cells.emplace(Vector2Int{x, y}, object->AddComponent<GridCell>());
            }
        }
        host.Step(); // the cells start and link themselves
    }

    // Dereferences without a check, so both coordinates must lie between -RADIUS and RADIUS.
    GridCell& Cell(int x, int y) { return *grid->GetCell({x, y}); }

    // Puts a breakable under the cell and links it directly, bypassing ChangeCellElement. The host
    // is not notified, so the journal stays as it was.
    CountingBreakable& PutBreakable(int x, int y) {
        GridCell& cell = Cell(x, y);
        SceneObject* object =
            SceneObject::Create("Breakable " + Vector2Int{x, y}.ToString(), &cell.transform());
        auto* breakable = object->AddComponent<CountingBreakable>();
        cell.LinkSceneElement(*breakable);
        return *breakable;
    }

    // Goes through the cell's normal replacement path, so each call adds an "updated" line to the
    // journal. Tests that compare the journal later clear it first.
    TestRoadTile& PutRoad(int x, int y) {
        auto* road = dynamic_cast<TestRoadTile*>(Cell(x, y).ChangeCellElement(roadRecipe.get()));
        EXPECT_NE(road, nullptr);
        return *road;
    }

    /// The coordinates of each entry of a neighbour list (nothing for a null entry).
    static std::vector<std::optional<Vector2Int>> Positions(const std::vector<Ref<GridCell>>& list) {
        // Null entries are kept as empty optionals and not skipped, so a comparison checks the
        // length and order of the list as well as the cells in it.
        std::vector<std::optional<Vector2Int>> out;
        for (const Ref<GridCell>& cell : list) {
            out.push_back(cell ? std::optional(cell->gridPosition()) : std::nullopt);
        }
        return out;
    }
};

// --- Coordinates and neighbours ---

TEST_F(GridCellTest, FirstEnableTakesCoordinatesAndNeighboursFromTheGridManager) {
    GridCell& cell = Cell(2, -3);
    EXPECT_TRUE(cell.IsLinked());
    EXPECT_EQ(cell.gridPosition(), (Vector2Int{2, -3}));
    // Up means y + 1 and left means x - 1, so (2, -3) has (2, -2) above it and (1, -4) at its
    // lower left.
    EXPECT_EQ(cell.upperCell(), &Cell(2, -2));
    EXPECT_EQ(cell.lowerLeftCell(), &Cell(1, -4));
}

TEST_F(GridCellTest, NeighbourListsKeepTheirOrderAndLengthWithNullsAtTheBorder) {
    using P = std::optional<Vector2Int>;
    const P none = std::nullopt;
    struct Case {
        Vector2Int at;
        std::vector<P> withCorners;
    };
    const int r = RADIUS;
    // In the second row the cell (2, 6) lies on the top border: upper, upper-right and upper-left
    // are null but keep their slots, so lower-right (3, 5) is still the seventh entry.
    const std::vector<Case> cases = {
        // lower, upper, right, left, upper-right, upper-left, lower-right, lower-left
        {{0, 0},
         {P{{0, -1}}, P{{0, 1}}, P{{1, 0}}, P{{-1, 0}}, P{{1, 1}}, P{{-1, 1}}, P{{1, -1}}, P{{-1, -1}}}},
        {{2, r}, {P{{2, r - 1}}, none, P{{3, r}}, P{{1, r}}, none, none, P{{3, r - 1}}, P{{1, r - 1}}}},
        {{-r, 1}, {P{{-r, 0}}, P{{-r, 2}}, P{{-r + 1, 1}}, none, P{{-r + 1, 2}}, none, P{{-r + 1, 0}}, none}},
        {{-r, -r}, {none, P{{-r, -r + 1}}, P{{-r + 1, -r}}, none, P{{-r + 1, -r + 1}}, none, none, none}},
        {{r, r}, {P{{r, r - 1}}, none, none, P{{r - 1, r}}, none, none, none, P{{r - 1, r - 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.ToString());
        const GridCell& cell = Cell(c.at.x, c.at.y);
        EXPECT_EQ(Positions(cell.GetCellNeighbors(true)), c.withCorners);
        // Without corners the list is exactly the first four entries of the full one, in the same
        // order.
        EXPECT_EQ(Positions(cell.GetCellNeighbors(false)),
                  std::vector<P>(c.withCorners.begin(), c.withCorners.begin() + 4));
    }
}

TEST_F(GridCellTest, GetCellNeighborFollowsEachDirection) {
    const GridCell& cell = Cell(1, 1);
    const std::vector<std::pair<Direction, Vector2Int>> cases = {
        {Direction::Up, {1, 2}},         {Direction::Down, {1, 0}},       {Direction::Right, {2, 1}},
        {Direction::Left, {0, 1}},       {Direction::UpperRight, {2, 2}}, {Direction::UpperLeft, {0, 2}},
        {Direction::LowerRight, {2, 0}}, {Direction::LowerLeft, {0, 0}},
    };
    for (const auto& [direction, expected] : cases) {
        // Stops the test before the next line would dereference a null neighbour.
        ASSERT_NE(cell.GetCellNeighbor(direction), nullptr);
        EXPECT_EQ(cell.GetCellNeighbor(direction)->gridPosition(), expected);
    }
    // A value outside the named directions gives null, the same answer as a direction that leads
    // off the grid.
    EXPECT_EQ(cell.GetCellNeighbor(static_cast<Direction>(8)), nullptr);
    EXPECT_EQ(Cell(RADIUS, 0).GetCellNeighbor(Direction::Right), nullptr);
}

TEST_F(GridCellTest, NeighborsContainOnlyTheEightAroundTheCell) {
    const GridCell& cell = Cell(0, 0);
    EXPECT_TRUE(cell.NeighborsContain(&Cell(-1, -1)));
    EXPECT_TRUE(cell.NeighborsContain(&Cell(1, 0)));
    // A cell is not its own neighbour, and (2, 0) is already two steps away.
    EXPECT_FALSE(cell.NeighborsContain(&Cell(0, 0)));
    EXPECT_FALSE(cell.NeighborsContain(&Cell(2, 0)));
    EXPECT_FALSE(cell.NeighborsContain(nullptr));
}

TEST_F(GridCellTest, BreakableNeighbourIsSeenOnCornersAndEvenWhenDestroyed) {
    EXPECT_FALSE(Cell(0, 0).HasBreakableObjectAsNeighbor());
    PutRoad(1, 0);
    // A road tile next door does not count; only a breakable does.
    EXPECT_FALSE(Cell(0, 0).HasBreakableObjectAsNeighbor());
    // The breakable sits on a corner and is no longer a valid target, yet it counts: presence in
    // the cell decides, not its health.
    PutBreakable(-1, 1).valid = false;
    EXPECT_TRUE(Cell(0, 0).HasBreakableObjectAsNeighbor());
    EXPECT_FALSE(Cell(3, 3).HasBreakableObjectAsNeighbor());
}

// --- Occupant ---

TEST_F(GridCellTest, ChangeCellElementPlacesThePooledElementInTheCell) {
    GridCell& cell = Cell(3, -2);
    TestRoadTile& road = PutRoad(3, -2);
    EXPECT_EQ(cell.GetCellElement(), &road);
    EXPECT_EQ(road.GetOwnerCell(), &cell);
    EXPECT_EQ(road.initializeCalls, 1);
    EXPECT_EQ(road.transform().parent(), &cell.transform());
    EXPECT_EQ(road.transform().position(), cell.transform().position());
    EXPECT_EQ(road.transform().rotation(), Quaternion::Identity());
    EXPECT_FALSE(road.GetComponent<StandardPoolable>()->insidePool());
    // The cell was empty, so the single notification names no old element.
    EXPECT_EQ(journal, Journal{"updated (3, -2) from none"});
}

TEST_F(GridCellTest, ReplacedElementHearsOfItsEndAfterTheGridManagerAndGoesBackToItsPool) {
    GridCell& cell = Cell(0, -2);
    TestRoadTile& first = PutRoad(0, -2);
    first.GridElementDestroyedEvent.Subscribe([&] { journal.push_back("first destroyed"); });
    // Drops the line PutRoad wrote, leaving only what the replacement itself causes.
    journal.clear();

    GridElement* second = cell.ChangeCellElement(roadRecipe.get());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, &first);
    EXPECT_EQ(cell.GetCellElement(), second);
    // The order matters: the host hears of the change first and can still read the old element's
    // name, then the element raises its own destroyed event.
    EXPECT_EQ(journal, (Journal{"updated (0, -2) from Road", "first destroyed"}));
    EXPECT_TRUE(first.GetComponent<StandardPoolable>()->insidePool());
}

TEST_F(GridCellTest, EmptyingACellNotifiesAndDestroysTheOldElement) {
    GridCell& cell = Cell(4, 4);
    CountingBreakable& breakable = PutBreakable(4, 4);
    bool heard = false;
    breakable.GridElementDestroyedEvent.Subscribe([&] { heard = true; });
    // A tracking reference, because the plain one may not be used once the step below has
    // destroyed the object.
    const Ref<CountingBreakable> ref(breakable);

    EXPECT_EQ(cell.ChangeCellElement(nullptr), nullptr);
    EXPECT_EQ(cell.GetCellElement(), nullptr);
    EXPECT_TRUE(heard);
    EXPECT_EQ(journal, Journal{"updated (4, 4) from Breakable (4, 4)"});
    // Destruction is completed by the step, so the reference turns null only afterwards, while the
    // cell already reads empty before it.
    host.Step();
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(GridCellTest, RemoveOnLevelLoadEmptiesTheCellWithoutTellingTheGridOrCheckingNeighbours) {
    // (2, 0) would be stranded by a check: the road lies beyond the emptied (3, 0).
    CountingBreakable& inner = PutBreakable(2, 0);
    CountingBreakable& emptied = PutBreakable(3, 0);
    PutRoad(4, 0);
    bool heard = false;
    emptied.GridElementDestroyedEvent.Subscribe([&] { heard = true; });
    journal.clear();

    Cell(3, 0).RemoveCellElementOnLevelLoad();
    EXPECT_EQ(Cell(3, 0).GetCellElement(), nullptr);
    EXPECT_TRUE(heard);
    // The neighbour check after a normal emptying comes one frame later, so two frames give a
    // wrongly started one time to show.
    host.StepFrames(2);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(inner.destroyCalls, 0);
}

TEST_F(GridCellTest, RemoveGridElementRaisesItsEventAndLeavesTheCellLink) {
    GridCell& cell = Cell(1, 1);
    CountingBreakable& breakable = PutBreakable(1, 1);
    int heard = 0;
    breakable.GridElementDestroyedEvent.Subscribe([&] { ++heard; });
    breakable.RemoveGridElement();
    EXPECT_EQ(heard, 1);
    // The element is removed without going through its cell, so the cell still holds the link and
    // loses it only when the object really goes.
    EXPECT_EQ(cell.GetCellElement(), &breakable); // until the end of the frame
    host.Step();
    EXPECT_EQ(cell.GetCellElement(), nullptr); // the destroyed element reads as none
}

// --- Stranded breakables ---

TEST_F(GridCellTest, EmptyingABreakablesCellChecksItsNeighboursOneFrameLater) {
    CountingBreakable& inner = PutBreakable(2, 0);
    PutBreakable(3, 0);
    PutRoad(4, 0);
    // From (2, 0) the walk outwards now passes the emptied (3, 0) and meets the road at (4, 0), so
    // the check finds the inner breakable stranded.
    Cell(3, 0).ChangeCellElement(nullptr);
    EXPECT_EQ(inner.destroyCalls, 0); // the road of this frame may not be placed yet
    host.Step();
    EXPECT_EQ(inner.destroyCalls, 1);
}

TEST_F(GridCellTest, EmptyingARoadTilesCellChecksNoNeighbour) {
    CountingBreakable& inner = PutBreakable(2, 0);
    PutRoad(3, 0);
    PutRoad(4, 0);
    Cell(3, 0).ChangeCellElement(nullptr);
    // Waits longer than the one frame a check would take, so the zero below means that none was
    // started.
    host.StepFrames(3);
    EXPECT_EQ(inner.destroyCalls, 0);
    Cell(2, 0).CheckIfCellElementIsStranded(); // it would have been stranded
    EXPECT_EQ(inner.destroyCalls, 1);
}

// One layout for the stranded check: the breakable under test, what surrounds it and whether it
// should fall. The othersDestroyed flag applies to all other breakables of the case.
struct StrandedCase {
    const char* name;
    Vector2Int breakable;
    std::vector<Vector2Int> roads;
    std::vector<Vector2Int> otherBreakables;
    bool othersDestroyed;
    bool destroyed;
};

TEST_F(GridCellTest, StrandedCheckWalksOutwardsUntilARoadOrABreakable) {
    // The walk steps by the sign of each coordinate, away from (0, 0). From (3, 0) it visits (4,
    // 0), then (5, 0); from (-1, -2) it goes to (-2, -3), then (-3, -4). The first road met
    // strands the breakable, while another breakable or the edge ends the walk without harm.
    const std::vector<StrandedCase> cases = {
        {"road beyond an empty cell on the axis", {3, 0}, {{5, 0}}, {}, false, true},
        {"breakable before the road", {3, 0}, {{5, 0}}, {{4, 0}}, false, false},
        {"destroyed breakable before the road still shields", {-3, 0}, {{-5, 0}}, {{-4, 0}}, true, false},
        {"road on the diagonal", {2, 2}, {{4, 4}}, {}, false, true},
        {"road beside the diagonal is not on the walk", {2, 2}, {{3, 2}, {2, 3}}, {}, false, false},
        {"lower-left diagonal", {-1, -2}, {{-3, -4}}, {}, false, true},
        {"straight down the y axis", {0, -2}, {{0, -6}}, {}, false, true},
        {"no road before the edge", {0, 3}, {{1, 4}}, {}, false, false},
        {"road inwards does not count", {3, 0}, {{2, 0}}, {}, false, false},
    };
    for (const StrandedCase& c : cases) {
        SCOPED_TRACE(c.name);
        CountingBreakable& target = PutBreakable(c.breakable.x, c.breakable.y);
        for (const Vector2Int at : c.otherBreakables) {
            PutBreakable(at.x, at.y).valid = !c.othersDestroyed;
        }
        for (const Vector2Int at : c.roads) {
            PutRoad(at.x, at.y);
        }

        // Called directly, the check acts at once, so no frame has to pass before the count is
        // read.
        Cell(c.breakable.x, c.breakable.y).CheckIfCellElementIsStranded();
        EXPECT_EQ(target.destroyCalls, c.destroyed ? 1 : 0);

        // Clear the grid for the next case.
        Cell(c.breakable.x, c.breakable.y).RemoveCellElementOnLevelLoad();
        for (const Vector2Int at : c.otherBreakables) {
            Cell(at.x, at.y).RemoveCellElementOnLevelLoad();
        }
        for (const Vector2Int at : c.roads) {
            Cell(at.x, at.y).RemoveCellElementOnLevelLoad();
        }
        // Lets the removed breakables be destroyed before the next layout uses the same cells. The
        // removals above start no neighbour checks that could spill into it.
        host.Step();
    }
}

TEST_F(GridCellTest, StrandedCheckLeavesABreakableWithoutHealthAlone) {
    CountingBreakable& breakable = PutBreakable(3, 0);
    // The road at (4, 0) would strand this breakable on the first step of the walk, so only its
    // invalid state can be what spares it.
    breakable.valid = false;
    PutRoad(4, 0);
    Cell(3, 0).CheckIfCellElementIsStranded();
    EXPECT_EQ(breakable.destroyCalls, 0);
}

TEST_F(GridCellTest, StrandedCheckOnTheCentreCellLogsDirectionIsZero) {
    CountingBreakable& breakable = PutBreakable(0, 0);
    PutRoad(1, 0);
    LogCapture log(LogLevel::Error);
    // At (0, 0) both coordinates are zero and there is no way outwards to walk, so the check
    // reports an error and leaves the breakable alone, even with a road beside it.
    Cell(0, 0).CheckIfCellElementIsStranded();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Direction is zero"));
    EXPECT_EQ(breakable.destroyCalls, 0);
}

TEST_F(GridCellTest, CellWithoutGridManagerStaysUnlinkedAndSaysSo) {
    LogCapture log(LogLevel::Error);
    // Created without a parent, so it does not sit under the fixture's grid. That grid exists in
    // the scene, but the cell does not pick it up.
    SceneObject* stray = SceneObject::Create("Stray");
    stray->AddComponent<GridCell>();
    host.Step();
    EXPECT_FALSE(stray->GetComponent<GridCell>()->IsLinked());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GridCell | 'Stray' has no grid manager"));
}

} // namespace

namespace {

// --- Editor marker ---

TEST(GridCellMarker, MarkerIsHiddenInPlayAndShowsWhetherTheDesignerFilledTheCell) {
    // Uses its own bare host without any grid: the marker material depends on the cell's occupant
    // alone, not on being linked.
    HeadlessHost host;
    const auto empty = std::make_shared<Material>(Shader::TOON_OPAQUE);
    const auto occupied = std::make_shared<Material>(Shader::TOON_TRANSPARENT);
    SceneObject* object = SceneObject::Create("Cell");
    auto* marker = object->AddComponent<MeshRenderer>();
    auto* cell = object->AddComponent<GridCell>();
    // Checked before any step, so the renderer is hidden as soon as the cell is added. The
    // renderer has to be on the object by then.
    EXPECT_FALSE(marker->enabled());

    cell->cellMaterial = empty;
    cell->transparentCellMaterial = occupied;
    cell->UpdateEditorMaterial();
    EXPECT_EQ(marker->sharedMaterial(), empty);

    SceneObject* house = SceneObject::Create("House", &object->transform());
    cell->LinkSceneElement(*house->AddComponent<CountingBreakable>());
    // Linking an element does not need to refresh the marker here; the test asks for the update
    // itself after each change.
    cell->UpdateEditorMaterial();
    EXPECT_EQ(marker->sharedMaterial(), occupied);
}

} // namespace
