#include "engine/settings/SqliteSettingsBackend.h"

#include "engine/core/BitCast.h"
#include "engine/files/DataFolder.h"
#include "engine/settings/MemorySettingsBackend.h"
#include "engine/settings/StoredSettings.h"

#include <cstdint>
#include <limits>

#include <fmt/core.h>
#include <sqlite3.h>

namespace engine {

namespace {

// Values of the kind column. Fixed forever: they are on players' disks.
constexpr std::int64_t KIND_INT = 1;
constexpr std::int64_t KIND_FLOAT = 2;
constexpr std::int64_t KIND_STRING = 3;

// Long enough to ride out another process's short write, short enough not to stall a frame
// for long when a second copy of the game holds the lock.
constexpr int BUSY_TIMEOUT_MS = 200;

constexpr const char* CREATE_TABLE_SQL = "CREATE TABLE IF NOT EXISTS settings("
                                         "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                                         "int_value INTEGER, str_value TEXT)";

} // namespace

SqliteSettingsBackend::SqliteSettingsBackend(std::string path) : path(std::move(path)) {
    const std::string action = fmt::format("open settings '{}'", this->path);
    const int opened =
        sqlite3_open_v2(this->path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK) {
        const std::string reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(opened);
        Close();
        Fail(action, reason);
    }
    try {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
        // sqlite3_open_v2 does not read the file, so this is the first point where a file of
        // random bytes shows up as "file is not a database".
        if (sqlite3_exec(db, CREATE_TABLE_SQL, nullptr, nullptr, nullptr) != SQLITE_OK) {
            Fail(action, sqlite3_errmsg(db));
        }
        // A valid header over damaged pages only fails when those pages are read; check now so
        // such a store is refused at open rather than failing in the middle of play.
        sqlite3_stmt* check = Prepare("PRAGMA quick_check");
        const int stepped = sqlite3_step(check);
        const std::string verdict = stepped == SQLITE_ROW
                                        ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0))
                                        : sqlite3_errmsg(db);
        sqlite3_finalize(check);
        if (verdict != "ok") {
            Fail(action, verdict);
        }
        // Preparing these also checks the table's shape: a foreign "settings" table without
        // our columns fails here with "no such column".
        selectAll = Prepare("SELECT key, kind, int_value, str_value FROM settings");
        upsert = Prepare(
            "INSERT OR REPLACE INTO settings(key, kind, int_value, str_value) VALUES(?1, ?2, ?3, ?4)");
        removeOne = Prepare("DELETE FROM settings WHERE key = ?1");
        removeAll = Prepare("DELETE FROM settings");
        begin = Prepare("BEGIN IMMEDIATE");
        commit = Prepare("COMMIT");
        rollback = Prepare("ROLLBACK");
    } catch (...) {
        Close();
        throw;
    }
}

SqliteSettingsBackend::~SqliteSettingsBackend() {
    Close();
}

void SqliteSettingsBackend::Close() {
    for (sqlite3_stmt** statement :
         {&selectAll, &upsert, &removeOne, &removeAll, &begin, &commit, &rollback}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    sqlite3_close_v2(db);
    db = nullptr;
}

sqlite3_stmt* SqliteSettingsBackend::Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        Fail(fmt::format("open settings '{}'", path), sqlite3_errmsg(db));
    }
    return statement;
}

void SqliteSettingsBackend::Step(sqlite3_stmt* statement, const std::string& action) {
    const int result = sqlite3_step(statement);
    // Read the message before reset: it describes the step, and reset may replace it.
    const std::string reason = result == SQLITE_DONE ? std::string() : sqlite3_errmsg(db);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (result != SQLITE_DONE) {
        Fail(action, reason);
    }
}

void SqliteSettingsBackend::Fail(const std::string& action, const std::string& reason) const {
    throw SettingsError(fmt::format("Could not {}: {}", action, reason));
}

