/*
 * Checks the real file system against a temporary folder on disk. Its main promise is that a write
 * either replaces the whole file or leaves the old one untouched with no temporary behind, and the
 * tests provoke real failures to prove it: a size limit, a read-only folder, a missing folder and
 * a folder in the way. RawNames shows what is really on disk, while List shows the filtered view.
 * The rest covers listing, deleting and creating folders.
 */
#include "engine/files/RealFileSystem.h"

#include "tests/support/TempFolder.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

using test::TempFolder;

// Every name in the folder, hidden ones included, as the OS sees it.
std::vector<std::string> RawNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so the names are sorted to make comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
}

// Caps the size of any file this process writes, so a write really stops midway with EFBIG,
// as it would on a disk that fills up during the write.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous);
        // The default action of SIGXFSZ ends the process; ignored, write() returns EFBIG instead.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Starts from the old limits so that the hard limit stays as it was. Only the soft limit
        // is lowered, which a process without privileges may raise again afterwards.
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
    // The limit goes back before the signal handler, so there is no moment when the cap is active
    // and SIGXFSZ could end the process.
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

class RealFileSystemTest : public ::testing::Test {
protected:
    TempFolder folder;
    RealFileSystem files;
};

// --- Reading and writing ---

TEST_F(RealFileSystemTest, WriteThenReadReturnsTheSameBytes) {
    std::string data = "{\"x\":1}\n";
    // The zero byte is added as a string of length 1, because a literal converted from a char
    // pointer would end at it. A read or write that stopped at zero bytes would lose the rest.
    data += std::string(1, '\0') + "after a zero byte";
    files.WriteAllText(folder / "a.pelko", data);
    EXPECT_EQ(files.ReadAllText(folder / "a.pelko"), data);

    // Writing empty text must leave an empty file, not keep the old content.
    files.WriteAllText(folder / "a.pelko", "");
    EXPECT_EQ(files.ReadAllText(folder / "a.pelko"), "");
}

TEST_F(RealFileSystemTest, HoldsIsTrueOnlyForTheSameBytesReadToTheEnd) {
    // Longer than one read's chunk, so a difference past the first chunk is seen too.
    const std::string big(200 * 1024, 'x');
    files.WriteAllText(folder / "big.pelko", big);
    files.WriteAllText(folder / "small.pelko", "abc");
    std::filesystem::create_directory(folder / "sub.pelko");
    std::string bigChangedLate = big;
    // The strings have equal length and differ only at 150 KiB of 200 KiB, so neither a size check
    // nor a first chunk can tell them apart.
    bigChangedLate[150 * 1024] = 'y';
    struct Case {
        const char* what;
        std::string path;
        std::string text;
        bool holds;
    };
    const Case cases[] = {
        {"the same small text", folder / "small.pelko", "abc", true},
        {"the same text over several chunks", folder / "big.pelko", big, true},
        {"a shorter text", folder / "small.pelko", "ab", false},
        {"a text of the same size", folder / "small.pelko", "abd", false},
        {"a difference past the first chunk", folder / "big.pelko", bigChangedLate, false},
        {"a missing file", folder / "none.pelko", "", false},
        {"a folder", folder / "sub.pelko", "", false},
    };
    for (const Case& c : cases) {
        // A missing file and a folder give false instead of throwing, even when compared with an
        // empty text.
        EXPECT_EQ(files.Holds(c.path, c.text), c.holds) << c.what;
    }
}

TEST_F(RealFileSystemTest, WriteReplacesAndLeavesNoTemporary) {
    files.WriteAllText(folder / "a.pelko", "a much longer old content");
    // The new text is shorter, so any old bytes left after it would show in the read below.
    files.WriteAllText(folder / "a.pelko", "new");
    EXPECT_EQ(files.ReadAllText(folder / "a.pelko"), "new");
    EXPECT_EQ(RawNames(folder.Path()), std::vector<std::string>{"a.pelko"});
}

TEST_F(RealFileSystemTest, ReadingAMissingFileThrowsNamingPathAndReason) {
    const std::string path = folder / "missing.pelko";
    try {
        files.ReadAllText(path);
        FAIL() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Could not read '" + path + "': No such file or directory");
        EXPECT_EQ(error.Path(), path);
        EXPECT_EQ(error.Code(), std::errc::no_such_file_or_directory);
    }
}

TEST_F(RealFileSystemTest, WriteThatStopsMidwayKeepsTheOldFile) {
    const std::string path = folder / "GridData.pelko";
    files.WriteAllText(path, "old save");
    {
        // Allows 4096 bytes while the write below asks for 1 << 20, or 1,048,576, so it fails
        // partway. The inner scope lifts the limit before the results are checked.
        const ScopedFileSizeLimit limit(4096);
        try {
            files.WriteAllText(path, std::string(1 << 20, 'n'));
            FAIL() << "no FileError";
        } catch (const FileError& error) {
            // EFBIG from the OS compares equal to this portable error condition.
            EXPECT_EQ(error.Code(), std::errc::file_too_large) << error.what();
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(files.ReadAllText(path), "old save");
    // The partly written temporary must be gone as well.
    EXPECT_EQ(RawNames(folder.Path()), std::vector<std::string>{"GridData.pelko"});
}

TEST_F(RealFileSystemTest, WriteIntoAReadOnlyFolderKeepsTheOldFile) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes through folder permissions";
    }
    const std::string path = folder / "GridData.pelko";
    files.WriteAllText(path, "old save");
    // Mode 0500 lets the owner list and enter the folder but not create or rename entries in it.
    // The old file can therefore still be read below.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0500), 0);
    try {
        files.WriteAllText(path, "new save");
        FAIL() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Code(), std::errc::permission_denied) << error.what();
    }
    EXPECT_EQ(files.ReadAllText(path), "old save");
    EXPECT_EQ(RawNames(folder.Path()), std::vector<std::string>{"GridData.pelko"});
}

