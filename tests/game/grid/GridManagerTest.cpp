/*
 * Drives the grid manager through whole built stages, from registering cells and handing out layer
 * multipliers to recording damage and restoring it after a restart. Hits and emptied cells flow
 * through the manager's events into one record, which the progress saver writes to disk after a
 * delay. The restore tests play a session on a temporary folder, close that host and open another
 * on the same folder. Restoring has two stages: the saved cells come back first, and only then may
 * the destroyed breakables be replayed.
 */
#include "game/grid/GridManager.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/files/FileSystem.h"
#include "engine/grid/GridLayout.h"
#include "engine/log/LogCapture.h"
#include "engine/physics/Collider.h"
#include "game/demolition/BreakableObject.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridData.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/persistence/SaveUtility.h"
#include "game/roads/PathManager.h"
#include "game/services/Analytics.h"
#include "tests/game/grid/GridManagerFixture.h"
#include "tests/game/scenes/StageFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace engine;
using game::BreakableObject;
using game::BreakableObjectData;
using game::GridCell;
using game::GridData;
using game::GridElement;
using game::GridLayerOf;
using game::GridManager;
using game::LevelProgressSaver;
using game::StageDef;
using game::StageSceneObjects;
using game::test::BreakableAt;
using game::test::Hammer;

namespace {

struct GridManagerTest : ::testing::Test {
    HeadlessHost host;

