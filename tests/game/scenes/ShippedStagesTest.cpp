/*
 * Checks the stage files and the breakables file of the content folder, rather than texts written
 * for a test. Each test reads the files afresh through the loader, so none depends on another, and
 * the faults found are joined into the failure message. One test goes further and builds the
 * stages in a headless engine to count their cells and breakables. The order of the file list
 * matters, because the growth test pairs a file's position with a theme and a size.
 */
#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "game/grid/GridCell.h"
#include "game/scenes/StageLoader.h"
#include "game/scenes/StageScene.h"
#include "tests/game/scenes/StageFixtures.h"
#include "tests/support/StageHarness.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using game::DebrisSet;
using game::StageLoadResult;

namespace {

std::vector<std::string> ShippedStageFiles() {
    return game::ListStageFiles((game::test::ContentFolder() / "stages").string());
}

// Each fault starts with its own line break, so the text can follow a file name directly. A result
// without faults gives an empty string.
std::string FaultLines(const StageLoadResult& result) {
    std::string lines;
    for (const game::ContentFault& fault : result.faults) {
        lines += "\n  " + fault.ToString();
    }
    return lines;
}

TEST(ShippedStages, EveryStageFileLoadsWithoutFaults) {
    const std::vector<std::string> files = ShippedStageFiles();
    // An empty or short list would let the loop below pass while checking little or nothing.
    ASSERT_GE(files.size(), 6u);
    for (const std::string& file : files) {
        const StageLoadResult result = game::LoadStage(file);
        EXPECT_TRUE(result.ok()) << file << FaultLines(result);
    }
    // The same files go through the batch check as well, whose printed report becomes the failure
    // message.
    std::ostringstream out;
    EXPECT_TRUE(game::ValidateStageFiles(files, out)) << out.str();
}

TEST(ShippedStages, StagesGrowAndWalkThroughTheDebrisSetsInOrder) {
    const std::vector<std::string> files = ShippedStageFiles();
    // The indexing below has no bounds check, so the test has to stop here when there are fewer
    // than six files.
    ASSERT_GE(files.size(), 6u);
    const DebrisSet themes[] = {DebrisSet::Plain, DebrisSet::Set1, DebrisSet::Set2,
                                DebrisSet::Set3,  DebrisSet::Set4, DebrisSet::Set5};
    // Zero lets the first stage pass with any positive side; after that the side must strictly
    // grow, so two equal neighbours fail.
    int32_t previousSide = 0;
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(files[i]);
        const StageLoadResult result = game::LoadStage(files[i]);
        ASSERT_TRUE(result.ok()) << FaultLines(result);
        EXPECT_EQ(result.stage.theme, themes[i]);
        EXPECT_GT(result.stage.gridSide, previousSide);
        previousSide = result.stage.gridSide;
    }
    // The first city is a short lesson; the second already has more rings.
    const StageLoadResult first = game::LoadStage(files[0]);
    EXPECT_GE(first.stage.gridSide, 9);
    EXPECT_LE(first.stage.gridSide, 13);
    EXPECT_GT(game::LoadStage(files[1]).stage.RingCount(), first.stage.RingCount());
}

TEST(ShippedStages, BuiltStagesHaveTheirRingsAndABreakableInEveryRingCell) {
    for (const std::string& file : ShippedStageFiles()) {
        SCOPED_TRACE(file);
        const StageLoadResult result = game::LoadStage(file);
        ASSERT_TRUE(result.ok()) << FaultLines(result);
        const game::StageDef& stage = result.stage;

        // A host per file gives each stage its own engine and scene, so the counts below don't
        // include the stage before.
        engine::HeadlessHost host;
        const game::StageSceneObjects built =
            game::test::BuildStageScene(host.engine().activeScene(), stage, result.breakables);
        ASSERT_TRUE(built.ok());
        const auto side = static_cast<size_t>(stage.gridSide);
        ASSERT_EQ(built.cells.size(), side * side);

        // The last 4 x side - 4 cells are the outer ring, whose layer is the ring count.
        const size_t outer = 4 * side - 4;
        for (size_t i = 0; i < built.cells.size(); ++i) {
            const int32_t layer = game::GridLayerOf(built.cells[i]->gridPosition(), stage.centreSide);
            // Comparing two booleans checks both directions: no outer cell comes early and no
            // inner cell sits in the tail. With a side of 9 there are 32 outer cells, so indexes
            // 49 to 80 must be the outer layer.
            EXPECT_EQ(layer == stage.RingCount(), i >= built.cells.size() - outer) << i;
        }
        // The cities are built up to the edge: every ring cell holds a breakable, the centre none.
        const auto centreCells = static_cast<size_t>(stage.centreSide * stage.centreSide);
        EXPECT_EQ(built.breakables.size(), side * side - centreCells);
    }
}

TEST(ShippedStages, BreakablesFileCoversEveryDebrisType) {
    const game::BreakableCatalogLoadResult result =
        game::LoadBreakableCatalog((game::test::ContentFolder() / "breakables.json").string());
    ASSERT_TRUE(result.ok()) << result.faults.front().ToString();
    std::set<game::CollectableMeshType> covered;
    int coins = 0;
    for (const game::BreakableKindDef& kind : result.catalog.kinds) {
        // Coin kinds are counted apart, so a debris type that only a coin kind uses still counts
        // as uncovered.
        if (kind.coin) {
            ++coins;
        } else {
            covered.insert(kind.collectableType);
        }
    }
    // The set drops repeats, so several kinds may share a debris type without upsetting this
    // count.
    EXPECT_EQ(covered.size(), static_cast<size_t>(game::COLLECTABLE_MESH_TYPE_COUNT));
    EXPECT_GE(coins, 1);
}

} // namespace
