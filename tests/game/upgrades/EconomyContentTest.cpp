/*
 * Checks how the economy file is read into upgrade records and button animation values, and what
 * happens when parts of it are bad. Text goes through `ParseEconomyContent`, a path through
 * `LoadEconomyContent`, and both give content with the values and a list of faults. A bad record
 * is replaced whole by its built-in one, a bad animation field only by itself. Most fault lines
 * are compared word for word, so rewording a message means updating the lists here.
 */
#include "game/upgrades/EconomyContent.h"
#include "game/upgrades/UpgradeButtonBuilder.h"
#include "tests/game/scenes/StageFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using game::BuiltInEconomyContent;
using game::ContentFault;
using game::EconomyContent;
using game::LoadEconomyContent;
using game::ParseEconomyContent;
using game::UpgradeEconomyDataSO;

namespace {

// Serves both as the file's name in the content folder and as the prefix of the fault lines
// expected for parsed text.
const char* const FILE_NAME = "economy.json";

/// A whole file around `economy` and `animation` (JSON texts of the two sections).
std::string FileWith(const std::string& economy, const std::string& animation) {
    // Both texts are pasted in as they are, so a section can hold broken values while the file
    // around it stays well-formed.
    return R"({"economy": )" + economy + R"(, "buttonAnimation": )" + animation + "}";
}

const std::string GOOD_ECONOMY = R"([
    {"name": "AddEconomy", "cost": 11, "multiplier": 1.5},
    {"name": "MergeEconomy", "cost": 16, "multiplier": 1.25},
    {"name": "SpeedEconomy", "cost": 13, "multiplier": 2},
    {"name": "CapacityEconomy", "cost": 9, "multiplier": 1}])";
const std::string GOOD_ANIMATION = R"({"activeButtonScale": 1.2, "activeButtonDuration": 0.1,
    "rotation": [0, 0, 20], "rotateDuration": 0.25, "elasticity": 0.5, "vibrato": 8, "scaleDuration": 0.15,
    "scaleEndValue": 0.8})";

// Keeps the order of the faults, so a comparison with an expected list checks order and count as
// well as wording.
std::vector<std::string> FaultLines(const EconomyContent& content) {
    std::vector<std::string> lines;
    for (const ContentFault& fault : content.faults) {
        lines.push_back(fault.ToString());
    }
    return lines;
}

// Ties the shipped file to the built-in values: changing a number in one place without the other
// fails here. Records are compared position by position, so their order has to agree as well.
TEST(EconomyContent, TheShippedFileHasNoFaultsAndTheBuiltInValuesAreItsNumbers) {
    const EconomyContent shipped = LoadEconomyContent((game::test::ContentFolder() / FILE_NAME).string());
    EXPECT_TRUE(shipped.ok()) << ::testing::PrintToString(FaultLines(shipped));
    const EconomyContent builtIn = BuiltInEconomyContent();
    ASSERT_EQ(shipped.records.size(), 4u);
    for (size_t i = 0; i < builtIn.records.size(); ++i) {
        EXPECT_EQ(shipped.records[i].name, builtIn.records[i].name);
        EXPECT_EQ(shipped.records[i].cost, builtIn.records[i].cost) << builtIn.records[i].name;
        EXPECT_FLOAT_EQ(shipped.records[i].multiplier, builtIn.records[i].multiplier)
            << builtIn.records[i].name;
    }
    EXPECT_EQ(shipped.buttonAnimation, builtIn.buttonAnimation);
}

