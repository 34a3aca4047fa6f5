#pragma once

#include "engine/settings/SettingsBackend.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

/// The player's settings: ints, floats and strings by key, kept in a SettingsBackend and read
/// from memory. A key holds one kind at a time; reading it as another kind returns the default.
///
/// Never throws into game code. A store that cannot be opened leaves the settings in memory
/// only (IsPersistent() false, OpenError() says why). A write the store refuses later (full
/// disk, read-only file, locked database) still takes effect in memory, LastError() says why,
/// and the next write or Save() retries by saving all values. Nothing is logged here: the
/// caller decides how to report OpenError() and LastError().
/// Not thread-safe; use from one thread.
class StoredSettings {
public:
    /// Opens the SQLite settings at dbPath (its folder must exist). On failure returns settings
    /// held in memory only, with IsPersistent() false and OpenError() set; never null.
    static std::unique_ptr<StoredSettings> Open(const std::string& dbPath);
    /// Opens the settings on the backend `open` makes; when it throws, returns settings held in memory
    /// only, with IsPersistent() false and OpenError() set; never null.
    static std::unique_ptr<StoredSettings>
    OpenWith(const std::function<std::unique_ptr<SettingsBackend>()>& open);

    /// Uses backend and loads what it holds; throws SettingsError if that load fails.
    explicit StoredSettings(std::unique_ptr<SettingsBackend> backend);

    // --- Values ---

    /// Returns the int stored under key, or def if the key is missing or holds another kind.
    int GetInt(const std::string& key, int def = 0) const;
    /// Stores value under key as an int, replacing any value of any kind.
    void SetInt(const std::string& key, int value);
    /// Returns the float stored under key, or def if the key is missing or holds another kind.
    float GetFloat(const std::string& key, float def = 0.0f) const;
    /// Stores value under key as a float, replacing any value of any kind.
    void SetFloat(const std::string& key, float value);
    /// Returns the string stored under key, or def if the key is missing or holds another kind.
    std::string GetString(const std::string& key, const std::string& def = "") const;
    /// Stores value under key as a string, replacing any value of any kind.
    void SetString(const std::string& key, const std::string& value);
    /// Returns whether key holds a value of any kind.
    bool HasKey(const std::string& key) const;
    /// Removes key and its value; a missing key is not an error.
    void DeleteKey(const std::string& key);
    /// Removes every key.
    void DeleteAll();
    /// Writes are committed as they happen, so this only retries writes the store refused.
    void Save();

    // --- Errors ---

    /// Returns whether values survive a restart (false for the in-memory fallback).
    bool IsPersistent() const;
    /// Returns why Open fell back to memory, or "" if it did not.
    const std::string& OpenError() const { return openError; }
    /// Returns the reason of the most recent refused write, or "" if none since ClearLastError().
    const std::string& LastError() const { return lastError; }
    /// Forgets LastError(), e.g. once the caller has reported it.
    void ClearLastError() { lastError.clear(); }
    /// Returns whether some value in memory has not reached the store yet.
    bool HasUnsavedChanges() const { return unsaved; }

private:
    void Put(const std::string& key, SettingValue value);
    template <typename Write> void Commit(Write write);
    void Resync();

    std::unique_ptr<SettingsBackend> backend;
    SettingValues values;
    std::string openError;
    std::string lastError;
    bool unsaved = false;
};

/// The platform's settings store for a data folder, opened as StoredSettings::Open opens one: SQLite's
/// settings.db in the folder on the desktop, the browser's storage in a web build.
std::unique_ptr<StoredSettings> OpenPlatformSettings(const std::string& dataFolder);

} // namespace engine
