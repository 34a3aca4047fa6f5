/*
 * Plays the demolition of whole stages and judges each run by the report that comes back. The
 * shipped stages, a filled stage under several car and hit settings, and maps with holes must all
 * end the level without errors or broken road rules. One test listens to the path's event during
 * play and compares the look of the road tiles with a full turn of the loop. The last one feeds in
 * a stage file that does not load and checks how the fault is reported, for one stage and for a
 * list of files.
 */
#include "game/scenes/DemolitionRehearsal.h"

#include "game/grid/GridCell.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadElement.h"
#include "game/roads/RoadManager.h"
#include "game/scenes/StageLoader.h"
#include "tests/game/roads/RoadFixtures.h"
#include "tests/game/scenes/StageFixtures.h"
#include "tests/support/TempFolder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace game {
namespace {

std::vector<std::string> ShippedStageFiles() {
    return ListStageFiles((test::ContentFolder() / "stages").string());
}

// The text goes with failed expectations, so one failure shows the counts together with each error
// and road violation on a line of its own.
std::string Describe(const RehearsalReport& report) {
    std::ostringstream text;
    text << report.stage << ": hit " << report.breakablesHit << ", destroyed " << report.breakablesDestroyed
         << ", generations " << report.roadGenerations << ", frames " << report.frames;
    for (const std::string& error : report.errors) {
        text << "\n  error: " << error;
    }
    for (const std::string& violation : report.violations) {
        text << "\n  road: " << violation;
    }
    return text.str();
}

class ShippedStageRehearsal : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedStageRehearsal, DemolitionEndsTheLevelWithTheOuterRingCoveredAndTheLoopWholeThroughout) {
    const RehearsalReport report = RehearseStage(GetParam());
    EXPECT_TRUE(report.built) << Describe(report);
    EXPECT_TRUE(report.errors.empty()) << Describe(report);
    EXPECT_TRUE(report.violations.empty()) << Describe(report);
    EXPECT_TRUE(report.levelEnded) << Describe(report);
    EXPECT_TRUE(report.outerRingCovered) << Describe(report);
    // The flags above are checked one by one first, so that a failure names the condition that
    // broke; this then checks that the report's own summary agrees with them.
    EXPECT_TRUE(report.ok());
    // The road worked its way out: far more searches than the first loop, most breakables hit by the car.
    EXPECT_GT(report.roadGenerations, report.breakablesDestroyed / 2);
    EXPECT_GT(report.breakablesHit, report.breakablesDestroyed / 2);
}

// Each stage file found in the content folder becomes a test of its own, so a new stage is
// rehearsed without a change here.
INSTANTIATE_TEST_SUITE_P(ShippedStages, ShippedStageRehearsal, ::testing::ValuesIn(ShippedStageFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // GoogleTest accepts only ASCII letters, digits and underscores in
                             // these names, and they must be unique. A stem such as "01-old town"
                             // becomes "01_old_town"; two stems that differ only in replaced
                             // characters would clash.
                             std::string name = std::filesystem::path(info.param).stem().string();
                             for (char& c : name) {
                                 // The cast matters because std::isalnum is undefined for negative
                                 // values, which a plain char can hold for non-ASCII bytes.
                                 c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
                             }
                             return name;
                         });

TEST(DemolitionRehearsal, SeveralHitsAtOnceInAnyOrderStillEndTheLevel) {
    // The settings range from a slow, long car with one hit per step in regular order to a fast,
    // short one with four scattered hits per step, so that rebuilds overlap in different ways.
    for (const RehearsalOptions options :
         {RehearsalOptions{.carSpeed = 8, .carParts = 6, .hitsPerStep = 1, .scatteredHits = false, .seed = 1},
          RehearsalOptions{.carSpeed = 40, .carParts = 3, .hitsPerStep = 4, .scatteredHits = true, .seed = 3},
          RehearsalOptions{
              .carSpeed = 20, .carParts = 2, .hitsPerStep = 2, .scatteredHits = true, .seed = 9}}) {
        const RehearsalReport report = RehearseStage(test::FilledStage(12, 4), test::SmallCatalog(), options);
        EXPECT_TRUE(report.ok()) << Describe(report);
        // The grid has 12 x 12 = 144 cells and the 4 x 4 centre takes 16 of them, so all 128
        // breakables must be gone.
        EXPECT_EQ(report.breakablesDestroyed, 12 * 12 - 16);
    }
}

