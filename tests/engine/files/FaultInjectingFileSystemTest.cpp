/*
 * Checks a file system wrapper that passes calls on to a real one unless a planned fault matches
 * the operation and path. Tests plan faults through the faults object, call it, and then look at
 * the disk through real, which no fault touches. Faults either run out after a number of hits or
 * last until Clear. The tests also show that a failed write leaves the old file whole and that
 * calls are counted.
 */
#include "engine/files/FaultInjectingFileSystem.h"

#include "engine/files/RealFileSystem.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace engine {
namespace {

using test::TempFolder;

class FaultInjectingFileSystemTest : public ::testing::Test {
protected:
    // Written through real, so this save neither uses up a planned fault nor shows in the call
    // counts.
    void SetUp() override { real.WriteAllText(savePath, "old save"); }

    // Runs the call, expects a FileError, and returns its OS reason.
    template <typename Call> std::error_code FailureOf(Call call) {
        try {
            call();
        } catch (const FileError& error) {
            return error.Code();
        }
        // ADD_FAILURE is used because FAIL() returns without a value and would not compile here.
        // The empty code returned next also fails the caller's comparison.
        ADD_FAILURE() << "no FileError";
        return {};
    }

    // Counts raw directory entries, hidden ones included, so a leftover temporary is noticed even
    // though List would leave it out.
    size_t RawCount() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder.Path()),
                                                 std::filesystem::directory_iterator()));
    }

    TempFolder folder;
    RealFileSystem real;
    // Wraps real by reference, so real must be declared before it. In the same way savePath needs
    // folder first.
    FaultInjectingFileSystem faults{real};
    const std::string savePath = folder / "GridData.pelko";
};

// --- Write faults ---

TEST_F(FaultInjectingFileSystemTest, DiskFullFailsTheNextWriteOnlyAndKeepsTheOldFile) {
    // Without a count the fault hits one write, so the second save below succeeds.
    faults.FailNextWrite(Fault::DiskFull);
    try {
        faults.WriteAllText(savePath, "new save");
        FAIL() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Could not write '" + savePath + "': No space left on device");
    }
    EXPECT_EQ(faults.ReadAllText(savePath), "old save");
    // The one entry is the old save, so no temporary was left behind.
    EXPECT_EQ(RawCount(), 1u);

    faults.WriteAllText(savePath, "new save");
    EXPECT_EQ(faults.ReadAllText(savePath), "new save");
}

TEST_F(FaultInjectingFileSystemTest, FailNextWriteCountsOnlyTheGivenNumber) {
    faults.FailNextWrite(Fault::IoError, 2);
    EXPECT_EQ(FailureOf([&] { faults.WriteAllText(savePath, "1"); }), std::errc::io_error);
    EXPECT_EQ(FailureOf([&] { faults.WriteAllText(savePath, "2"); }), std::errc::io_error);
    faults.WriteAllText(savePath, "3");
    EXPECT_EQ(real.ReadAllText(savePath), "3");
}

TEST_F(FaultInjectingFileSystemTest, PermissionDeniedHitsOnlyMatchingPathsUntilCleared) {
    // A pattern with no slash is compared with the file name alone, which is why it matches in any
    // folder. It has no count and keeps failing writes until Clear.
    faults.FailWritesMatching("*.pelko", Fault::PermissionDenied);
    EXPECT_EQ(FailureOf([&] { faults.WriteAllText(savePath, "new"); }), std::errc::permission_denied);
    EXPECT_EQ(FailureOf([&] { faults.WriteAllText(folder / "Other.pelko", "new"); }),
              std::errc::permission_denied);
    faults.WriteAllText(folder / "settings.json", "{}");
    EXPECT_EQ(real.ReadAllText(savePath), "old save");
    EXPECT_FALSE(real.Exists(folder / "Other.pelko"));
    EXPECT_EQ(faults.ReadAllText(savePath), "old save"); // reads are not affected

    faults.Clear();
    faults.WriteAllText(savePath, "new");
    EXPECT_EQ(real.ReadAllText(savePath), "new");
}

TEST_F(FaultInjectingFileSystemTest, PatternWithASlashMatchesTheWholePath) {
    real.CreateFolder(folder / "slots");
    // The slash makes the pattern apply to the full path, so savePath, which lies outside slots,
    // can still be written.
    faults.FailWritesMatching(folder.Path() + "/slots/*", Fault::PermissionDenied);
    EXPECT_THROW(faults.WriteAllText(folder / "slots/GridData.pelko", "x"), FileError);
    EXPECT_NO_THROW(faults.WriteAllText(savePath, "x"));
}

TEST_F(FaultInjectingFileSystemTest, TornWriteKeepsTheOldFileAndLeavesNothing) {
    faults.FailNextWrite(Fault::TornWrite);
    EXPECT_EQ(FailureOf([&] { faults.WriteAllText(savePath, "new save"); }), std::errc::io_error);
    EXPECT_EQ(real.ReadAllText(savePath), "old save");
    EXPECT_EQ(RawCount(), 1u);
}