    // Builds into this fixture's host with the usual managers unless told otherwise. A failed
    // build is reported but does not stop the test.
    StageSceneObjects Build(const StageDef& stage,
                            std::vector<game::StageInstaller> managers = game::test::GridStageManagers()) {
        StageSceneObjects built = game::test::BuildStageScene(host.engine().activeScene(), stage,
                                                              game::test::SmallCatalog(), managers);
        EXPECT_TRUE(built.ok());
        return built;
    }
    // Reads the shared instance, which exists only once a stage with a grid manager has been
    // built.
    GridManager& manager() { return *GridManager::instance; }
};

// --- Cells and layers ---

TEST_F(GridManagerTest, RegistersEveryCellUnderItsCoordinatesAndMapsThemBothWays) {
    const StageSceneObjects built = Build(game::test::TwoRingStage());
    EXPECT_EQ(manager().centerGridSize(), 4);
    EXPECT_EQ(manager().totalGridSize(), 8);
    EXPECT_EQ(manager().gridCells().size(), 64u);
    for (const auto& [position, cell] : built.cellsByPosition) {
        EXPECT_EQ(manager().GetCell(position), cell.Get());
        EXPECT_EQ(manager().GetCellPos(manager().GetWorldPos(position)), position);
        // Height is ignored, and any point of the cell maps to it.
        EXPECT_EQ(manager().GetCellPos(cell->transform().position() + Vector3{0.4f, 3, -0.4f}), position);
    }
    // The cells of an 8 x 8 stage run from -4 to 3 on both axes, so 4 and -5 are the first
    // coordinates outside.
    EXPECT_EQ(manager().GetCell({4, 0}), nullptr);
    EXPECT_EQ(manager().GetCell({-5, -5}), nullptr);
}

TEST(GridManager, RingCellsTakeTheMultipliersOfTheirLayerAndTheCentreKeepsOne) {
    // Even and odd centres: for an odd side the extra row of the centre lies below the x axis.
    struct Case {
        int32_t gridSide;
        int32_t centreSide;
    };
    // Both sizes leave two rings round the centre: (8 - 4) / 2 and (9 - 5) / 2. The layer table is
    // given with layer 2 before layer 1, so the result may not depend on its order.
    for (const Case c : {Case{8, 4}, Case{9, 5}}) {
        SCOPED_TRACE(c.centreSide);
        // Each case gets its own host, so the grid manager of one size is gone before the next is
        // built.
        HeadlessHost local;
        const StageSceneObjects built = game::test::BuildStageScene(
            local.engine().activeScene(),
            game::test::EmptyStage(c.gridSide, c.centreSide,
                                   {.name = "Layers", .gridLayerData = {{2, 2.5f, 1.4f}, {1, 1.5f, 1.2f}}}),
            {}, game::test::GridStageManagers());
        ASSERT_TRUE(built.ok());
        for (const auto& [position, cell] : built.cellsByPosition) {
            const int32_t layer = GridLayerOf(position, c.centreSide);
            // Layer 0 is the centre and has no table entry; its cells keep a multiplier of 1.
            EXPECT_FLOAT_EQ(cell->maxHealthMultiplier, layer == 0   ? 1.0f
                                                       : layer == 1 ? 1.5f
                                                                    : 2.5f)
                << position.ToString();
            EXPECT_FLOAT_EQ(cell->collectableAmountMultiplier, layer == 0   ? 1.0f
                                                               : layer == 1 ? 1.2f
                                                                            : 1.4f)
                << position.ToString();
        }
    }
}

TEST_F(GridManagerTest, AFourByFourCentreHasItsRingsWhereTheLayerTablePutsThem) {
    const StageSceneObjects built = Build(game::test::EmptyStage(
        10, 4, {.name = "Layers", .gridLayerData = {{1, 1.5f, 1}, {2, 2.5f, 1}, {3, 3.5f, 1}}}));
    // The even centre spans -2 to 1, so it is not symmetric: the first ring starts at 2 on the
    // positive side but at -3 on the negative one. By the same count (0, -4) is in ring 2 and (-5,
    // 4) in ring 3.
    EXPECT_FLOAT_EQ(built.CellAt({2, 0})->maxHealthMultiplier, 1.5f);
    EXPECT_FLOAT_EQ(built.CellAt({-3, 0})->maxHealthMultiplier, 1.5f);
    EXPECT_FLOAT_EQ(built.CellAt({0, -4})->maxHealthMultiplier, 2.5f);
    EXPECT_FLOAT_EQ(built.CellAt({-5, 4})->maxHealthMultiplier, 3.5f);
    EXPECT_FLOAT_EQ(built.CellAt({1, 1})->maxHealthMultiplier, 1.0f);
}

TEST_F(GridManagerTest, ALayerWithoutATableEntryLogsAnErrorAndLeavesTheRemainingCellsAsTheyWere) {
    const StageSceneObjects built = Build(game::test::TwoRingStage());
    for (const Ref<GridCell>& cell : built.cells) {
        // A marker value that occurs neither in the table nor as the default, so any write by the
        // manager would show.
        cell->maxHealthMultiplier = 7;
    }
    // With layer 1 gone from the table, a cell of ring 1 finds no entry at or below its own layer.
    // The entry for layer 2 cannot stand in for it.
    manager().levelGridDataSO.gridLayerData = {{2, 2.5f, 1.4f}};
    LogCapture log;
    manager().UpdateLevelGridCellData();
    // One error for the whole update, although ring 1 has 20 cells: the update ends at the first
    // failure and does not go on to repeat it.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "GridManager | layer table 'Two_LayerData' has no entry at or below layer 1"));
    for (const Ref<GridCell>& cell : built.cells) {
        EXPECT_FLOAT_EQ(cell->maxHealthMultiplier, 7.0f);
    }
}

TEST_F(GridManagerTest, TwoCellsAtOnePlaceKeepTheFirstAndLogAConfigurationError) {
    LogCapture log;
    Scene& scene = host.engine().activeScene();
    GridCell* first = nullptr;
    {
        // The hierarchy is put together inside one batch, and the scope closes before the checks
        // below, so the manager meets both cells and not just those made before it.
        Engine::AwakeBatch batch(host.engine());
        SceneObject* root = scene.Create("Grid");
        scene.Create("Layout", &root->transform())->AddComponent<GridLayout>(Vector3{1, 0, 1});
        SceneObject* centre = scene.Create("Centre", &root->transform());
        // Neither cell is moved from its parent's origin, so both claim (0, 0). The one created
        // first keeps the place.
        first = scene.Create("First", &centre->transform())->AddComponent<GridCell>();
        scene.Create("Second", &centre->transform())->AddComponent<GridCell>();
        root->AddComponent<GridManager>(&centre->transform(), game::LevelGridDataSO{});
    }
    EXPECT_EQ(manager().GetCell({0, 0}), first);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "GridManager | two cells at (0, 0): 'Second' is not registered"));
}

// --- Events and the record ---

