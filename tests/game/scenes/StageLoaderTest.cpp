/*
 * Feeds stage and catalog texts, definitions built in code and files on disk to the loader and
 * compares the faults that come back. Most cases start from one good text, break it with a small
 * edit and hand the result to ExpectFaults, which checks the file, the place, part of the message
 * and the order. The file tests write into a temporary folder laid out like the content folder,
 * with the breakables file one level above the stages. Since the lists are compared in full, an
 * extra follow-up fault fails a test just as a missing one does.
 */
#include "game/scenes/StageLoader.h"
#include "engine/files/FaultInjectingFileSystem.h"
#include "engine/files/RealFileSystem.h"
#include "engine/serialize/JsonRecord.h"
#include "support/TempFolder.h"
#include "tests/game/scenes/StageFixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using game::BreakableCatalog;
using game::ContentFault;
using game::StageDef;
using Json = nlohmann::ordered_json;

namespace {

// Must describe the same stage as SmallStage(), because one test compares the two as JSON. The
// edits below also rely on its row numbers and legend keys.
const char* const STAGE_TEXT = R"({
  "name": "Small",
  "theme": "Plain",
  "gridSide": 6,
  "centreSide": 4,
  "legend": {"A": "house_blue", "B": "house_red", "t": "tree_green", "$": "crystal"},
  "map": [
    "AAtBBB",
    "A....B",
    "t....$",
    "t....B",
    "A....B",
    "AAAtt."
  ],
  "levelGridData": {
    "name": "Small_LayerData",
    "gridLayerData": [{"layerIndex": 1, "maxHealthMultiplier": 1.0, "collectableAmountMultiplier": 1.0}]
  }
})";

// Holds just two of the kinds that STAGE_TEXT names, so that stage checked against this catalog
// gets faults for the other two. The second kind is the coin object, which the price case needs.
const char* const CATALOG_TEXT = R"({"kinds": [
  {"id": "house_blue", "maxHealth": 30, "collectableAmount": 10, "collectablePrice": 2,
   "collectableType": "BuildingBlue", "damageStages": 4, "rotateTowardsCenter": true,
   "canRotateDiagonal": false, "updateRotationOnPieceRemoval": false, "minRandomAngle": 0,
   "maxRandomAngle": 0, "coin": false},
  {"id": "crystal", "maxHealth": 40, "collectableAmount": 10, "collectablePrice": 5,
   "collectableType": "StoneYellow", "damageStages": 3, "rotateTowardsCenter": false,
   "canRotateDiagonal": false, "updateRotationOnPieceRemoval": false, "minRandomAngle": 0,
   "maxRandomAngle": 360, "coin": true}
]})";

/// One expected fault: its place exactly, and a piece of its message.
struct Expect {
    std::string place;
    // Found anywhere in the real message, so a case can quote only the part that matters to it.
    std::string message;
};

// Faults are matched by index, so the order in which the loader reports them is part of what is
// tested. The assertion inside returns from this helper only; the calling test runs on after it.
void ExpectFaults(const std::vector<ContentFault>& faults, const std::vector<Expect>& expected,
                  const std::string& file) {
    std::string listed;
    for (const ContentFault& fault : faults) {
        listed += "\n  " + fault.ToString();
    }
    // Has to come before the loop, which uses the same index for both lists. The message prints
    // the whole list, so an unexpected fault can be read at once.
    ASSERT_EQ(faults.size(), expected.size()) << "faults:" << listed;
    for (size_t i = 0; i < faults.size(); ++i) {
        EXPECT_EQ(faults[i].file, file);
        EXPECT_EQ(faults[i].place, expected[i].place) << "faults:" << listed;
        EXPECT_NE(faults[i].message.find(expected[i].message), std::string::npos)
            << "expected \"" << expected[i].message << "\" in: " << faults[i].message;
    }
}

// Parses a fresh copy for each call, so edits never add up between cases. Assigning to a key that
// isn't there adds it, which is how the unknown field and the long legend key get in. The ordered
// JSON type keeps the fields in their written order.
std::string Edited(const char* text, const std::function<void(Json&)>& edit) {
    Json json = Json::parse(text);
    edit(json);
    return json.dump();
}

// --- Stages ---