// The file lists the capacity record first, yet `records[0]` is the add record: the order is fixed
// and does not come from the text. A lookup of an unknown name gives null.
TEST(EconomyContent, AGoodFileGivesItsRecordsInButtonOrderWhateverTheFileOrder) {
    const std::string reordered = R"([
        {"name": "CapacityEconomy", "cost": 9, "multiplier": 1},
        {"name": "AddEconomy", "cost": 11, "multiplier": 1.5},
        {"name": "SpeedEconomy", "cost": 13, "multiplier": 2},
        {"name": "MergeEconomy", "cost": 16, "multiplier": 1.25}])";
    const EconomyContent content = ParseEconomyContent(FileWith(reordered, GOOD_ANIMATION), FILE_NAME);
    ASSERT_TRUE(content.ok()) << ::testing::PrintToString(FaultLines(content));
    ASSERT_EQ(content.records.size(), 4u);
    EXPECT_EQ(content.records[0].name, "AddEconomy");
    EXPECT_EQ(content.records[0].cost, 11);
    EXPECT_EQ(content.Find("MergeEconomy")->cost, 16);
    EXPECT_FLOAT_EQ(content.Find("SpeedEconomy")->multiplier, 2);
    EXPECT_EQ(content.Find("Nothing"), nullptr);
    EXPECT_FLOAT_EQ(content.buttonAnimation.activeButtonScale, 1.2f);
    EXPECT_EQ(content.buttonAnimation.rotation, (engine::Vector3{0, 0, 20}));
    EXPECT_EQ(content.buttonAnimation.vibrato, 8);
}

// One broken text and the outcome expected of it. `fromFile` and `builtIn` together name each of
// the four records once, so a new case should say for every record where it comes from.
struct BrokenCase {
    const char* what;
    std::string text;
    /// Every fault line, in order.
    std::vector<std::string> faults;
    /// Records read from the text: name and cost.
    std::vector<std::pair<std::string, int32_t>> fromFile;
    /// Records that fell back to the built-in ones.
    std::vector<std::string> builtIn;
};

TEST(EconomyContent, BrokenPartsAreReportedWithTheirPlaceAndFallBackToTheBuiltInValues) {
    // Three ways to break one field: cost left out, cost with a fraction, multiplier of 0. Each
    // gives two fault lines, the field first and then the record that falls back, six in all.
    const std::string missingCost = R"([
        {"name": "AddEconomy", "cost": 11, "multiplier": 1.5},
        {"name": "MergeEconomy", "multiplier": 1.25},
        {"name": "SpeedEconomy", "cost": 13.5, "multiplier": 2},
        {"name": "CapacityEconomy", "cost": 9, "multiplier": 0}])";
    // The first of two equal names wins, so cost 11 stays and 99 is dropped, and names are
    // case-sensitive. The unknown field `costs` breaks its record although cost and multiplier are
    // good. The merge record is absent, which is reported after the faults of the entries.
    const std::string oddNames = R"([
        {"name": "AddEconomy", "cost": 11, "multiplier": 1.5},
        {"name": "AddEconomy", "cost": 99, "multiplier": 1},
        {"name": "addEconomy", "cost": 5, "multiplier": 1},
        {"name": "SpeedEconomy", "cost": 13, "multiplier": 2, "costs": 1},
        {"name": "CapacityEconomy", "cost": 9, "multiplier": 1}])";
    // The malformed text is 13 characters long, so the parser reports column 14, one past its end.
    const BrokenCase cases[] = {
        {"malformed JSON",
         R"({"economy": [)",
         {"economy.json: JSON parse error: line 1, column 14: syntax error while parsing value - unexpected "
          "end "
          "of input; expected '[', '{', or a literal; the built-in values are used"},
         {},
         {"AddEconomy", "MergeEconomy", "SpeedEconomy", "CapacityEconomy"}},
        {"a broken field breaks only its record",
         FileWith(missingCost, GOOD_ANIMATION),
         {"economy.json: economy[1].cost: missing (expected an integer)",
          "economy.json: economy[1]: \"MergeEconomy\" is broken; its built-in values are used",
          "economy.json: economy[2].cost: expected an integer from 1 to 2147483647, got the number 13.5",
          "economy.json: economy[2]: \"SpeedEconomy\" is broken; its built-in values are used",
          "economy.json: economy[3].multiplier: expected a number above 0, got the number 0",
          "economy.json: economy[3]: \"CapacityEconomy\" is broken; its built-in values are used"},
         {{"AddEconomy", 11}},
         {"MergeEconomy", "SpeedEconomy", "CapacityEconomy"}},
        {"duplicates, unknown names and unknown fields",
         FileWith(oddNames, GOOD_ANIMATION),
         {"economy.json: economy[1].name: \"AddEconomy\" is listed twice; the first entry is used",
          "economy.json: economy[2].name: unknown economy record \"addEconomy\" (expected one of: "
          "AddEconomy, "
          "MergeEconomy, SpeedEconomy, CapacityEconomy)",
          "economy.json: economy[3].costs: unknown field (expected one of: name, cost, multiplier)",
          "economy.json: economy[3]: \"SpeedEconomy\" is broken; its built-in values are used",
          "economy.json: economy: no record named \"MergeEconomy\"; its built-in values are used"},
         {{"AddEconomy", 11}, {"CapacityEconomy", 9}},
         {"MergeEconomy", "SpeedEconomy"}},
        {"missing sections and an unknown one",
         R"({"economies": []})",
         {"economy.json: economy: missing (expected an array of economy records); the built-in records are "
          "used",
          "economy.json: buttonAnimation: missing (expected an object); the built-in values are used",
          "economy.json: economies: unknown field (expected one of: economy, buttonAnimation)"},
         {},
         {"AddEconomy", "MergeEconomy", "SpeedEconomy", "CapacityEconomy"}},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        const EconomyContent content = ParseEconomyContent(c.text, FILE_NAME);
        EXPECT_EQ(FaultLines(content), c.faults);
        ASSERT_EQ(content.records.size(), 4u);
        for (const auto& [name, cost] : c.fromFile) {
            ASSERT_NE(content.Find(name), nullptr) << name;
            EXPECT_EQ(content.Find(name)->cost, cost) << name;
        }
        const EconomyContent builtIn = BuiltInEconomyContent();
        for (const std::string& name : c.builtIn) {
            ASSERT_NE(content.Find(name), nullptr) << name;
            // Both numbers are checked because a broken record is replaced whole: a good
            // multiplier beside a bad cost is dropped too.
            EXPECT_EQ(content.Find(name)->cost, builtIn.Find(name)->cost) << name;
            EXPECT_EQ(content.Find(name)->multiplier, builtIn.Find(name)->multiplier) << name;
        }
    }
}