/// Maps with holes of their own (drawn by tools/generate_random_cities.py, one kind of breakable): fields
/// of holes round the centre or along the border left the road nothing to knock down and the level open,
/// and free ground outside the loop left the reroute without a way ("No roads left in stack").
struct HoledMap {
    const char* name;
    int32_t gridSide;
    int32_t centreSide;
    std::vector<std::string> map;
};

// Each map has gridSide rows of gridSide characters, where a dot is an empty cell and an A a
// breakable. The square of centreSide cells in the middle is all dots: in the first map, rows and
// columns 1 to 5 of 0 to 6.
const std::vector<HoledMap> HOLED_MAPS = {
    {"city_0176",
     7,
     5,
     {
         "....AAA",
         ".......",
         "......A",
         "......A",
         "......A",
         "......A",
         "...AAAA",
     }},
    {"city_0042",
     8,
     4,
     {
         "..AAAA.A",
         "A.....AA",
         "A.......",
         ".......A",
         "......AA",
         "A......A",
         "..A....A",
         "..AAAA..",
     }},
    {"city_0049",
     10,
     4,
     {
         "AAA.......",
         "AAA.......",
         "AAA.......",
         "AAA....AA.",
         ".AA....AA.",
         "AAA....AA.",
         "AAA....AA.",
         "AAA...AA..",
         "AAA...AAA.",
         "AAA...AAA.",
     }},
    {"city_0131",
     14,
     4,
     {
         "..............",
         "..............",
         "..............",
         "..............",
         "AAA.AAAA......",
         "AAAAA.........",
         "AAA.A.........",
         "AAAAA.........",
         "AAA......AAAAA",
         ".AAA....AAAAAA",
         "AAAA....A.AAAA",
         "A.AA....AAAAAA",
         "AAAA....AAAAAA",
         "AAAA....AAAAAA",
     }},
    {"city_0056",
     21,
     9,
     {
         "AAAAAAAAAAAAAAAAAA...", ".AAAAAAAAAAAAAAAAAA..", "...AAAAAAAAAAAAAAAAA.", "...AAAAAAAAAAAAAAA..A",
         "..AA.AAAAAAAAAAAA....", ".AA...AAAAAAAAAA.....", "AAA............AA...A", "AAAAAA.........AA...A",
         "AAAAAA.........A....A", "AAAA...........A.....", "AAA..................", "AA.............A.....",
         "AA.............A....A", "A..................AA", "....................A", ".......AAAAAA.......A",
         ".......AAAAAAA......A", "A.......AAAAAA..AAAAA", "A.......AAAAAAAAA.AAA", "AAA.AAAAAAAAAAAA...AA",
         "AAAAAAAAAAAAAAAAA..AA",
     }},
};

TEST(DemolitionRehearsal, MapsWithHolesOfTheirOwnEndWithTheRingCoveredAndNoError) {
    for (const HoledMap& holed : HOLED_MAPS) {
        // The filled stage supplies everything but the name and the map, which are replaced below;
        // the sides passed here must therefore match the map's.
        StageDef stage = test::FilledStage(holed.gridSide, holed.centreSide);
        stage.name = holed.name;
        stage.map = holed.map;
        const RehearsalReport report = RehearseStage(stage, test::SmallCatalog());
        EXPECT_TRUE(report.ok()) << Describe(report);
    }
}

/// How a tile looks: its model, its turn and whether the corner's pavement shows.
std::string LookOf(const RoadElement& tile) {
    const engine::Quaternion turn = tile.transform().rotation();
    bool pavement = false;
    // A tile without a second model, or whose second model has no child, counts as showing no
    // pavement, so the look can be taken of any tile.
    if (tile.roadModels.size() > 1 && tile.roadModels[1] &&
        tile.roadModels[1]->transform().childCount() > 0) {
        pavement = tile.roadModels[1]->transform().GetChild(0)->sceneObject().activeSelf();
    }
    // Four decimals hide rounding noise between two ways of reaching the same turn: 0.70711 and
    // 0.70708 both print as 0.7071.
    return fmt::format("{} {:.4f} {:.4f} {:.4f} {:.4f} {}", static_cast<int>(tile.roadType()), turn.x, turn.y,
                       turn.z, turn.w, pavement);
}