TEST(StageLoader, GoodStageTextFillsTheDefinition) {
    const BreakableCatalog catalog = game::test::SmallCatalog();
    const game::StageLoadResult result = game::ParseStage(STAGE_TEXT, "small.json", &catalog);
    ASSERT_TRUE(result.ok()) << result.faults.front().ToString();
    // The expected stage comes from code and the parsed one from text, so a field that is read
    // wrongly shows up as a difference.
    const StageDef expected = game::test::SmallStage();
    // Comparing the serialized texts covers the written fields together, so StageDef needs no
    // comparison operator here.
    EXPECT_EQ(engine::ToJsonText(result.stage), engine::ToJsonText(expected));
    EXPECT_EQ(result.stage.RingCount(), 1);
    // The result also carries the catalog the stage was checked against, ready for building the
    // scene.
    EXPECT_EQ(result.breakables.kinds.size(), catalog.kinds.size());
}

// Holds the finished text rather than an edit, so a case can also be broken JSON or a text that
// isn't an object.
struct BrokenStage {
    const char* name;
    std::string text;
    std::vector<Expect> faults;
};

// Places in the map count rows and columns from 1 and add the cell's grid coordinates. Row 2,
// column 4 is x = 4 - 1 - 3 = 0 and y = 2 - (2 - 1) = 1, hence cell (0, 1).
TEST(StageLoader, BrokenStageTextsReportEachFaultWithItsPlace) {
    // The edit runs while the table is being built, so the cases already hold their finished texts
    // when the loop starts.
    const auto edit = [](std::function<void(Json&)> change) { return Edited(STAGE_TEXT, change); };
    const std::vector<BrokenStage> cases = {
        {"bad JSON", R"({"name": "Small",)", {{"", "JSON parse error: line 1, column 18"}}},
        {"not an object", "[1, 2]", {{"", "expected an object, got an array"}}},
        {"missing field",
         edit([](Json& j) { j.erase("gridSide"); }),
         {{"gridSide", "missing (expected an integer)"}}},
        {"wrong type",
         edit([](Json& j) { j["centreSide"] = "four"; }),
         {{"centreSide", "expected an integer, got the string \"four\""}}},
        {"float for an integer",
         edit([](Json& j) { j["gridSide"] = 6.0; }),
         {{"gridSide", "expected an integer, got the number 6.0"}}},
        {"unknown field",
         edit([](Json& j) { j["autostart"] = true; }),
         {{"autostart", "unknown field (expected one of: name, theme, gridSide"}}},
        {"unknown theme",
         edit([](Json& j) { j["theme"] = "set4"; }),
         {
             {"theme", "unknown name \"set4\": expected one of \"Plain\""},
         }},
        {"unknown legend character",
         edit([](Json& j) { j["map"][1] = "A..Q.B"; }),
         {{"map row 2, column 4 (cell (0, 1))",
           "unknown character 'Q' (expected one of '.', '$', 'A', 'B', 't')"}}},
        {"too few rows",
         edit([](Json& j) { j["map"].erase(5); }),
         {{"map", "has 5 rows, expected 6 (gridSide)"}}},
        {"row too long",
         edit([](Json& j) { j["map"][3] = "t....BB"; }),
         {{"map row 4", "has 7 characters, expected 6 (gridSide)"}}},
        {"odd ring width",
         edit([](Json& j) { j["gridSide"] = 7; }),
         {{"centreSide", "expected gridSide - centreSide to be even"}}},
        {"centre too small",
         edit([](Json& j) {
             // Both sides change so that the difference, 7 - 3 = 4, stays even and only the
             // minimum for the centre is broken.
             j["gridSide"] = 7;
             j["centreSide"] = 3;
         }),
         {{"centreSide", "expected at least 4"}}},
        {"centre leaves no ring",
         edit([](Json& j) { j["centreSide"] = 6; }),
         {{"centreSide", "expected at most gridSide - 2 = 4"}}},
        {"grid too large",
         edit([](Json& j) { j["gridSide"] = 100; }),
         {{"gridSide", "expected 6 to 99 cells per side, got 100"}}},
        {"kind not in the catalog",
         edit([](Json& j) { j["legend"]["B"] = "house_green"; }),
         {{"legend[\"B\"]", "unknown breakable kind \"house_green\" (expected an id from breakables.json)"}}},
        {"kind of another set",
         edit([](Json& j) { j["legend"]["B"] = "tower"; }),
         {{"legend[\"B\"]",
           "kind \"tower\" throws Set4_Building3 debris of Set4, but the stage's theme is Plain"}}},
        {"long legend key",
         edit([](Json& j) { j["legend"]["AB"] = "house_blue"; }),
         {{"legend[\"AB\"]", "expected a single visible character as the key"}}},
        {"legend names the empty cell",
         edit([](Json& j) { j["legend"]["."] = "house_blue"; }),
         {{"legend[\".\"]", "'.' is the empty cell"}}},
        {"filled centre",
         edit([](Json& j) { j["map"][2] = "t.A..$"; }),
         {{"map row 3, column 3 (cell (-1, 0))", "the centre square stays empty"}}},
        {"no layer entries",
         edit([](Json& j) { j["levelGridData"]["gridLayerData"] = Json::array(); }),
         {{"levelGridData.gridLayerData", "expected at least one entry"}}},
        {"layer table starts too high",
         edit([](Json& j) { j["levelGridData"]["gridLayerData"][0]["layerIndex"] = 2; }),
         {{"levelGridData.gridLayerData", "expected an entry for layer 1: the lowest layerIndex is 2"}}},
        {"bad multiplier",
         edit([](Json& j) { j["levelGridData"]["gridLayerData"][0]["maxHealthMultiplier"] = 0; }),
         {{"levelGridData.gridLayerData[0].maxHealthMultiplier", "expected a number above 0, got 0"}}},
        {"nested missing field",
         edit([](Json& j) { j["levelGridData"]["gridLayerData"][0].erase("layerIndex"); }),
         {{"levelGridData.gridLayerData[0].layerIndex", "missing (expected an integer)"}}},
        {"empty name", edit([](Json& j) { j["name"] = ""; }), {{"name", "expected a non-empty name"}}},
        {"several faults at once",
         edit([](Json& j) {
             // Three separate fields are broken in one text, and the expected order is name,
             // legend, then map.
             j["name"] = "";
             // The kind is unknown, but 't' is still a key of the legend, so the 't' cells of the
             // map add no faults of their own.
             j["legend"]["t"] = "oak";
             // The sixth character of the first row is x = 5 - 3 = 2 at the top y of 2, hence cell
             // (2, 2).
             j["map"][0] = "AAtBBX";
         }),
         {{"name", "non-empty"},
          {"legend[\"t\"]", "unknown breakable kind \"oak\""},
          {"map row 1, column 6 (cell (2, 2))", "unknown character 'X'"}}},
    };
    const BreakableCatalog catalog = game::test::SmallCatalog();
    for (const BrokenStage& c : cases) {
        SCOPED_TRACE(c.name);
        // The text comes from the first argument; the file name is passed along so that it can be
        // checked in each fault.
        const game::StageLoadResult result = game::ParseStage(c.text, "stages/small.json", &catalog);
        EXPECT_FALSE(result.ok());
        // The list must match exactly, so a case also fails when its one mistake sets off further
        // faults.
        ExpectFaults(result.faults, c.faults, "stages/small.json");
    }
}