TEST(EconomyContent, ABrokenFeedbackFieldKeepsItsBuiltInValueAndTheOthersCount) {
    const std::string animation = R"({"activeButtonScale": 1.2, "activeButtonDuration": -1,
        "rotation": [0, 20], "rotateDuration": 0.25, "elasticity": 2, "vibrato": 8, "scaleDuration": 0.15,
        "scaleEndValue": 0.8})";
    const EconomyContent content = ParseEconomyContent(FileWith(GOOD_ECONOMY, animation), FILE_NAME);
    EXPECT_EQ(
        FaultLines(content),
        (std::vector<std::string>{
            "economy.json: buttonAnimation.activeButtonDuration: expected a number from 0, got the number -1",
            "economy.json: buttonAnimation.rotation: expected an array of three numbers, got an array",
            "economy.json: buttonAnimation.elasticity: expected a number from 0 to 1, got the number 2"}));
    // A default-constructed value holds the built-in numbers.
    const game::UpgradeButtonAnimationValueSO builtIn;
    EXPECT_FLOAT_EQ(content.buttonAnimation.activeButtonDuration, builtIn.activeButtonDuration);
    EXPECT_EQ(content.buttonAnimation.rotation, builtIn.rotation);
    EXPECT_FLOAT_EQ(content.buttonAnimation.elasticity, builtIn.elasticity);
    EXPECT_FLOAT_EQ(content.buttonAnimation.activeButtonScale, 1.2f);
    EXPECT_EQ(content.Find("AddEconomy")->cost, 11) << "the records are not touched";
}

TEST(EconomyContent, AMissingFileIsOneFaultAndEveryValueBuiltIn) {
    engine::test::TempFolder folder;
    // Nothing was written to the new folder, so the path leads to no file. The single fault
    // carries the full path given to the loader, and it stands for the whole file instead of one
    // fault for each missing section.
    const std::string path = folder.Path() + "/economy.json";
    const EconomyContent content = LoadEconomyContent(path);
    ASSERT_EQ(content.faults.size(), 1u);
    EXPECT_EQ(content.faults[0].file, path);
    EXPECT_NE(content.faults[0].message.find("the built-in values are used"), std::string::npos);
    EXPECT_EQ(content.Find("MergeEconomy")->cost, BuiltInEconomyContent().Find("MergeEconomy")->cost);
}

} // namespace