TEST_F(RealFileSystemTest, WriteIntoAMissingFolderThrows) {
    EXPECT_THROW(files.WriteAllText(folder / "no/such/a.pelko", "x"), FileError);
    // Writing does not create missing parent folders; CreateFolder has to be called first.
    EXPECT_TRUE(RawNames(folder.Path()).empty());
}

TEST_F(RealFileSystemTest, WriteOverAFolderThrowsAndRemovesTheTemporary) {
    files.CreateFolder(folder / "taken.pelko");
    // A file cannot be renamed over a folder, so the write fails at its last step and has a
    // finished temporary to clean up.
    EXPECT_THROW(files.WriteAllText(folder / "taken.pelko", "x"), FileError);
    EXPECT_EQ(RawNames(folder.Path()), std::vector<std::string>{"taken.pelko"});
}

// --- Listing ---

TEST_F(RealFileSystemTest, ListIsTopLevelSortedAndFiltered) {
    // Created out of order so that the sorting shows. The .bak and hidden names both contain
    // ".pelko" but must not match "*.pelko".
    for (const char* name : {"b.pelko", "a.pelko", "c.json", "a.pelko.bak", ".hidden.pelko"}) {
        files.WriteAllText(folder / name, "x");
    }
    files.CreateFolder(folder / "sub");
    files.WriteAllText(folder / "sub/deep.pelko", "x");
    // Its name fits the pattern, yet it must be left out because List returns files only.
    files.CreateFolder(folder / "folder.pelko");

    EXPECT_EQ(files.List(folder.Path(), "*.pelko"),
              (std::vector<std::string>{folder / "a.pelko", folder / "b.pelko"}));
    // The extra slash after the folder must not turn into a double slash in the returned paths.
    EXPECT_EQ(files.List(folder.Path() + "/", "?.pelko"),
              (std::vector<std::string>{folder / "a.pelko", folder / "b.pelko"}));
    EXPECT_EQ(files.List(folder.Path(), "*.json"), std::vector<std::string>{folder / "c.json"});
    EXPECT_TRUE(files.List(folder.Path(), "deep*").empty());
}

TEST_F(RealFileSystemTest, ListOfAMissingFolderIsEmptyAndOfAFileThrows) {
    EXPECT_TRUE(files.List(folder / "none", "*").empty());
    files.WriteAllText(folder / "file", "x");
    // A missing folder counts as having no files, but a path that is not a folder is an error.
    EXPECT_THROW(files.List(folder / "file", "*"), FileError);
}

TEST_F(RealFileSystemTest, StrayTemporaryNeverShowsInListings) {
    // What a crash between writing the temporary and renaming it leaves behind.
    files.WriteAllText(folder / "LevelProgressSave_1.pelko", "saved");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the listings.
    std::ofstream(TemporaryPathFor(folder / "LevelProgressSave_1.pelko")) << "half";
    // Makes sure the stray file really exists; otherwise the listings below would prove nothing.
    ASSERT_EQ(RawNames(folder.Path()).size(), 2u);

    const std::vector<std::string> onlySave{folder / "LevelProgressSave_1.pelko"};
    EXPECT_EQ(files.List(folder.Path(), "*.pelko"), onlySave);
    EXPECT_EQ(files.List(folder.Path(), "LevelProgressSave_*"), onlySave);
    EXPECT_EQ(files.List(folder.Path(), "*"), onlySave);
}

// --- Exists, Delete, CreateFolder ---

TEST_F(RealFileSystemTest, DeleteRemovesAFileAndIgnoresAMissingOne) {
    files.WriteAllText(folder / "a.pelko", "x");
    EXPECT_TRUE(files.Exists(folder / "a.pelko"));
    files.Delete(folder / "a.pelko");
    EXPECT_FALSE(files.Exists(folder / "a.pelko"));
    // Deleting is repeatable: a missing file, or even a missing parent folder, already gives the
    // wanted result.
    EXPECT_NO_THROW(files.Delete(folder / "a.pelko"));
    EXPECT_NO_THROW(files.Delete(folder / "no/such/folder/a.pelko"));
}

TEST_F(RealFileSystemTest, DeleteOfAFolderThrows) {
    files.CreateFolder(folder / "sub");
    // Delete is for files only and refuses even an empty folder.
    EXPECT_THROW(files.Delete(folder / "sub"), FileError);
    EXPECT_TRUE(files.Exists(folder / "sub"));
}

TEST_F(RealFileSystemTest, CreateFolderMakesParentsAndAcceptsExisting) {
    files.CreateFolder(folder / "a/b/c");
    // Asks the standard library, since Exists alone would not show that the path is a folder.
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a/b/c"));
    EXPECT_NO_THROW(files.CreateFolder(folder / "a/b/c"));
    files.WriteAllText(folder / "a/b/c/x.pelko", "x");
    EXPECT_EQ(files.ReadAllText(folder / "a/b/c/x.pelko"), "x");
}

TEST_F(RealFileSystemTest, CreateFolderOverAFileThrows) {
    files.WriteAllText(folder / "file", "x");
    EXPECT_THROW(files.CreateFolder(folder / "file"), FileError);
    // Here the file stands in the place of a parent folder, which must fail too. The read below
    // shows that neither attempt replaced it.
    EXPECT_THROW(files.CreateFolder(folder / "file/sub"), FileError);
    EXPECT_EQ(files.ReadAllText(folder / "file"), "x");
}

} // namespace
} // namespace engine
