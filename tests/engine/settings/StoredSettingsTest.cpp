/*
 * Tests settings that stay usable whatever happens to their store: a value that was set can be
 * read back even when the file cannot be opened or refuses the write. Open falls back to memory
 * and explains itself in OpenError; a refused write goes to LastError and leaves HasUnsavedChanges
 * true until a later write or Save carries it out. Reopen gives another object on the same file,
 * which shows what really reached the disk, and ForeignLock makes SQLite refuse writes until it is
 * released or destroyed.
 */
#include "engine/settings/StoredSettings.h"

#include "engine/settings/MemorySettingsBackend.h"
#include "tests/support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

using test::TempFolder;

// A second connection that holds the database's exclusive lock, as another copy of the game
// in the middle of a write would. Unlike permissions, this refuses writes for root too.
class ForeignLock {
public:
    explicit ForeignLock(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // BEGIN EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first
        // read or write.
        EXPECT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // A copy would close the same connection a second time.
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;
    ~ForeignLock() { Release(); }
    void Release() {
        if (db != nullptr) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            // Marks the lock as released, so the destructor does nothing after an explicit
            // Release.
            db = nullptr;
        }
    }

private:
    sqlite3* db = nullptr;
};

class StoredSettingsTest : public ::testing::Test {
protected:
    std::unique_ptr<StoredSettings> Reopen() { return StoredSettings::Open(dbPath); }

    TempFolder folder;
    const std::string dbPath = folder / "settings.db";
};

// --- Values ---

TEST_F(StoredSettingsTest, ValuesSurviveAReopen) {
    {
        auto settings = Reopen();
        ASSERT_TRUE(settings->IsPersistent()) << settings->OpenError();
        EXPECT_EQ(settings->OpenError(), "");
        settings->SetInt("LevelIndex", 12);
        settings->SetFloat("MusicVolume", 0.35f);
        settings->SetString("Language", "fi");
        settings->SetInt("LevelIndex", 13);
    }
    auto settings = Reopen();
    EXPECT_EQ(settings->GetInt("LevelIndex"), 13);
    EXPECT_EQ(settings->GetFloat("MusicVolume"), 0.35f);
    EXPECT_EQ(settings->GetString("Language"), "fi");
    EXPECT_TRUE(settings->HasKey("Language"));
    EXPECT_FALSE(settings->HasKey("Missing"));
    EXPECT_EQ(settings->GetInt("Missing", -4), -4);
    EXPECT_EQ(settings->LastError(), "");
}

TEST_F(StoredSettingsTest, AKeyReadAsAnotherKindGivesTheDefault) {
    auto settings = Reopen();
    settings->SetInt("Coins", 5);
    EXPECT_EQ(settings->GetString("Coins", "none"), "none");
    // No conversion takes place: the int 5 read as a float gives 1.5, not 5.0.
    EXPECT_EQ(settings->GetFloat("Coins", 1.5f), 1.5f);
    EXPECT_TRUE(settings->HasKey("Coins"));

    settings->SetString("Coins", "five");
    settings->SetFloat("Ratio", 2.0f);
    // The new object is opened before the assignment destroys the old one, so both writes must
    // already be in the file and not wait for a destructor.
    settings = Reopen();
    EXPECT_EQ(settings->GetInt("Coins", 7), 7);
    EXPECT_EQ(settings->GetString("Coins"), "five");
    EXPECT_EQ(settings->GetInt("Ratio", 3), 3);
    EXPECT_EQ(settings->GetFloat("Ratio"), 2.0f);
}

TEST_F(StoredSettingsTest, DeleteKeyAndDeleteAllLastAcrossAReopen) {
    auto settings = Reopen();
    settings->SetInt("a", 1);
    settings->SetInt("b", 2);
    settings->SetString("c", "3");
    settings->DeleteKey("a");
    settings->DeleteKey("never set");
    settings = Reopen();
    EXPECT_FALSE(settings->HasKey("a"));
    EXPECT_EQ(settings->GetInt("b"), 2);

    settings->DeleteAll();
    EXPECT_FALSE(settings->HasKey("b"));
    settings = Reopen();
    EXPECT_FALSE(settings->HasKey("b"));
    EXPECT_FALSE(settings->HasKey("c"));
    settings->SetInt("after", 4);
    EXPECT_EQ(Reopen()->GetInt("after"), 4);
}

TEST_F(StoredSettingsTest, KeyWithSqlInItRoundTrips) {
    const std::string key = "x'); DROP TABLE settings;--";
    // The temporary settings object is destroyed at the end of the statement, so each write and
    // the later reads use an opening of their own.
    Reopen()->SetString(key, "it's \"quoted\"");
    Reopen()->SetInt("other", 1);
    auto settings = Reopen();
    EXPECT_EQ(settings->GetString(key), "it's \"quoted\"");
    EXPECT_EQ(settings->GetInt("other"), 1);
}

// --- Stores that cannot be opened ---

