#pragma once

#include "engine/settings/SettingsBackend.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// Settings in one SQLite table, settings(key, kind, int_value, str_value), in the default
/// rollback-journal mode: each Store, Remove, RemoveAll or ReplaceAll is its own committed
/// transaction. Keys and values only ever reach SQLite as bound parameters.
class SqliteSettingsBackend : public SettingsBackend {
public:
    /// Opens or creates the database at path (its folder must exist); throws SettingsError if
    /// it cannot be opened, is not a database, is damaged, or holds a different settings table.
    explicit SqliteSettingsBackend(std::string path);
    ~SqliteSettingsBackend() override;
    SqliteSettingsBackend(const SqliteSettingsBackend&) = delete;
    SqliteSettingsBackend& operator=(const SqliteSettingsBackend&) = delete;

    bool IsPersistent() const override { return true; }
    SettingValues LoadAll() override;
    void Store(const std::string& key, const SettingValue& value) override;
    void Remove(const std::string& key) override;
    void RemoveAll() override;
    void ReplaceAll(const SettingValues& values) override;

private:
    void Close();
    sqlite3_stmt* Prepare(const char* sql);
    void Step(sqlite3_stmt* statement, const std::string& action);
    void StoreRow(const std::string& key, const SettingValue& value, const std::string& action);
    [[noreturn]] void Fail(const std::string& action, const std::string& reason) const;

    std::string path;
    sqlite3* db = nullptr;
    sqlite3_stmt* selectAll = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* removeOne = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
};

} // namespace engine