TEST_F(GridManagerTest, AFreshStageRecordsFromTheFirstHit) {
    const StageSceneObjects built = Build(game::test::TwoRingStage());
    // Without a saved record there is nothing to wait for: the data counts as loaded right after
    // the build, before any step.
    EXPECT_TRUE(manager().dataLoaded());
    EXPECT_EQ(*manager().gridData(), GridData{});
    BreakableObject& house = *BreakableAt(built, {-3, 2});

    std::vector<BreakableObject*> hits;
    manager().BreakablebjectHitEvent.Subscribe([&](BreakableObject* hit) { hits.push_back(hit); });
    Hammer(house, 4);
    // Damage adds up, so the record holds 4 + 5 = 9 in a single entry, while the hit event is
    // raised for each blow.
    Hammer(house, 5);
    EXPECT_EQ(hits, (std::vector<BreakableObject*>{&house, &house}));
    // One entry per cell, holding the latest damage.
    EXPECT_EQ(manager().gridData()->breakableObjects, (std::vector<BreakableObjectData>{{9, {-3, 2}}}));
    // Recording only marks the data for saving; the file is written later by the saver.
    EXPECT_TRUE(LevelProgressSaver::instance->IsPending(GridManager::BREAKABLE_OBJECTS_DATA));
}

TEST_F(GridManagerTest, ABreakableMovesFromDamagedToDestroyedToRemoved) {
    const StageSceneObjects built = Build(game::test::TwoRingStage());
    GridCell& cell = *built.CellAt({-3, 2});
    BreakableObject& house = *BreakableAt(built, {-3, 2});
    std::vector<GridCell*> destroyed;
    std::vector<std::pair<GridCell*, GridElement*>> updates;
    manager().BreakableObjectDestroyedEvent.Subscribe([&](GridCell* at) { destroyed.push_back(at); });
    manager().GridCellUpdatedEvent.Subscribe(
        [&](GridCell* at, GridElement* old) { updates.emplace_back(at, old); });

    Hammer(house, 5);
    // This blow leaves no health, so the helper reports no further hit. The cell moves from the
    // damaged list to the destroyed one, and no entry for it may stay behind in the first.
    Hammer(house, 1000);
    EXPECT_EQ(destroyed, (std::vector<GridCell*>{&cell}));
    // A reference to the live record, so the checks after the cell is emptied see the changes
    // without fetching it again.
    const GridData& record = *manager().gridData();
    EXPECT_TRUE(record.breakableObjects.empty());
    EXPECT_EQ(record.destroyedBreakablePoses, (std::vector<Vector2Int>{{-3, 2}}));

    // Emptying the cell, as the road does when it takes the place, moves the position from
    // destroyed to removed. The event still passes the old element along.
    cell.ChangeCellElement(nullptr);
    EXPECT_EQ(updates, (std::vector<std::pair<GridCell*, GridElement*>>{{&cell, &house}}));
    EXPECT_TRUE(record.destroyedBreakablePoses.empty());
    EXPECT_EQ(record.removedBreakablePoses, (std::vector<Vector2Int>{{-3, 2}}));
    EXPECT_EQ(manager().GetDestroyedBreakablesCount(), 1);
}

/// The analytics front the layer reports go through (its start chain waits for services no test has).
void AddAnalytics() {
    engine::SceneObject::Create("Analytics")->AddComponent<game::Analytics>();
}

TEST_F(GridManagerTest, LayersAreCountedFromRemovedBreakablesAndReportedOnceEach) {
    Build(game::test::TwoRingStage());
    AddAnalytics();
    LogCapture log;
    struct Step {
        size_t removed;
        int32_t finishedLayers;
    };
    // Ring 1 of a 4 x 4 centre has 20 cells and ring 2 another 28.
    for (const Step step : {Step{19, 0}, Step{20, 1}, Step{47, 1}, Step{48, 2}}) {
        // Only the number of entries matters for the count, so the same position can be repeated.
        manager().gridData()->removedBreakablePoses.assign(step.removed, Vector2Int{0, 0});
        manager().UpdateLastFinishedLayerNo();
        EXPECT_EQ(manager().lastFinishedLayerNo(), step.finishedLayers) << step.removed;
    }
    // Layer 1 is reached at 20 and still stands at 47, but is reported once.
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"(Analytics) LayerCompleted:1:1", "(Analytics) LayerCompleted:1:2"}));
}

TEST_F(GridManagerTest, TheEndOfTheLevelReportsTheLastLayerOnlyWhenTheCountFellShort) {
    Build(game::test::TwoRingStage());
    AddAnalytics();
    LogCapture log;
    manager().gridData()->removedBreakablePoses.assign(20, Vector2Int{0, 0});
    manager().UpdateLastFinishedLayerNo();
    // With 20 removed only layer 1 is counted, so the end of the level reports layer 2 as well.
    // The counted number itself stays at 1.
    manager().CheckEndGameLayerNo();
    EXPECT_EQ(manager().lastFinishedLayerNo(), 1);
    EXPECT_TRUE(log.Contains("(Analytics) LayerCompleted:1:2"));

    manager().gridData()->removedBreakablePoses.assign(48, Vector2Int{0, 0});
    manager().UpdateLastFinishedLayerNo();
    // The update above has just reported layer 2 itself; clearing the log leaves only what the
    // end-of-level check adds, which is nothing at 48.
    log.Clear();
    manager().CheckEndGameLayerNo();
    EXPECT_TRUE(log.Messages().empty());
}