SettingValues SqliteSettingsBackend::LoadAll() {
    SettingValues values;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(selectAll)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(selectAll, 0));
        if (keyText == nullptr) {
            continue;
        }
        std::string key(keyText, static_cast<size_t>(sqlite3_column_bytes(selectAll, 0)));
        const std::int64_t kind = sqlite3_column_int64(selectAll, 1);
        const std::int64_t number = sqlite3_column_int64(selectAll, 2);
        // Rows this code did not write (unknown kind, out-of-range number) are skipped rather
        // than failing the whole store: the rest of the player's settings still load.
        if (kind == KIND_INT && number >= std::numeric_limits<int>::min() &&
            number <= std::numeric_limits<int>::max()) {
            values.emplace(std::move(key), static_cast<int>(number));
        } else if (kind == KIND_FLOAT && number >= 0 && number <= std::numeric_limits<std::uint32_t>::max()) {
            values.emplace(std::move(key), BitCast<float>(static_cast<std::uint32_t>(number)));
        } else if (kind == KIND_STRING) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(selectAll, 3));
            const auto size = static_cast<size_t>(sqlite3_column_bytes(selectAll, 3));
            values.emplace(std::move(key), text == nullptr ? std::string() : std::string(text, size));
        }
    }
    const std::string reason = result == SQLITE_DONE ? std::string() : sqlite3_errmsg(db);
    sqlite3_reset(selectAll);
    if (result != SQLITE_DONE) {
        Fail(fmt::format("read settings '{}'", path), reason);
    }
    return values;
}

void SqliteSettingsBackend::StoreRow(const std::string& key, const SettingValue& value,
                                     const std::string& action) {
    int bound = sqlite3_bind_text64(upsert, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (const int* number = std::get_if<int>(&value)) {
        bound = bound != SQLITE_OK ? bound : sqlite3_bind_int64(upsert, 2, KIND_INT);
        bound = bound != SQLITE_OK ? bound : sqlite3_bind_int64(upsert, 3, *number);
    } else if (const float* real = std::get_if<float>(&value)) {
        // The float's bits, not a REAL: exact for every value, and SQLite would store NaN as NULL.
        bound = bound != SQLITE_OK ? bound : sqlite3_bind_int64(upsert, 2, KIND_FLOAT);
        bound = bound != SQLITE_OK ? bound : sqlite3_bind_int64(upsert, 3, BitCast<std::uint32_t>(*real));
    } else {
        const std::string& text = std::get<std::string>(value);
        bound = bound != SQLITE_OK ? bound : sqlite3_bind_int64(upsert, 2, KIND_STRING);
        bound = bound != SQLITE_OK
                    ? bound
                    : sqlite3_bind_text64(upsert, 4, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    if (bound != SQLITE_OK) {
        const std::string reason = sqlite3_errmsg(db);
        sqlite3_clear_bindings(upsert);
        Fail(action, reason);
    }
    Step(upsert, action);
}

void SqliteSettingsBackend::Store(const std::string& key, const SettingValue& value) {
    StoreRow(key, value, fmt::format("save setting '{}' in '{}'", key, path));
}

void SqliteSettingsBackend::Remove(const std::string& key) {
    const std::string action = fmt::format("delete setting '{}' in '{}'", key, path);
    if (sqlite3_bind_text64(removeOne, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK) {
        Fail(action, sqlite3_errmsg(db));
    }
    Step(removeOne, action);
}

void SqliteSettingsBackend::RemoveAll() {
    Step(removeAll, fmt::format("delete all settings in '{}'", path));
}

void SqliteSettingsBackend::ReplaceAll(const SettingValues& values) {
    const std::string action = fmt::format("save settings in '{}'", path);
    Step(begin, action);
    try {
        Step(removeAll, action);
        for (const auto& [key, value] : values) {
            StoreRow(key, value, action);
        }
        Step(commit, action);
    } catch (const SettingsError&) {
        // Some errors (a full disk) have already rolled back, then this ROLLBACK fails with
        // "no transaction is active"; either way the store is back to its state before BEGIN.
        sqlite3_step(rollback);
        sqlite3_reset(rollback);
        throw;
    }
}

} // namespace engine

namespace engine {

// Here rather than beside StoredSettings: a build without SQLite (the web) brings its own store and never
// links this file.
std::unique_ptr<StoredSettings> StoredSettings::Open(const std::string& dbPath) {
    return OpenWith([&] { return std::make_unique<SqliteSettingsBackend>(dbPath); });
}

std::unique_ptr<StoredSettings> OpenPlatformSettings(const std::string& dataFolder) {
    return StoredSettings::Open(JoinPath(dataFolder, "settings.db"));
}

} // namespace engine