TEST(StageLoader, UnreadableFieldRaisesNoFollowUpFaults) {
    // Without a usable gridSide the map's shape cannot be judged, and without a legend neither can its
    // characters: only the first fault is reported for each.
    const BreakableCatalog catalog = game::test::SmallCatalog();
    const auto result = game::ParseStage(Edited(STAGE_TEXT,
                                                [](Json& j) {
                                                    // A string in place of the number leaves no side to
                                                    // measure the map against, although the map itself
                                                    // is still correct.
                                                    j["gridSide"] = "six";
                                                    // An array in place of the object leaves no known
                                                    // characters, yet the filled cells must not be
                                                    // reported one by one.
                                                    j["legend"] = Json::array();
                                                }),
                                         "s.json", &catalog);
    // Exactly two faults may come back, one for each broken field and none for the map.
    ExpectFaults(result.faults,
                 {{"gridSide", "expected an integer"}, {"legend", "expected an object, got an array"}},
                 "s.json");
}

TEST(StageLoader, ManyFaultyCellsAreListedUpToALimitThenCounted) {
    const BreakableCatalog catalog = game::test::SmallCatalog();
    const auto result = game::ParseStage(Edited(STAGE_TEXT,
                                                [](Json& j) {
                                                    // Four rows of six unknown characters make 24 faulty
                                                    // cells, enough to pass the limit.
                                                    j["map"][0] = "QQQQQQ";
                                                    j["map"][5] = "QQQQQQ";
                                                    j["map"][1] = "QQQQQQ";
                                                    j["map"][2] = "QQQQQQ";
                                                }),
                                         "s.json", &catalog);
    // 24 unknown characters, of which 8 also sit in the centre (reported as unknown, once each).
    ASSERT_EQ(result.faults.size(), game::MAX_MAP_FAULTS + 1);
    // The summary comes last and has the whole map as its place, since it stands for several
    // cells.
    EXPECT_EQ(result.faults.back().place, "map");
    // 24 faulty cells less the 4 counted here leaves 20 listed. A change of MAX_MAP_FAULTS or of
    // the number of edited rows has to be carried into this text.
    EXPECT_EQ(result.faults.back().message, "4 more faulty cells not listed");
}