TEST_F(FaultInjectingFileSystemTest, TornWriteAsACrashLeavesAHiddenHalfTemporary) {
    const std::string progressPath = folder / "LevelProgressSave_2.pelko";
    real.WriteAllText(progressPath, "old progress");
    // Acts out a process dying midway: half the text reaches the temporary, which stays because of
    // leaveTemporary. With remaining at 1, the save at the end of the test is not hit.
    faults.AddFault({.fault = Fault::TornWrite,
                     .pattern = "LevelProgressSave_*",
                     .remaining = 1,
                     .leaveTemporary = true});

    EXPECT_THROW(faults.WriteAllText(progressPath, "new progress"), FileError);
    EXPECT_EQ(real.ReadAllText(progressPath), "old progress");

    std::vector<std::string> strays;
    // Goes to the directory itself because List hides names that start with a dot.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can only match at the start, so this is a "starts
        // with" test.
        if (name.rfind(".LevelProgressSave_2.pelko.tmp-", 0) == 0) {
            strays.push_back(entry.path().string());
        }
    }
    // Must stop the test on failure, as strays[0] is read next.
    ASSERT_EQ(strays.size(), 1u) << "the crash should leave exactly one temporary";
    EXPECT_EQ(real.ReadAllText(strays[0]), "new pr"); // half of "new progress"

    EXPECT_EQ(faults.List(folder.Path(), "*.pelko"), (std::vector<std::string>{savePath, progressPath}));
    EXPECT_EQ(faults.List(folder.Path(), "LevelProgressSave_*"), std::vector<std::string>{progressPath});

    // The next save goes through despite the leftover.
    faults.WriteAllText(progressPath, "new progress");
    EXPECT_EQ(real.ReadAllText(progressPath), "new progress");
}

// --- Read and delete faults ---

TEST_F(FaultInjectingFileSystemTest, ReadAndDeleteFaultsLeaveTheFile) {
    // Called with no arguments, this fails one read with permission denied.
    faults.FailNextRead();
    EXPECT_EQ(FailureOf([&] { faults.ReadAllText(savePath); }), std::errc::permission_denied);
    EXPECT_EQ(faults.ReadAllText(savePath), "old save");

    faults.FailDeletesMatching("Grid*", Fault::PermissionDenied);
    EXPECT_EQ(FailureOf([&] { faults.Delete(savePath); }), std::errc::permission_denied);
    EXPECT_TRUE(real.Exists(savePath));

    // Drops the delete fault, so the Delete below works while reads are set to fail.
    faults.Clear();
    faults.FailReadsMatching("*.pelko", Fault::IoError);
    EXPECT_EQ(FailureOf([&] { faults.ReadAllText(savePath); }), std::errc::io_error);
    faults.Delete(savePath);
    EXPECT_FALSE(real.Exists(savePath));
}

TEST_F(FaultInjectingFileSystemTest, AnyOperationCanBeFailed) {
    // Operations are flags joined with |. With no pattern or count given, this single fault hits
    // all three calls below.
    faults.AddFault(
        {.fault = Fault::PermissionDenied,
         .operations = FileOperation::List | FileOperation::Exists | FileOperation::CreateFolder});
    EXPECT_THROW(faults.List(folder.Path(), "*"), FileError);
    // A failing Exists throws instead of answering false, so a caller can tell "missing" from
    // "could not look".
    EXPECT_THROW(faults.Exists(savePath), FileError);
    EXPECT_THROW(faults.CreateFolder(folder / "sub"), FileError);
    // Asked through real, since faults.Exists would still throw.
    EXPECT_FALSE(real.Exists(folder / "sub"));
    EXPECT_EQ(faults.ReadAllText(savePath), "old save");
}

TEST_F(FaultInjectingFileSystemTest, FaultsThatCannotHappenToAnOperationAreRefused) {
    // The mismatch is refused when the fault is planned, not when the operation later runs. A torn
    // write does not fit a read or a delete; a full disk does not fit a read but does fit creating
    // a folder.
    EXPECT_THROW(faults.AddFault({.fault = Fault::TornWrite, .operations = FileOperation::Read}),
                 std::invalid_argument);
    EXPECT_THROW(faults.FailNextRead(Fault::DiskFull), std::invalid_argument);
    EXPECT_THROW(faults.FailNextDelete(Fault::TornWrite), std::invalid_argument);
    EXPECT_NO_THROW(faults.AddFault({.fault = Fault::DiskFull, .operations = FileOperation::CreateFolder}));
}

// --- Counting calls ---

TEST_F(FaultInjectingFileSystemTest, CountsEveryCallAndEveryInjectedFailure) {
    faults.FailNextWrite(Fault::DiskFull);
    EXPECT_THROW(faults.WriteAllText(savePath, "x"), FileError);
    faults.WriteAllText(savePath, "y");
    faults.ReadAllText(savePath);
    faults.Exists(savePath);
    faults.List(folder.Path(), "*");
    faults.CreateFolder(folder / "sub");
    faults.Delete(savePath);

    const FileCallCounts counts = faults.Counts();
    // The failed write counts as a call too: one failure plus one success makes 2, and the failure
    // also shows in injectedFailures.
    EXPECT_EQ(counts.writes, 2);
    EXPECT_EQ(counts.reads, 1);
    EXPECT_EQ(counts.existsChecks, 1);
    EXPECT_EQ(counts.lists, 1);
    EXPECT_EQ(counts.createFolders, 1);
    EXPECT_EQ(counts.deletes, 1);
    EXPECT_EQ(counts.injectedFailures, 1);

    faults.ResetCounts();
    EXPECT_EQ(faults.Counts().writes, 0);
}

} // namespace
} // namespace engine