// --- Restoring across a restart ---

struct GridRestoreTest : ::testing::Test {
    // Shared by all hosts of a test and outlives each of them, so what one session saves the next
    // can read.
    engine::test::TempFolder folder;

    /// Plays one session of the stage on the data folder: builds it, runs `play`, lets the saver flush,
    /// and returns the grid record as it was when the host went.
    GridData Session(const StageDef& stage,
                     const std::function<void(HeadlessHost&, const StageSceneObjects&)>& play,
                     std::vector<game::StageInstaller> managers = game::test::GridStageManagers()) {
        // Local to the call: the host shuts down on return, so sessions never overlap on the
        // folder.
        HeadlessHost host({.dataFolder = folder.Path()});
        const StageSceneObjects built = game::test::BuildStageScene(host.engine().activeScene(), stage,
                                                                    game::test::SmallCatalog(), managers);
        EXPECT_TRUE(built.ok());
        play(host, built);
        // Steps just past the saver's gap, so pending data reaches the disk before the host goes.
        host.StepSeconds(LevelProgressSaver::SAVE_GAP + 0.1);
        // Returned by value, because the manager and its record disappear together with the host.
        return *GridManager::instance->gridData();
    }
};

TEST_F(GridRestoreTest, AReopenedStageFindsDamagedDestroyedAndRemovedBreakablesAsTheyWere) {
    const StageDef stage = game::test::TwoRingStage();
    struct Seen {
        float damage = 0;
        int32_t pieces = 0;
        int32_t collectables = 0;
    } seen;
    // Leaves one breakable in each state a record can hold: damaged at (-3, 2) and (3, 3),
    // destroyed but standing at (-2, 2), and removed at (-1, 2).
    const GridData saved = Session(stage, [&](HeadlessHost& host, const StageSceneObjects& built) {
        host.Step();
        BreakableObject& damaged = *BreakableAt(built, {-3, 2});
        Hammer(damaged, 20);
        Hammer(damaged, 12);
        Hammer(*BreakableAt(built, {-2, 2}), 1000); // destroyed, still standing in its cell
        Hammer(*BreakableAt(built, {-1, 2}), 1000); // destroyed, then taken by the road
        built.CellAt({-1, 2})->ChangeCellElement(nullptr);
        Hammer(*BreakableAt(built, {3, 3}), 6);
        host.Step();
        // The damage is 20 + 12 = 32 here. Pieces and collectables are noted too, because the
        // restored house must look as worn as it was and not merely carry the number.
        seen = {damaged.takenDamageAmount, damaged.pieceCount(), damaged.collectableCount()};
    });
    ASSERT_EQ(saved.breakableObjects.size(), 2u);
    EXPECT_EQ(saved.destroyedBreakablePoses, (std::vector<Vector2Int>{{-2, 2}}));
    EXPECT_EQ(saved.removedBreakablePoses, (std::vector<Vector2Int>{{-1, 2}}));

    HeadlessHost host({.dataFolder = folder.Path()});
    const StageSceneObjects built = game::test::BuildStageScene(
        host.engine().activeScene(), stage, game::test::SmallCatalog(), game::test::GridStageManagers());
    std::vector<Vector2Int> destroyedEvents;
    GridManager& manager = *GridManager::instance;
    // Subscribed before the first step, since the replay raises its events while the host is being
    // stepped.
    manager.BreakableObjectDestroyedEvent.Subscribe(
        [&](GridCell* cell) { destroyedEvents.push_back(cell->gridPosition()); });
    // Unlike a fresh stage, one with a saved record is not loaded straight after the build; the
    // restore needs frames to run.
    EXPECT_FALSE(manager.dataLoaded());
    ASSERT_TRUE(host.StepUntil([&] { return manager.dataLoaded(); }, 10));
    host.Step();

    const BreakableObject& damaged = *BreakableAt(built, {-3, 2});
    EXPECT_FLOAT_EQ(damaged.takenDamageAmount, seen.damage);
    EXPECT_EQ(damaged.pieceCount(), seen.pieces);
    EXPECT_EQ(damaged.collectableCount(), seen.collectables);
    EXPECT_TRUE(damaged.IsValidTarget());
    EXPECT_FLOAT_EQ(BreakableAt(built, {3, 3})->takenDamageAmount, 6);

    const BreakableObject& destroyed = *BreakableAt(built, {-2, 2});
    EXPECT_FALSE(destroyed.IsValidTarget());
    // A replayed breakable ends up as after a real blow: no collider and a hidden model, though it
    // still occupies its cell.
    EXPECT_FALSE(destroyed.coll()->enabled());
    EXPECT_FALSE(destroyed.model->sceneObject().activeSelf());
    EXPECT_EQ(destroyedEvents, (std::vector<Vector2Int>{{-2, 2}}));

    EXPECT_EQ(built.CellAt({-1, 2})->GetCellElement(), nullptr);
    EXPECT_EQ(*manager.gridData(), saved); // restoring recorded nothing twice
    // The count takes in both the destroyed (-2, 2) and the removed (-1, 2).
    EXPECT_EQ(manager.GetDestroyedBreakablesCount(), 2);
}