TEST(StageLoader, WithoutACatalogTheLegendKindsAreNotJudged) {
    // The null catalog switches off only the check of the kind's id; the rest of the text is still
    // read and must be valid.
    const auto result = game::ParseStage(Edited(STAGE_TEXT, [](Json& j) { j["legend"]["B"] = "anything"; }),
                                         "s.json", nullptr);
    EXPECT_TRUE(result.ok());
}

TEST(StageLoader, DefinitionsBuiltInCodeAreCheckedTheSameWay) {
    const BreakableCatalog catalog = game::test::SmallCatalog();
    // The unchanged stage must pass first, so the faults below can come only from the two changes.
    EXPECT_TRUE(game::ValidateStage(game::test::SmallStage(), &catalog, "code").empty());
    StageDef stage = game::test::SmallStage();
    // 7 - 4 = 3 is odd, which breaks the ring rule. The map still has six rows, but no fault is
    // expected for that: a side that has failed isn't used to judge the map.
    stage.gridSide = 7;
    stage.theme = game::DebrisSet::Set4; // the plain houses no longer fit; the plain tree still does
    // The crystal is in the legend too and gets no fault under either theme, so the list ends with
    // the two houses.
    ExpectFaults(game::ValidateStage(stage, &catalog, "code"),
                 {{"centreSide", "got 7 - 4 = 3"},
                  {"legend[\"A\"]", "kind \"house_blue\" throws BuildingBlue debris of Plain"},
                  {"legend[\"B\"]", "kind \"house_red\" throws BuildingRed debris of Plain"}},
                 "code");
}

// --- Breakables ---

struct BrokenCatalog {
    const char* name;
    // Applied to CATALOG_TEXT when the loop reaches the case, not when the table is built.
    std::function<void(Json&)> edit;
    std::vector<Expect> faults;
};

TEST(StageLoader, GoodCatalogTextReadsEveryKind) {
    const game::BreakableCatalogLoadResult result =
        game::ParseBreakableCatalog(CATALOG_TEXT, "breakables.json");
    ASSERT_TRUE(result.ok()) << result.faults.front().ToString();
    // The count must hold before the lookups below are worth reading.
    ASSERT_EQ(result.catalog.kinds.size(), 2u);
    // Find gives null for an unknown id, as the last check shows, so the ids dereferenced here
    // have to stay in CATALOG_TEXT.
    const game::BreakableKindDef& crystal = *result.catalog.Find("crystal");
    EXPECT_EQ(crystal.collectableType, game::CollectableMeshType::StoneYellow);
    EXPECT_EQ(crystal.maxRandomAngle, 360.0f);
    EXPECT_TRUE(crystal.coin);
    EXPECT_TRUE(result.catalog.Find("house_blue")->rotateTowardsCenter);
    EXPECT_EQ(result.catalog.Find("oak"), nullptr);
}

