/*
 * Tests the SQLite store on a real file in a temporary folder. Tests of stored values write
 * through one backend, then open another on the same path and compare LoadAll, so the result comes
 * from the database and not from the first object's memory. RawExec prepares foreign tables and
 * rows behind the backend's back, and ReadBytes shows whether a refused file was touched. Damage
 * is met at two levels: an unusable file or table throws SettingsError from the constructor, while
 * a single unreadable row is left out.
 */
#include "engine/settings/SqliteSettingsBackend.h"

#include "tests/support/TempFolder.h"

#include <bit>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <sqlite3.h>
#include <sstream>

namespace engine {
namespace {

using test::TempFolder;

// Runs SQL on the file through a connection of its own, as another tool or process would.
void RawExec(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    // SQLite allocated the message, so SQLite must free it; null, the case without an error, is
    // accepted.
    sqlite3_free(message);
    sqlite3_close(db);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Equality that tells -0 from 0 and matches NaN with itself.
bool SameBits(const SettingValues& a, const SettingValues& b) {
    // With equal sizes, finding every key of `a` in `b` proves that both hold the same keys.
    if (a.size() != b.size()) {
        return false;
    }
    for (const auto& [key, value] : a) {
        const auto other = b.find(key);
        // The alternative must match too: int 1 and float 1.0f count as different.
        if (other == b.end() || other->second.index() != value.index()) {
            return false;
        }
        if (const float* f = std::get_if<float>(&value)) {
            if (std::bit_cast<std::uint32_t>(*f) !=
                std::bit_cast<std::uint32_t>(std::get<float>(other->second))) {
                return false;
            }
        } else if (value != other->second) {
            return false;
        }
    }
    return true;
}

class SqliteSettingsBackendTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Built from `folder`, so it must be declared after it.
    const std::string dbPath = folder / "settings.db";
};

TEST_F(SqliteSettingsBackendTest, ValuesOfEveryKindSurviveAReopenExactly) {
    // "zeroByte" is given its length because a plain C string would end at the first zero.
    const SettingValues values{
        {"intMin", std::numeric_limits<int>::min()},
        {"intMax", std::numeric_limits<int>::max()},
        {"zero", 0},
        {"tenth", 0.1f},
        {"negativeZero", -0.0f},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
        {"infinity", -std::numeric_limits<float>::infinity()},
        {"largest", std::numeric_limits<float>::max()},
        {"tiniest", std::numeric_limits<float>::denorm_min()},
        {"empty", std::string()},
        {"text", std::string("Pelko \xC3\xA4\xE2\x82\xAC")},
        {"zeroByte", std::string("a\0b", 3)},
    };
    {
        SqliteSettingsBackend store(dbPath);
        for (const auto& [key, value] : values) {
            store.Store(key, value);
        }
    }
    SqliteSettingsBackend reopened(dbPath);
    EXPECT_TRUE(SameBits(reopened.LoadAll(), values));
}

TEST_F(SqliteSettingsBackendTest, KeysThatLookLikeSqlAreStoredAsPlainText) {
    const std::vector<std::string> keys{
        "x'); DROP TABLE settings;--",
        "'",
        "\"",
        "'; DELETE FROM settings; --",
        "%",
        "_",
        "*",
        "?1",
        "",
        std::string("nul\0key", 7),
        "key with spaces",
    };
    SqliteSettingsBackend store(dbPath);
    store.Store("bystander", 1);
    for (const std::string& key : keys) {
        store.Store(key, key);
    }
    // A LIKE or a pasted key would take more than one row with it.
    store.Remove("%");
    store.Remove("*");

    // Twelve rows went in and the two removed ones are gone, so ten remain.
    SettingValues expected{{"bystander", 1}};
    for (const std::string& key : keys) {
        if (key != "%" && key != "*") {
            expected.emplace(key, key);
        }
    }
    EXPECT_EQ(SqliteSettingsBackend(dbPath).LoadAll(), expected);
}

TEST_F(SqliteSettingsBackendTest, ReplaceAllLeavesExactlyTheGivenValues) {
    SqliteSettingsBackend store(dbPath);
    store.Store("old", 1);
    store.Store("kept", 2);
    // Covers all three outcomes: "old" vanishes, "kept" changes from int to text and "new"
    // appears.
    store.ReplaceAll({{"kept", std::string("now text")}, {"new", 3}});
    EXPECT_EQ(SqliteSettingsBackend(dbPath).LoadAll(),
              (SettingValues{{"kept", std::string("now text")}, {"new", 3}}));
}

TEST_F(SqliteSettingsBackendTest, FileOfRandomBytesIsRefusedAndLeftAsItWas) {
    std::mt19937 random(1234);
    std::string bytes(4096, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xFF);
    }
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the backend opens the file.
    std::ofstream(dbPath, std::ios::binary) << bytes;

    try {
        SqliteSettingsBackend store(dbPath);
        FAIL() << "no SettingsError";
    } catch (const SettingsError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Could not open settings '" + dbPath + "': file is not a database");
    }
    EXPECT_EQ(ReadBytes(dbPath), bytes);
}

TEST_F(SqliteSettingsBackendTest, SettingsTableOfAnotherShapeIsRefused) {
    RawExec(dbPath, "CREATE TABLE settings(name TEXT, value TEXT)");
    // The object needs a name: `SqliteSettingsBackend(dbPath);` would declare a variable called
    // dbPath instead of opening the file.
    EXPECT_THROW(SqliteSettingsBackend store(dbPath), SettingsError);
}

TEST_F(SqliteSettingsBackendTest, RowsItCannotReadAreSkippedNotFatal) {
    SqliteSettingsBackend(dbPath).Store("good", 7);
    // The inserts themselves must succeed, so it is LoadAll that leaves the rows out. 5000000000,
    // for one, is beyond a 32-bit int, whose largest value is 2147483647.
    RawExec(dbPath, "INSERT INTO settings(key, kind, int_value) VALUES('unknownKind', 99, 1);"
                    "INSERT INTO settings(key, kind, int_value) VALUES('tooBig', 1, 5000000000);"
                    "INSERT INTO settings(key, kind, int_value) VALUES('badFloat', 2, -1);");
    EXPECT_EQ(SqliteSettingsBackend(dbPath).LoadAll(), (SettingValues{{"good", 7}}));
}

} // namespace
} // namespace engine