TEST_F(GridRestoreTest, DestroyedBreakablesWaitForTheRoadsFirstLoopBeforeTheyGo) {
    const StageDef stage = game::test::TwoRingStage();
    Session(stage, [](HeadlessHost&, const StageSceneObjects& built) {
        Hammer(*BreakableAt(built, {-2, 2}), 1000);
    });

    // No road: nobody replays the destroyed breakables.
    const std::vector<game::StageInstaller> managers{&game::test::InstallLevelProgressSaver,
                                                     &game::test::SwapInBreakableObjects, &game::InstallGrid};
    HeadlessHost host({.dataFolder = folder.Path()});
    const StageSceneObjects built =
        game::test::BuildStageScene(host.engine().activeScene(), stage, game::test::SmallCatalog(), managers);
    GridManager& grid = *GridManager::instance;
    // Called before the saved cells are back, this has no effect, and it does not spoil the later
    // call.
    grid.RestoreDestroyedBreakables();
    EXPECT_FALSE(grid.dataLoaded()) << "too early: the saved cells are not back yet";
    host.StepFrames(5);
    // The first stage finishes without outside help, but the data does not count as loaded until
    // the second has run. Until then the destroyed house stands as a valid target.
    EXPECT_TRUE(grid.savedGridRestored());
    EXPECT_FALSE(grid.dataLoaded());
    EXPECT_TRUE(BreakableAt(built, {-2, 2})->IsValidTarget());

    grid.RestoreDestroyedBreakables(); // what the road does once its first loop is laid
    EXPECT_TRUE(grid.dataLoaded());
    EXPECT_FALSE(BreakableAt(built, {-2, 2})->IsValidTarget());
}

TEST_F(GridRestoreTest, ASavedRecordDropsABreakableWhoseEightNeighboursAreFree) {
    const StageDef stage = game::test::TwoRingStage(true);
    // Without a saved record the lone house stays.
    Session(stage, [](HeadlessHost& host, const StageSceneObjects& built) {
        host.StepFrames(3);
        EXPECT_NE(BreakableAt(built, {2, 0}), nullptr);
        // This hit on a distant house is what creates a saved record, and only a stage that has
        // one clears lone houses on start.
        Hammer(*BreakableAt(built, {-3, 2}), 3);
    });

    HeadlessHost host({.dataFolder = folder.Path()});
    const StageSceneObjects built = game::test::BuildStageScene(
        host.engine().activeScene(), stage, game::test::SmallCatalog(), game::test::GridStageManagers());
    ASSERT_TRUE(host.StepUntil([] { return GridManager::instance->dataLoaded(); }, 10));
    EXPECT_EQ(built.CellAt({2, 0})->GetCellElement(), nullptr);
    // The dropped house is recorded as removed, just as if the road had taken it.
    EXPECT_EQ(GridManager::instance->gridData()->removedBreakablePoses, (std::vector<Vector2Int>{{2, 0}}));
    // Its neighbour on the ring had a breakable beside it and stays.
    EXPECT_NE(BreakableAt(built, {2, -2}), nullptr);
}