TEST(StageLoader, BrokenCatalogTextsReportEachFaultWithItsPlace) {
    // The place tells two kinds of check apart: a field that can't be read is named by index
    // alone, as in kinds[1].coin, while a value that was read but breaks a rule also carries the
    // id, as in kinds[1] (crystal).collectablePrice. One edit may break two rules: a
    // minRandomAngle of 400 is outside the range and also above the maxRandomAngle of 360.
    const std::vector<BrokenCatalog> cases = {
        {"duplicate id",
         [](Json& j) { j["kinds"][1]["id"] = "house_blue"; },
         {{"kinds[1] (house_blue).id", "duplicate id \"house_blue\" (first used by kinds[0])"}}},
        {"id with capitals",
         [](Json& j) { j["kinds"][0]["id"] = "House"; },
         {{"kinds[0] (House).id", "expected a name of lower-case letters, digits and '_'"}}},
        {"no health",
         [](Json& j) { j["kinds"][0]["maxHealth"] = -1; },
         {{"kinds[0] (house_blue).maxHealth", "expected a number above 0, got -1"}}},
        {"free coin",
         [](Json& j) { j["kinds"][1]["collectablePrice"] = 0; },
         {{"kinds[1] (crystal).collectablePrice", "a coin object pays this much gold on every hit"}}},
        {"no stage model",
         [](Json& j) { j["kinds"][0]["damageStages"] = 0; },
         {{"kinds[0] (house_blue).damageStages", "expected 1 to 8 stage models, got 0"}}},
        {"angles the wrong way round",
         [](Json& j) { j["kinds"][1]["minRandomAngle"] = 400; },
         {{"kinds[1] (crystal).minRandomAngle", "expected degrees from -360 to 360, got 400"},
          {"kinds[1] (crystal).maxRandomAngle", "expected at least minRandomAngle (400), got 360"}}},
        {"misspelt debris type",
         [](Json& j) { j["kinds"][0]["collectableType"] = "buildingblue"; },
         {{"kinds[0].collectableType", "unknown name \"buildingblue\": expected a CollectableMeshType name "
                                       "such as \"BuildingBlue\" (did you mean \"BuildingBlue\"?)"}}},
        {"debris value out of range",
         [](Json& j) { j["kinds"][0]["collectableType"] = 65; },
         {{"kinds[0].collectableType", "(or its value 0 to 64), got 65"}}},
        {"missing flag",
         [](Json& j) { j["kinds"][1].erase("coin"); },
         {{"kinds[1].coin", "missing (expected true or false)"}}},
        {"no kinds",
         [](Json& j) { j["kinds"] = Json::array(); },
         {{"kinds", "expected at least one breakable kind"}}},
    };
    for (const BrokenCatalog& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the good text, so its faults come from its own edit alone.
        const auto result = game::ParseBreakableCatalog(Edited(CATALOG_TEXT, c.edit), "breakables.json");
        ExpectFaults(result.faults, c.faults, "breakables.json");
    }
}

TEST(StageLoader, DebrisTypeAlsoReadsFromItsSavedInteger) {
    // Saved files may hold the number instead of the name, so the enumerators' values are part of
    // the file format. Renumbering them would give old files another debris type, and this check
    // would fail.
    const auto result = game::ParseBreakableCatalog(
        Edited(CATALOG_TEXT, [](Json& j) { j["kinds"][0]["collectableType"] = 53; }), "breakables.json");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.catalog.kinds[0].collectableType, game::CollectableMeshType::Set4_Tree);
}

// --- Files ---

struct StageFolder {
    // Declared before stages, whose initializer uses it; members are initialized in the order of
    // their declaration.
    engine::test::TempFolder root;
    std::string stages = root / "stages";

    // An output stream doesn't create folders, so the stages folder has to exist before the first
    // Write.
    StageFolder() { std::filesystem::create_directories(stages); }

    // The path is relative to the root, so stage files need the "stages/" prefix. The stream is a
    // temporary that closes at the end of its statement, so the text is written out before the
    // path is returned. Writing to the same path again replaces the text.
    std::string Write(const std::string& relative, const std::string& text) const {
        const std::string path = root / relative;
        std::ofstream(path) << text;
        return path;
    }
};

TEST(StageLoader, StageFileIsCheckedAgainstTheBreakablesFileAboveItsFolder) {
    StageFolder folder;
    folder.Write("breakables.json", CATALOG_TEXT);
    const std::string path = folder.Write("stages/01_small.json", STAGE_TEXT);
    // The catalog is looked for one level above the stage's own folder: root/stages/01_small.json
    // leads to root/breakables.json.
    EXPECT_EQ(game::BreakableCatalogPathFor(path), folder.root / "breakables.json");

    // The small catalog file has no red house or tree; the legend names both.
    const game::StageLoadResult result = game::LoadStage(path);
    ExpectFaults(result.faults,
                 {{"legend[\"B\"]", "unknown breakable kind \"house_red\""},
                  {"legend[\"t\"]", "unknown breakable kind \"tree_green\""}},
                 path);
    // The catalog was read without faults, so its two kinds are in the result although the legend
    // failed against them.
    EXPECT_EQ(result.breakables.kinds.size(), 2u);
}

