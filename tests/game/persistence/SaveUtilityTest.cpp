/*
 * Checks that records written as JSON save files load back unchanged, and that failures are logged
 * and reported through the return value without harming what is on disk. Tests save through the
 * utility and read through it, or read and plant raw file text to pin down the exact format.
 * Faults injected into the file system stand in for full disks, refused access and broken writes.
 * Saving also skips a record equal to the one last written, so tests that expect a write must
 * change the record or remove the file first.
 */
#include "game/persistence/SaveUtility.h"

#include "tests/game/persistence/PersistenceFixture.h"

#include "engine/math/VectorInt.h"
#include "engine/settings/StoredSettings.h"

#include <filesystem>
#include <vector>

namespace game {
namespace {

using engine::Fault;
using engine::LogCapture;
using engine::LogLevel;

// The gap between 0 and 4 makes it visible that the file stores the numeric value and not the
// position in the list.
enum class Kind : int { Brick = 0, Glass = 4 };

struct PieceData {
    Kind kind = Kind::Brick;
    float price = 1.5f;
    bool operator==(const PieceData&) const = default;
    RECORD_FIELDS(PieceData, kind, price)
};

// One record that covers the supported member kinds: numbers, a flag, text, a nested record, a
// cell and lists. The initial values matter too, since a member absent from the file keeps them.
struct StageProgress : SaveData {
    int level = 1;
    float ratio = 0.1f;
    bool finished = false;
    std::string title{};
    engine::Vector2Int cell{};
    PieceData lastPiece{};
    std::vector<PieceData> pieces{};
    std::vector<engine::Vector2Int> cleared{};
    bool operator==(const StageProgress&) const = default;
    RECORD_FIELDS_WITH_BASE(StageProgress, SaveData, level, ratio, finished, title, cell, lastPiece, pieces,
                            cleared)
};

StageProgress SampleProgress() {
    StageProgress data;
    data.level = 7;
    data.ratio = 0.3f;
    data.finished = true;
    // Letters outside ASCII and quotation marks test the encoding and escaping of text. The
    // negative cells and the fractions that binary cannot hold exactly do the same for numbers.
    data.title = "Große Straße \"1\"";
    data.cell = {-3, 12};
    data.lastPiece = {Kind::Glass, 0.25f};
    data.pieces = {{Kind::Brick, 2.0f}, {Kind::Glass, 1e-3f}};
    data.cleared = {{0, 0}, {4, -5}};
    return data;
}

using SaveUtilityTest = test::PersistenceTest;

TEST_F(SaveUtilityTest, SavedRecordLoadsBackEqualIncludingNestedRecordsListsAndCells) {
    const StageProgress saved = SampleProgress();
    EXPECT_TRUE(SaveUtility::SaveToDisk(saved, "Stage Progress"));

    EXPECT_TRUE(FileExists("Stage Progress.pelko"));
    EXPECT_EQ(SaveUtility::LoadFromDisk<StageProgress>("Stage Progress"), saved);
    StageProgress viaTry;
    // Both ways of loading must agree: one returns an optional, the other fills a record and
    // reports success.
    EXPECT_TRUE(SaveUtility::TryLoadFromDisk("Stage Progress", viaTry));
    EXPECT_EQ(viaTry, saved);
}

TEST_F(SaveUtilityTest, FileIsCompactJsonInDeclarationOrderWithoutByteOrderMark) {
    StageProgress data;
    data.cell = {2, -1};
    data.pieces = {{Kind::Glass, 0.5f}};
    SaveUtility::SaveToDisk(data, "Compact");

    // The ratio appears as 0.1, not as a long expansion of the nearest float. The base record adds
    // no members, and empty text and lists are written out rather than left out.
    EXPECT_EQ(ReadRaw("Compact.pelko"),
              R"({"level":1,"ratio":0.1,"finished":false,"title":"","cell":{"x":2,"y":-1},)"
              R"("lastPiece":{"kind":0,"price":1.5},"pieces":[{"kind":4,"price":0.5}],"cleared":[]})");
}

TEST_F(SaveUtilityTest, SavingAgainReplacesTheWholeFile) {
    StageProgress data = SampleProgress();
    SaveUtility::SaveToDisk(data, "Again");
    // The second version is much shorter than the first. Writing over the old text without cutting
    // it off would leave a tail behind and break the JSON.
    data.pieces.clear();
    data.title = "short";
    SaveUtility::SaveToDisk(data, "Again");

    EXPECT_EQ(SaveUtility::LoadFromDisk<StageProgress>("Again"), data);
}

TEST_F(SaveUtilityTest, UnchangedRecordIsNotWrittenAgainButAChangedOrMissingOneIs) {
    StageProgress data = SampleProgress();
    ASSERT_TRUE(SaveUtility::SaveToDisk(data, "Same"));
    // A write that would fail proves whether one was tried: the same record tries none.
    faults->FailWritesMatching("*Same.pelko*", Fault::DiskFull);
    EXPECT_TRUE(SaveUtility::SaveToDisk(data, "Same"));

    data.level += 1;
    // One changed member is enough for a write to be tried, and the fault makes it fail.
    EXPECT_FALSE(SaveUtility::SaveToDisk(data, "Same"));
    faults->Clear();
    // The failed record must not be remembered as the one last written. Otherwise this retry would
    // be skipped as unchanged and the new level would never reach the disk.
    EXPECT_TRUE(SaveUtility::SaveToDisk(data, "Same"));
    EXPECT_EQ(SaveUtility::LoadFromDisk<StageProgress>("Same"), data);

    // A file removed behind the saver's back is written again, even for the record it last held.
    std::filesystem::remove(SaveUtility::BuildPath("Same"));
    // The content equals the last saved record, so a comparison with memory alone would skip this
    // write and leave no file.
    EXPECT_TRUE(SaveUtility::SaveToDisk(data, "Same"));
    EXPECT_EQ(SaveUtility::LoadFromDisk<StageProgress>("Same"), data);
}

TEST_F(SaveUtilityTest, NameNeverSavedLoadsNoneAndLogsNothing) {
    LogCapture log;
    // Filled with sample values rather than defaults, so that a failed load which resets the
    // record would be noticed.
    StageProgress untouched = SampleProgress();

    EXPECT_EQ(SaveUtility::LoadFromDisk<StageProgress>("Nothing"), std::nullopt);
    EXPECT_FALSE(SaveUtility::TryLoadFromDisk("Nothing", untouched));
    EXPECT_EQ(untouched, SampleProgress());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SaveUtilityTest, CorruptFileLoadsNoneWithTheLoadErrorAndStaysForTheNextSave) {
    const std::vector<std::string> corrupt = {
        "",                          // empty file
        "not json at all",           // no JSON
        "{\"level\":3,",             // cut short
        "[1,2,3]",                   // not an object
        "{\"level\":\"three\"}",     // wrong member type
        "{\"cell\":{\"x\":1.5}}",    // fraction for an integer
        "{\"pieces\":{\"kind\":0}}", // object where a list belongs
    };
    // Each text breaks a different stage, from parsing to the type of one member. One wrong member
    // is enough to refuse the whole file, so no half-filled record is returned.
    for (const std::string& text : corrupt) {
        SCOPED_TRACE(text);
        WriteRaw("Broken.pelko", text);
        LogCapture log;

        EXPECT_EQ(SaveUtility::LoadFromDisk<StageProgress>("Broken"), std::nullopt);
        EXPECT_TRUE(HasErrorStartingWith(log, "LoadFromDisk errored out: "));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Broken.pelko"));
        EXPECT_EQ(ReadRaw("Broken.pelko"), text); // reading never repairs or removes
    }
    // The damaged file does not block its name: a later save replaces it.
    SaveUtility::SaveToDisk(SampleProgress(), "Broken");
    EXPECT_EQ(SaveUtility::LoadFromDisk<StageProgress>("Broken"), SampleProgress());
}

TEST_F(SaveUtilityTest, MissingMembersKeepInitialValuesAndUnknownMembersAreIgnored) {
    // Partial data applies inside nested records too. The cell becomes {0, 4} because x keeps its
    // initial 0, lastPiece keeps Brick, and the whole number 3 is accepted for a float member.
    WriteRaw("Partial.pelko", R"({"bonus":99,"title":"kept","cell":{"y":4},"lastPiece":{"price":3}})");

    const std::optional<StageProgress> loaded = SaveUtility::LoadFromDisk<StageProgress>("Partial");

    ASSERT_TRUE(loaded.has_value());
    StageProgress expected;
    expected.title = "kept";
    expected.cell = {0, 4};
    expected.lastPiece = {Kind::Brick, 3.0f};
    EXPECT_EQ(*loaded, expected);
}

TEST_F(SaveUtilityTest, ByteOrderMarkAtTheStartIsAccepted) {
    // The three bytes are the UTF-8 byte order mark. The brace ends the last hex escape because it
    // is not a hex digit, so the literal needs no split.
    WriteRaw("Marked.pelko", "\xEF\xBB\xBF{\"level\":5}");
    const std::optional<StageProgress> loaded = SaveUtility::LoadFromDisk<StageProgress>("Marked");
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->level, 5);
}

TEST_F(SaveUtilityTest, FailedWriteLogsTheSaveErrorAndKeepsThePreviousFile) {
    const std::vector<engine::FaultRule> failures = {
        {.fault = Fault::DiskFull},
        {.fault = Fault::PermissionDenied},
        {.fault = Fault::TornWrite},
        {.fault = Fault::TornWrite, .leaveTemporary = true}, // as a crash mid-write leaves it
    };
    StageProgress previous = SampleProgress();
    SaveUtility::SaveToDisk(previous, "Guarded");
    const std::string previousText = ReadRaw("Guarded.pelko");

    for (engine::FaultRule rule : failures) {
        SCOPED_TRACE(static_cast<int>(rule.fault));
        // The stars on both sides let the pattern match a full path and a temporary name built
        // around the save name, wherever the write goes first.
        rule.pattern = "*Guarded.pelko*";
        // Each rule fires once and is then used up, so it cannot disturb the next round.
        rule.remaining = 1;
        faults->AddFault(rule);
        StageProgress next = previous;
        // The record has to differ from the last one saved, or the save would be skipped and the
        // fault never met. Fifty pieces also make the text longer than the old file, so a partial
        // overwrite would show.
        next.level += 100;
        next.pieces.resize(50);
        LogCapture log;

        EXPECT_FALSE(SaveUtility::SaveToDisk(next, "Guarded"));

        EXPECT_TRUE(HasErrorStartingWith(log, "SaveToDisk errored out: "));
        // The old file must stay whole at every kind of failure, which holds only if the new text
        // replaces it after it has been written completely.
        EXPECT_EQ(ReadRaw("Guarded.pelko"), previousText);
        EXPECT_EQ(SaveUtility::LoadFromDisk<StageProgress>("Guarded"), previous);
        // A left-behind temporary is no save file of its own.
        EXPECT_EQ(disk.List(folder.Path(), "*.pelko").size(), 1u);
    }

    // Once the disk recovers, the next save goes through.
    StageProgress later = previous;
    later.level = 42;
    EXPECT_TRUE(SaveUtility::SaveToDisk(later, "Guarded"));
    EXPECT_EQ(SaveUtility::LoadFromDisk<StageProgress>("Guarded"), later);
}

TEST_F(SaveUtilityTest, WriteIntoMissingFolderIsLoggedNotThrown) {
    LogCapture log;
    // The slash turns the first part of the name into a folder. Saving does not create folders, so
    // the write fails and is reported as false.
    EXPECT_FALSE(SaveUtility::SaveToDisk(SampleProgress(), "no such folder/Stage"));
    EXPECT_TRUE(HasErrorStartingWith(log, "SaveToDisk errored out: "));
}

TEST_F(SaveUtilityTest, UnreadableFileIsLoggedAndLeftIntact) {
    SaveUtility::SaveToDisk(SampleProgress(), "Locked");
    // Only the next read fails. The second load below succeeds, which shows that the first one
    // neither removed nor changed the file.
    faults->FailNextRead(Fault::PermissionDenied);
    LogCapture log;

    EXPECT_EQ(SaveUtility::LoadFromDisk<StageProgress>("Locked"), std::nullopt);
    EXPECT_TRUE(HasErrorStartingWith(log, "LoadFromDisk errored out: "));
    EXPECT_EQ(SaveUtility::LoadFromDisk<StageProgress>("Locked"), SampleProgress());
}

TEST_F(SaveUtilityTest, EraseAllDataRemovesOnlyTopLevelSaveFiles) {
    SaveUtility::SaveToDisk(SampleProgress(), "PiggyBank_v2");
    SaveUtility::SaveToDisk(SampleProgress(), "LevelProgressSave_CarStack");
    WriteRaw("notes.txt", "keep");
    // The save extension occurs in this name but does not end it, so the file is not a save.
    WriteRaw("backup.pelko.old", "keep");
    std::filesystem::create_directory(folder / "nested");
    // This one has the right extension but lies in a subfolder, which the erase does not enter.
    WriteRaw("nested/inner.pelko", "keep");
    engine::Engine::Current().settings().SetInt("n_lastPlayedStage", 3);

    SaveUtility::EraseAllData();

    EXPECT_FALSE(FileExists("PiggyBank_v2.pelko"));
    EXPECT_FALSE(FileExists("LevelProgressSave_CarStack.pelko"));
    EXPECT_TRUE(FileExists("notes.txt"));
    EXPECT_TRUE(FileExists("backup.pelko.old"));
    EXPECT_TRUE(FileExists("nested/inner.pelko"));
    // Settings live in their own database in the same folder. Erasing saves must leave both the
    // file and its values alone.
    EXPECT_TRUE(FileExists("settings.db"));
    EXPECT_EQ(engine::Engine::Current().settings().GetInt("n_lastPlayedStage"), 3);
}

TEST_F(SaveUtilityTest, EraseAllDataGoesOnPastAFileItCannotDelete) {
    SaveUtility::SaveToDisk(SampleProgress(), "A");
    SaveUtility::SaveToDisk(SampleProgress(), "B");
    SaveUtility::SaveToDisk(SampleProgress(), "C");
    // Only B is refused. A and C lie on either side of it by name, so at least one of them would
    // be left if the erase stopped at the first failure in name order.
    faults->FailDeletesMatching("B.pelko", Fault::PermissionDenied);
    LogCapture log;

    SaveUtility::EraseAllData();

    EXPECT_FALSE(FileExists("A.pelko"));
    EXPECT_TRUE(FileExists("B.pelko"));
    EXPECT_FALSE(FileExists("C.pelko"));
    EXPECT_TRUE(HasErrorStartingWith(log, "EraseAllData errored out: "));
}

TEST_F(SaveUtilityTest, BuildPathJoinsTheDataFolderAndTheExtension) {
    EXPECT_EQ(SaveUtility::BuildPath("Sound Volume"), folder.Path() + "/Sound Volume.pelko");
}

TEST(SaveUtilityWithoutDataFolder, SavesNothingAndFindsNothingSilently) {
    // An empty folder joined to a file name gives a relative path, which would land in the working
    // directory. This is where such a stray file would appear.
    const std::filesystem::path strayFile = std::filesystem::current_path() / "Orphan.pelko";
    engine::HeadlessHost host; // no data folder: the run keeps nothing
    LogCapture log;

    // The save returns false because nothing was kept, but a run without a data folder is a valid
    // setup and not an error, so the log stays empty.
    EXPECT_FALSE(SaveUtility::SaveToDisk(SampleProgress(), "Orphan"));
    EXPECT_EQ(SaveUtility::LoadFromDisk<StageProgress>("Orphan"), std::nullopt);
    SaveUtility::EraseAllData();

    EXPECT_FALSE(std::filesystem::exists(strayFile));
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
} // namespace game
