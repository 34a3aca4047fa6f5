/*
 * Loads content folders through LoadGameContent and checks what survives when files are missing,
 * broken or unreadable. Most tests write a folder of their own, load it, and then look at the
 * faults, the stages that were kept and the complete flag. Economy, offers, ads and popups fall
 * back to built-in values, while a broken stage or breakables file makes the content incomplete. A
 * wrapped file system counts reads or makes them fail. The last test loads one more stage file on
 * top of content already loaded.
 */
#include "game/scenes/GameContent.h"
#include "engine/files/FaultInjectingFileSystem.h"
#include "engine/files/RealFileSystem.h"
#include "engine/serialize/JsonRecord.h"
#include "sdk/ads/MediationConfig.h"
#include "support/TempFolder.h"
#include "tests/game/scenes/StageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using game::ContentFault;
using game::GameContent;

namespace {

std::vector<std::string> FilesOf(const std::vector<ContentFault>& faults) {
    std::vector<std::string> files;
    for (const ContentFault& fault : faults) {
        files.push_back(fault.file);
    }
    return files;
}

std::vector<std::string> StageFilesOf(const GameContent& content) {
    std::vector<std::string> files;
    for (const game::StageContent& stage : content.stages) {
        files.push_back(stage.file);
    }
    return files;
}

/// A content folder of its own: a copy of the shipped one, or files written one by one.
struct ContentCopy {
    engine::test::TempFolder root;
    // This is built from root, so root has to stay declared before it: members are initialised in
    // the order of their declaration.
    std::string folder = root / "content";