TEST(StageLoader, MissingOrUnreadableFilesAreFaultsNotCrashes) {
    StageFolder folder;
    // The breakables file is deliberately not written yet; the next two loads depend on its
    // absence.
    const std::string path = folder.Write("stages/01_small.json", STAGE_TEXT);
    const game::StageLoadResult noCatalog = game::LoadStage(path);
    // A single fault means the legend's kinds aren't reported as unknown on top of the missing
    // catalog.
    ASSERT_EQ(noCatalog.faults.size(), 1u);
    EXPECT_EQ(noCatalog.faults[0].file, game::BreakableCatalogPathFor(path));
    EXPECT_NE(noCatalog.faults[0].message.find("Could not read"), std::string::npos);

    const game::StageLoadResult noStage = game::LoadStage(folder.stages + "/missing.json");
    // Both files are missing now. The catalog's fault comes first, so the stage's own is at index
    // 1.
    ASSERT_EQ(noStage.faults.size(), 2u);
    EXPECT_EQ(noStage.faults[1].file, folder.stages + "/missing.json");

    // With the catalog in place, only the failing read of the stage can cause the next fault.
    folder.Write("breakables.json", CATALOG_TEXT);
    engine::RealFileSystem real;
    // Wraps the real file system, which is declared first and so outlives it.
    engine::FaultInjectingFileSystem failing(real);
    // The pattern names only the stage file, so breakables.json is still read normally; the count
    // of one fault below depends on that.
    failing.AddFault({.fault = engine::Fault::IoError,
                      .operations = engine::FileOperation::Read,
                      .pattern = "01_small.json"});
    const game::StageLoadResult ioError = game::LoadStage(path, failing);
    ASSERT_EQ(ioError.faults.size(), 1u);
    EXPECT_EQ(ioError.faults[0].file, path);
    EXPECT_NE(ioError.faults[0].message.find("Could not read"), std::string::npos);
}

TEST(StageLoader, ValidateStageFilesPrintsOkOrEveryFaultPerFile) {
    StageFolder folder;
    const BreakableCatalog catalog = game::test::SmallCatalog();
    // Written from the small catalog in code, which has all four kinds of the legend, so the good
    // stage passes.
    folder.Write("breakables.json", engine::ToJsonText(catalog));
    const std::string good = folder.Write("stages/01_good.json", STAGE_TEXT);
    // Two faults in one file show that each gets a line of its own.
    const std::string bad = folder.Write("stages/02_bad.json", Edited(STAGE_TEXT, [](Json& j) {
                                             j.erase("name");
                                             j["map"][0] = "AAtBBQ";
                                         }));
    // Fixes the order of the list, good before bad, and shows that the breakables file above the
    // folder isn't taken for a stage.
    EXPECT_EQ(game::ListStageFiles(folder.stages), (std::vector<std::string>{good, bad}));

    std::ostringstream out;
    // One bad file makes the whole call false, but the good one still gets its OK line.
    EXPECT_FALSE(game::ValidateStageFiles({good, bad}, out));
    // A fault line is file, place and message joined by colons. The expected characters come as
    // '.' first and then in character order, not in the order the legend was written.
    EXPECT_EQ(out.str(),
              "OK " + good + "\n" + bad + ": name: missing (expected a string)\n" + bad +
                  ": map row 1, column 6 (cell (2, 2)): unknown character 'Q' (expected one of '.', "
                  "'$', 'A', 'B', 't')\n");

    // A second stream keeps the first report out of this comparison.
    std::ostringstream onlyGood;
    EXPECT_TRUE(game::ValidateStageFiles({good}, onlyGood));
    EXPECT_EQ(onlyGood.str(), "OK " + good + "\n");
}

TEST(StageLoader, ValidateStageFilesReportsABrokenBreakablesFileOnce) {
    StageFolder folder;
    // Valid JSON with the wrong type for kinds, so the file can be read but yields no usable
    // catalog.
    folder.Write("breakables.json", "{\"kinds\": 3}");
    const std::string first = folder.Write("stages/01.json", STAGE_TEXT);
    const std::string second = folder.Write("stages/02.json", STAGE_TEXT);
    std::ostringstream out;
    // Two stages share the one broken catalog, which is what could make its fault appear twice.
    EXPECT_FALSE(game::ValidateStageFiles({first, second}, out));
    const std::string catalogPath = game::BreakableCatalogPathFor(first);
    // The catalog's fault is printed once, ahead of the stages. Each stage then gets a single line
    // saying that its legend wasn't checked, instead of an unknown kind for each of its four
    // entries.
    EXPECT_EQ(out.str(), catalogPath + ": kinds: expected an array, got the number 3\n" + first +
                             ": legend: not checked: " + catalogPath + " has faults\n" + second +
                             ": legend: not checked: " + catalogPath + " has faults\n");
}

} // namespace