TEST_F(StoredSettingsTest, CorruptDatabasePlaysOnInMemoryAndSaysWhy) {
    const std::string garbage = "\x13\x37 definitely not SQLite \xFF\xFE, but long enough to have a header";
    std::ofstream(dbPath, std::ios::binary) << garbage;

    auto settings = Reopen();
    EXPECT_FALSE(settings->IsPersistent());
    EXPECT_NE(settings->OpenError().find(dbPath), std::string::npos) << settings->OpenError();
    EXPECT_NE(settings->OpenError().find("not a database"), std::string::npos) << settings->OpenError();

    settings->SetInt("Coins", 9);
    EXPECT_EQ(settings->GetInt("Coins"), 9);
    EXPECT_EQ(settings->LastError(), "");
    // Closed first, so that the comparison below also covers anything that closing might write to
    // the file.
    settings.reset();

    std::ifstream in(dbPath, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

TEST_F(StoredSettingsTest, MissingFolderPlaysOnInMemoryAndSaysWhy) {
    auto settings = StoredSettings::Open(folder / "no/such/settings.db");
    EXPECT_FALSE(settings->IsPersistent());
    EXPECT_NE(settings->OpenError().find("no/such/settings.db"), std::string::npos) << settings->OpenError();
    settings->SetString("k", "v");
    EXPECT_EQ(settings->GetString("k"), "v");
}

TEST_F(StoredSettingsTest, MemoryBackendIsNotPersistentButHasNoError) {
    // Without Open there is no failed store to report: not persistent together with an empty
    // OpenError means that memory was asked for.
    StoredSettings settings(std::make_unique<MemorySettingsBackend>());
    EXPECT_FALSE(settings.IsPersistent());
    EXPECT_EQ(settings.OpenError(), "");
    settings.SetFloat("f", 1.25f);
    EXPECT_EQ(settings.GetFloat("f"), 1.25f);
}

// --- Writes the store refuses ---

TEST_F(StoredSettingsTest, RefusedWriteKeepsTheValueInMemoryAndIsRetried) {
    auto settings = Reopen();
    settings->SetInt("saved", 1);
    {
        ForeignLock lock(dbPath);
        EXPECT_NO_THROW(settings->SetInt("Coins", 50));
        EXPECT_EQ(settings->GetInt("Coins"), 50);
        EXPECT_TRUE(settings->HasUnsavedChanges());
        EXPECT_NE(settings->LastError().find("database is locked"), std::string::npos)
            << settings->LastError();
        EXPECT_NE(settings->LastError().find(dbPath), std::string::npos) << settings->LastError();

        // A second refused write joins the first; the one Save below must store both.
        settings->SetString("Name", "Pelko");
        EXPECT_TRUE(settings->HasUnsavedChanges());
    }
    // Cleared here so that the empty LastError further down shows that Save itself raised no
    // error.
    settings->ClearLastError();
    settings->Save();
    EXPECT_FALSE(settings->HasUnsavedChanges());
    EXPECT_EQ(settings->LastError(), "");

    auto reopened = Reopen();
    EXPECT_EQ(reopened->GetInt("saved"), 1);
    EXPECT_EQ(reopened->GetInt("Coins"), 50);
    EXPECT_EQ(reopened->GetString("Name"), "Pelko");
}

TEST_F(StoredSettingsTest, RefusedDeleteAllIsCarriedOutByTheNextWrite) {
    auto settings = Reopen();
    settings->SetInt("old", 1);
    {
        ForeignLock lock(dbPath);
        settings->DeleteAll();
        EXPECT_FALSE(settings->HasKey("old"));
        EXPECT_TRUE(settings->HasUnsavedChanges());
    }
    // This write has to carry the pending DeleteAll with it. Storing just "new" would leave "old"
    // in the file, and it would come back on the next open.
    settings->SetInt("new", 2);
    EXPECT_FALSE(settings->HasUnsavedChanges());

    auto reopened = Reopen();
    EXPECT_FALSE(reopened->HasKey("old"));
    EXPECT_EQ(reopened->GetInt("new"), 2);
}

TEST_F(StoredSettingsTest, WriteToAReadOnlyDatabaseKeepsTheValueInMemory) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes through file permissions";
    }
    // The first write creates the file while the folder still allows it, and its connection is
    // gone before the permissions change.
    Reopen()->SetInt("Coins", 1);
    ASSERT_EQ(::chmod(dbPath.c_str(), 0400), 0);
    // SQLite creates its rollback journal beside the database, so the folder is closed to new
    // files as well.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0500), 0);

    auto settings = Reopen();
    EXPECT_EQ(settings->GetInt("Coins"), 1);
    EXPECT_NO_THROW(settings->SetInt("Coins", 2));
    EXPECT_EQ(settings->GetInt("Coins"), 2);
    EXPECT_NE(settings->LastError(), "");
    EXPECT_TRUE(settings->HasUnsavedChanges());
    // A fresh read from the file still gives the old 1, which proves that the 2 lives in memory
    // alone.
    EXPECT_EQ(Reopen()->GetInt("Coins"), 1);
}

} // namespace
} // namespace engine