TEST_F(GridRestoreTest, RestoredDamageThatNoLongerLeavesHealthDestroysTheBreakableAndRecordsIt) {
    // Not const, because the second session runs on a changed layer table.
    StageDef stage = game::test::TwoRingStage();
    Session(stage, [](HeadlessHost&, const StageSceneObjects& built) {
        // Cell (-3, 2) lies in ring 1, where the multiplier is 1.5 in this session, so the house
        // survives 40 damage and is saved as damaged.
        Hammer(*BreakableAt(built, {-3, 2}), 40);
    });

    // The ring's health multiplier fell meanwhile (a new layer table): 40 is now more than the health.
    stage.levelGridData.gridLayerData = {{1, 1.0f, 1.0f}};
    HeadlessHost host({.dataFolder = folder.Path()});
    const StageSceneObjects built = game::test::BuildStageScene(
        host.engine().activeScene(), stage, game::test::SmallCatalog(), game::test::GridStageManagers());
    ASSERT_TRUE(host.StepUntil([] { return GridManager::instance->dataLoaded(); }, 10));
    // At a multiplier of 1.0 the restored 40 uses up the house's health, so restoring must destroy
    // it and move its entry from damaged to destroyed.
    EXPECT_FALSE(BreakableAt(built, {-3, 2})->IsValidTarget());
    const GridData& record = *GridManager::instance->gridData();
    EXPECT_TRUE(record.breakableObjects.empty());
    EXPECT_EQ(record.destroyedBreakablePoses, (std::vector<Vector2Int>{{-3, 2}}));
}

TEST_F(GridRestoreTest, LayersFinishedBeforeARestartAreCountedAgainButNotReportedAgain) {
    const StageDef stage = game::test::TwoRingStage();
    LogCapture log;
    Session(stage, [](HeadlessHost&, const StageSceneObjects& built) {
        AddAnalytics();
        // Destroys and then empties all 20 cells of ring 1, since only removed breakables count
        // towards a finished layer.
        for (const auto& [position, cell] : built.cellsByPosition) {
            if (GridLayerOf(position, 4) == 1) {
                Hammer(*BreakableAt(built, position), 1000);
                cell->ChangeCellElement(nullptr);
            }
        }
        EXPECT_EQ(GridManager::instance->lastFinishedLayerNo(), 1);
    });
    EXPECT_TRUE(log.Contains("(Analytics) LayerCompleted:1:1"));

    log.Clear();
    HeadlessHost host({.dataFolder = folder.Path()});
    game::test::BuildStageScene(host.engine().activeScene(), stage, game::test::SmallCatalog(),
                                game::test::GridStageManagers());
    // Needed for the last check: without the analytics component a repeated report could not show
    // up in the log.
    AddAnalytics();
    ASSERT_TRUE(host.StepUntil([] { return GridManager::instance->dataLoaded(); }, 10));
    // The number is worked out again from the restored record, and the log stays free of a second
    // report for a layer already announced.
    EXPECT_EQ(GridManager::instance->lastFinishedLayerNo(), 1);
    EXPECT_FALSE(log.Contains("LayerCompleted"));
}

TEST_F(GridRestoreTest, AnUnreadableRecordStartsTheStageFreshAndIsReplacedByTheNextSave) {
    {
        // A short-lived host used only to put broken JSON where the saver will look; it is gone
        // before the session opens the folder.
        HeadlessHost host({.dataFolder = folder.Path()});
        host.engine().files().WriteAllText(game::SaveUtility::BuildPath("LevelProgressSave_BreakableObjects"),
                                           "{\"breakableObjects\": 12");
    }
    LogCapture log;
    const GridData saved =
        Session(game::test::TwoRingStage(), [](HeadlessHost&, const StageSceneObjects& built) {
            // An unreadable record is treated like none at all, so the stage is ready right after
            // the build and can record hits.
            EXPECT_TRUE(GridManager::instance->dataLoaded());
            Hammer(*BreakableAt(built, {-3, 2}), 3);
        });
    EXPECT_TRUE(log.Contains(LogLevel::Error, "LoadFromDisk errored out: "));
    EXPECT_EQ(saved.breakableObjects, (std::vector<BreakableObjectData>{{3, {-3, 2}}}));

    // The session's host is gone, so another is opened on the folder while the file is read back.
    // A readable record equal to the session's proves that the broken text was replaced.
    HeadlessHost host({.dataFolder = folder.Path()});
    const auto reread = game::SaveUtility::LoadFromDisk<GridData>("LevelProgressSave_BreakableObjects");
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(*reread, saved);
}

} // namespace