TEST(DemolitionRehearsal, ARerouteTurnsEveryTileItsChangesReachAsTurningTheWholeLoopWould) {
    // A rebuild turns only the tiles on or beside cells whose occupant changed since the last one. Each
    // time the path follows a rebuild, every tile must look as it would if the whole loop had been turned.
    const StageDef stage = test::FilledStage(14, 4);
    for (const bool scattered : {false, true}) {
        DemolitionRehearsal rehearsal(
            stage, test::SmallCatalog(),
            {.carSpeed = 30, .carParts = 3, .hitsPerStep = 2, .scatteredHits = scattered});
        int rebuilds = 0;
        int wrongTiles = 0;
        // The handler must be subscribed before Play, which runs the whole demolition. It captures
        // the counters by reference, so they have to be alive whenever the event is raised.
        rehearsal.path()->NewPathGeneratedEvent.Subscribe([&] {
            ++rebuilds;
            const auto& loop = rehearsal.roads()->roads();
            const size_t count = loop.size();
            for (size_t k = 0; k < count; ++k) {
                auto* tile = dynamic_cast<RoadElement*>(loop[k]->GetCellElement());
                if (tile == nullptr) {
                    continue;
                }
                // The look is taken first because SetRoadDirection changes the tile itself. A tile
                // that was wrong therefore keeps the corrected look, and later rebuilds start from
                // that.
                const std::string look = LookOf(*tile);
                // The loop is closed, so the first tile's predecessor is the last. Adding count
                // before subtracting keeps the unsigned index from wrapping: with 14 tiles, k = 0
                // gives 13, whereas 0 - 1 in 64 bits would give 1 after the modulo.
                tile->SetRoadDirection(loop[(k + count - 1) % count]->transform().position(),
                                       loop[(k + 1) % count]->transform().position());
                // The counter rises for each tile that differs, but only the first five are
                // described, which keeps the output readable; the check after Play still sees the
                // full count.
                if (LookOf(*tile) != look && ++wrongTiles <= 5) {
                    ADD_FAILURE() << "rebuild " << rebuilds << ": tile " << loop[k]->gridPosition().ToString()
                                  << " looked " << look << ", not " << LookOf(*tile);
                }
            }
        });
        const RehearsalReport& report = rehearsal.Play();
        EXPECT_TRUE(report.ok()) << Describe(report);
        // Without enough rebuilds the tile comparison would pass having compared next to nothing.
        EXPECT_GT(rebuilds, 50);
        EXPECT_EQ(wrongTiles, 0);
    }
}

TEST(DemolitionRehearsal, StageThatDoesNotLoadIsReportedWithItsFaults) {
    engine::test::TempFolder folder;
    std::filesystem::create_directory(folder.Path() + "/stages");
    // The breakables file is a good copy in the folder above the stage, so the fault to be
    // reported lies in the stage file.
    std::filesystem::copy_file(test::ContentFolder() / "breakables.json", folder.Path() + "/breakables.json");
    const std::string broken = folder.Path() + "/stages/broken.json";
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // stage is read. It is well-formed JSON with a number where the name should be a string.
    std::ofstream(broken) << R"({"name": 3})";

    const RehearsalReport report = RehearseStage(broken);
    EXPECT_FALSE(report.built);
    EXPECT_FALSE(report.ok());
    ASSERT_FALSE(report.errors.empty());
    EXPECT_NE(report.errors.front().find("broken.json"), std::string::npos);

    std::ostringstream out;
    // The good stage comes first: the result must be false although one file passed, and the text
    // must hold a line for both.
    const std::vector<std::string> files = {ShippedStageFiles().front(), broken};
    EXPECT_FALSE(RehearseStageFiles(files, out));
    const std::string text = out.str();
    EXPECT_NE(text.find("OK " + files[0] + ": "), std::string::npos) << text;
    EXPECT_NE(text.find("level ended with the outer ring covered"), std::string::npos) << text;
    EXPECT_NE(text.find("FAILED " + broken + ": not rehearsed"), std::string::npos) << text;
    EXPECT_NE(text.find("  error: "), std::string::npos) << text;
}

} // namespace
} // namespace game