    explicit ContentCopy(bool shipped) {
        if (shipped) {
            // The recursive option brings the stages folder along. Tests then write into the copy,
            // and the shipped files stay as they are.
            std::filesystem::copy(game::test::ContentFolder(), folder,
                                  std::filesystem::copy_options::recursive);
        } else {
            // An output stream does not create folders, so without this a later Write into stages
            // would produce no file.
            std::filesystem::create_directories(folder + "/stages");
        }
    }
    std::string Write(const std::string& relative, const std::string& text) const {
        const std::string path = folder + "/" + relative;
        // Opening the stream this way replaces a file that is already there, and the unnamed
        // stream closes at the end of the statement, so the content can be loaded right after
        // Write returns.
        std::ofstream(path) << text;
        return path;
    }
};

TEST(GameContent, ACopiedFolderIsReadOnceAndABrokenEconomyFileNamesTheCopy) {
    ContentCopy copy(true);
    // This overwrites the copied economy file with JSON that breaks off inside the array. The path
    // returned points into the copy, and the fault must name that path.
    const std::string economy = copy.Write("economy.json", R"({"economy": [)");
    engine::RealFileSystem real;
    engine::FaultInjectingFileSystem files(real);
    const GameContent content = game::LoadGameContent(copy.folder, files);

    ASSERT_EQ(content.faults.size(), 1u) << content.faults.front().ToString();
    EXPECT_EQ(content.faults[0].file, economy);
    // The economy part carries its own list of faults; as nothing else is broken here, it must
    // equal the list of the whole content.
    EXPECT_EQ(content.economy.faults, content.faults);
    const game::EconomyContent builtIn = game::BuiltInEconomyContent();
    for (const game::UpgradeEconomyDataSO& record : builtIn.records) {
        ASSERT_NE(content.economy.Find(record.name), nullptr) << record.name;
        EXPECT_EQ(content.economy.Find(record.name)->cost, record.cost) << record.name;
    }
    EXPECT_TRUE(content.complete) << "a broken economy file keeps the built-in values and every stage";

    // The same stages, in the same order, as each stage file loaded on its own.
    const std::vector<std::string> stageFiles = game::ListStageFiles(copy.folder + "/stages");
    ASSERT_EQ(StageFilesOf(content), stageFiles);
    for (size_t i = 0; i < stageFiles.size(); ++i) {
        // Neither this call nor the catalog load below is handed the counting file system, so the
        // reads counted at the end are those of LoadGameContent alone.
        const game::StageLoadResult alone = game::LoadStage(stageFiles[i]);
        ASSERT_TRUE(alone.ok());
        EXPECT_EQ(engine::ToJsonText(content.stages[i].stage), engine::ToJsonText(alone.stage))
            << stageFiles[i];
    }
    EXPECT_EQ(engine::ToJsonText(content.breakables),
              engine::ToJsonText(game::LoadBreakableCatalog(copy.folder + "/breakables.json").catalog));
    // breakables.json, economy.json, offers.json, ads.json and popups.json once each, then every stage file.
    EXPECT_EQ(files.Counts().reads, static_cast<int>(5 + stageFiles.size()));
}

TEST(GameContent, ABrokenStageIsLeftOutWithItsFaultsAndTheOthersKeepTheirOrder) {
    ContentCopy copy(false);
    copy.Write("breakables.json", engine::ToJsonText(game::test::SmallCatalog()));
    const std::string stage = engine::ToJsonText(game::test::SmallStage());
    const std::string first = copy.Write("stages/01_first.json", stage);
    const std::string broken = copy.Write("stages/02_broken.json", R"({"name": 3})");
    const std::string third = copy.Write("stages/03_third.json", stage);
    // A file in the stages folder without the .json ending must neither become a stage nor cause a
    // fault.
    copy.Write("stages/notes.txt", "not a stage");

    const GameContent content = game::LoadGameContent(copy.folder);
    EXPECT_FALSE(content.complete);
    // Both good stages hold the same text, so their file paths are what tells them apart and shows
    // the order.
    EXPECT_EQ(StageFilesOf(content), (std::vector<std::string>{first, third}));
    EXPECT_EQ(content.stages[1].stage.name, "Small");
    // The missing economy file first (its values built in), then the broken stage's faults.
    ASSERT_GE(content.faults.size(), 2u);
    EXPECT_EQ(content.faults[0].file, copy.folder + "/economy.json");
    EXPECT_EQ(content.faults[1].ToString(), broken + ": name: expected a string, got the number 3");
    // The offers, ads and popups files are missing from this folder too, but being optional they
    // leave no fault, so whatever follows the economy's fault belongs to the broken stage.
    for (size_t i = 1; i < content.faults.size(); ++i) {
        EXPECT_EQ(content.faults[i].file, broken);
    }
}

TEST(GameContent, ABrokenBreakablesFileIsReportedOnceAndLeavesEveryStageOut) {
    ContentCopy copy(false);
    const std::string breakables = copy.Write("breakables.json", R"({"kinds": 3})");
    // With this file present, a missing economy file does not add its fault to the list.
    copy.Write("economy.json", R"({"economy": [], "buttonAnimation": {}})");
    const std::string stage = copy.Write("stages/01.json", engine::ToJsonText(game::test::SmallStage()));

    const GameContent content = game::LoadGameContent(copy.folder);
    EXPECT_FALSE(content.complete);
    EXPECT_TRUE(content.stages.empty());
    ASSERT_FALSE(content.faults.empty());
    EXPECT_EQ(content.faults.front().ToString(), breakables + ": kinds: expected an array, got the number 3");
    // The stage itself is well formed, but its legend cannot be checked without a readable
    // catalog, so it gets a fault of its own that points to the breakables file.
    EXPECT_EQ(content.faults.back().ToString(),
              stage + ": legend: not checked: " + breakables + " has faults");
    const std::vector<std::string> files = FilesOf(content.faults);
    // The stage's fault mentions the breakables file in its message but is filed under the stage,
    // so it does not add to this count.
    EXPECT_EQ(std::count(files.begin(), files.end(), breakables), 1);
}

TEST(GameContent, AnEmptyFolderIsIncompleteAndPlaysOnBuiltInEconomy) {
    engine::test::TempFolder empty;
    const GameContent content = game::LoadGameContent(empty.Path());
    EXPECT_FALSE(content.complete);
    EXPECT_TRUE(content.stages.empty());
    EXPECT_EQ(content.economy.records.size(), 4u);
    // The division binds tighter than the plus, so the path is joined first and the message then
    // appended to it.
    EXPECT_EQ(content.faults.back().ToString(), empty / "stages" + ": no stage files (*.json)");
}

TEST(GameContent, AnOptionalFileMayBeAbsentAndABrokenOrUnreadableOneIsOneFaultWithTheBuiltInValues) {
    const struct {
        const char* file;
        // Each row brings a check that compares two of its file's values with the built-in ones.
        // The lambdas capture nothing, which is what lets them convert to this plain function
        // pointer.
        bool (*builtIn)(const GameContent&);
    } files[] = {
        {"offers.json",
         [](const GameContent& c) {
             return c.offers.maxVisibleBuffs == game::BuiltInOffersContent().maxVisibleBuffs &&
                    c.offers.bonusCount == game::BuiltInOffersContent().bonusCount;
         }},
        {"ads.json",
         [](const GameContent& c) {
             return c.ads.rewarded.fillRate == sdk::ads::BuiltInMediationConfig().rewarded.fillRate &&
                    c.ads.rewarded.networks.size() ==
                        sdk::ads::BuiltInMediationConfig().rewarded.networks.size();
         }},
        {"popups.json",
         [](const GameContent& c) {
             return c.popups.goldCost == game::BuiltInPopupsContent().goldCost &&
                    c.popups.progressPairs == game::BuiltInPopupsContent().progressPairs;
         }},
    };
    enum class State { Absent, Broken, Unreadable };
    for (const auto& f : files) {
        for (State state : {State::Absent, State::Broken, State::Unreadable}) {
            SCOPED_TRACE(std::string(f.file) + " " + std::to_string(static_cast<int>(state)));
            ContentCopy copy(false);
            copy.Write("breakables.json", engine::ToJsonText(game::test::SmallCatalog()));
            copy.Write("stages/01.json", engine::ToJsonText(game::test::SmallStage()));
            engine::RealFileSystem real;
            engine::FaultInjectingFileSystem disk(real);
            // This is the same path that Write returns, so in the absent case too a fault filed
            // under the missing file would be found below.
            std::string path = copy.folder + "/" + f.file;
            if (state != State::Absent) {
                path = copy.Write(f.file, "{\"truncated\": [");
            }
            // The file exists and its text is broken as well, but the read itself fails, and that
            // must still give one fault and not two.
            if (state == State::Unreadable) {
                disk.FailReadsMatching(f.file, engine::Fault::IoError);
            }
            const GameContent content = game::LoadGameContent(copy.folder, disk);

            EXPECT_TRUE(content.complete) << "play goes on with every stage";
            EXPECT_TRUE(f.builtIn(content));
            std::vector<ContentFault> ofFile;
            // The economy file is absent in each of these folders and reports a fault of its own,
            // so the faults have to be narrowed down to the file under test.
            std::copy_if(content.faults.begin(), content.faults.end(), std::back_inserter(ofFile),
                         [&](const ContentFault& fault) { return fault.file == path; });
            if (state == State::Absent) {
                // GoogleTest evaluates the streamed part only when the check fails, and then the
                // list has a first element.
                EXPECT_TRUE(ofFile.empty()) << ofFile.front().ToString();
                continue;
            }
            ASSERT_EQ(ofFile.size(), 1u) << ofFile.front().ToString();
            // An empty place means that the fault concerns the file as a whole and not a field
            // within it.
            EXPECT_EQ(ofFile[0].place, "");
            EXPECT_TRUE(ofFile[0].message.ends_with("; the built-in values are used")) << ofFile[0].message;
        }
    }
}

TEST(GameContent, AnExtraStageFileIsCheckedAgainstTheBreakablesBesideIt) {
    ContentCopy copy(false);
    copy.Write("breakables.json", engine::ToJsonText(game::test::SmallCatalog()));
    copy.Write("stages/01.json", engine::ToJsonText(game::test::SmallStage()));
    const GameContent content = game::LoadGameContent(copy.folder);
    ASSERT_TRUE(content.complete);

    // Inside the record's folder: its breakables, not read again.
    engine::RealFileSystem real;
    engine::FaultInjectingFileSystem files(real);
    // The file is written after the content was loaded, so the record does not hold this stage
    // yet. The single read expected below is the stage file itself.
    const std::string inside =
        copy.Write("stages/99_extra.json", engine::ToJsonText(game::test::SmallStage()));
    const game::StageLoadResult own = game::LoadExtraStage(content, inside, files);
    EXPECT_TRUE(own.ok()) << own.faults.front().ToString();
    EXPECT_EQ(own.breakables.kinds.size(), game::test::SmallCatalog().kinds.size());
    EXPECT_EQ(files.Counts().reads, 1);

    // Elsewhere: the breakables file above its own folder, exactly as LoadStage reads it; this one lacks
    // the red house and the tree the stage's legend names.
    engine::test::TempFolder elsewhere;
    std::filesystem::create_directories(elsewhere / "stages");
    std::ofstream(elsewhere / "breakables.json") << engine::ToJsonText(game::BreakableCatalog{
        .kinds = {game::test::SmallCatalog().kinds[0], game::test::SmallCatalog().kinds[5]}});
    const std::string outside = elsewhere / "stages/extra.json";
    std::ofstream(outside) << engine::ToJsonText(game::test::SmallStage());
    const game::StageLoadResult other = game::LoadExtraStage(content, outside);
    EXPECT_EQ(other.faults, game::LoadStage(outside).faults);
    // The two kinds missing from this catalog give one fault each, both filed under the stage file
    // and not under the breakables file.
    EXPECT_EQ(FilesOf(other.faults), (std::vector<std::string>{outside, outside}));
    // Two kinds show that the catalog came from the other folder and not from the content already
    // loaded.
    EXPECT_EQ(other.breakables.kinds.size(), 2u);
}

} // namespace
