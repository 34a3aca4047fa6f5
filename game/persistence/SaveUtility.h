#pragma once

#include "game/persistence/SaveData.h"

#include "engine/serialize/JsonRecord.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {
class FileSystem;
}

namespace game {

/// The only code that touches save files: one record per "<saveName>.pelko" file, compact UTF-8 JSON,
/// directly in the engine's data folder. Nothing here throws into game code: every file or JSON failure
/// is logged as an error with the operation's prefix and play goes on.
///
/// A context without a data folder (a host that keeps everything in memory) has no save files: saves
/// are dropped and loads find nothing, without a message.
class SaveUtility {
public:
    SaveUtility() = delete;

    static constexpr std::string_view SAVE_FILE_EXTENSION = ".pelko";
    /// Begins the error line of a failed write.
    static constexpr std::string_view SAVE_ERROR_PREFIX = "SaveToDisk errored out: ";
    /// Begins the error line of a file that exists but cannot be read or parsed.
    static constexpr std::string_view LOAD_ERROR_PREFIX = "LoadFromDisk errored out: ";
    /// Begins the error line of a save file that could not be listed or deleted.
    static constexpr std::string_view ERASE_ERROR_PREFIX = "EraseAllData errored out: ";

    // --- Records ---

    /// Replaces the save file of saveName with data as a whole: afterwards the file holds either the new
    /// record or, when the write fails (logged with SAVE_ERROR_PREFIX), exactly its previous content.
    /// Returns whether the record was written.
    template <SaveRecord T> static bool SaveToDisk(const T& data, const std::string& saveName);

    /// Returns a fresh record (initial values) overwritten from the save file of saveName; none when the
    /// file does not exist (silently) or cannot be read or parsed (logged with LOAD_ERROR_PREFIX).
    template <SaveRecord T> static std::optional<T> LoadFromDisk(const std::string& saveName);

    /// Sets data to LoadFromDisk<T>(saveName) and returns true when there is one; on false data is left
    /// as it was.
    template <SaveRecord T> static bool TryLoadFromDisk(const std::string& saveName, T& data);

    // --- Files ---

    /// Deletes every "*.pelko" file directly in the data folder (sub-folders and other files stay);
    /// stored settings are not touched. A file that cannot be deleted is logged and the rest go on.
    static void EraseAllData();

    /// Deletes every file directly in the data folder whose name matches pattern and still exists; each
    /// failure is logged as an error beginning with errorPrefix and the rest go on.
    static void EraseMatching(const std::string& pattern, std::string_view errorPrefix);

    /// Returns the data folder joined with saveName + ".pelko".
    static std::string BuildPath(const std::string& saveName);

    /// Returns whether a save file of saveName may exist: false only when it surely does not (no data
    /// folder, or the file system says it is missing); a failing check counts as existing.
    static bool SaveExists(const std::string& saveName);

    /// Returns whether the current context has a data folder, i.e. whether save files exist at all.
    static bool HasDataFolder();

private:
    /// Writes text as the file of saveName, logging a failure; returns whether it was written.
    static bool WriteSaveText(const std::string& saveName, std::string_view text);
    /// True when the file exists and holds exactly `text`.
    static bool FileHolds(engine::FileSystem& files, const std::string& path, std::string_view text);
    /// The text of the file of saveName; none when missing (silently) or unreadable (logged).
    static std::optional<std::string> ReadSaveText(const std::string& saveName);
    /// Logs why a save file could not be read or parsed.
    static void LogLoadFailure(std::string_view message);
    /// Logs why a record could not be written.
    static void LogSaveFailure(std::string_view message);
};

// --- Template definitions ---

template <SaveRecord T> bool SaveUtility::SaveToDisk(const T& data, const std::string& saveName) {
    // Without a data folder nothing can be written; the record's text is not worth making.
    if (!HasDataFolder()) {
        return false;
    }
    // Kept between saves, so the text of a large record (the pieces on the roads: tens of KB, about once a
    // second) is written into memory it already has; WriteSaveText copies what it keeps.
    thread_local std::string text;
    text.clear();
    try {
        engine::AppendJsonRecordText(data, text);
    } catch (const std::exception& e) {
        LogSaveFailure(std::string(e.what()) + " (file '" + BuildPath(saveName) + "')");
        return false;
    }
    return WriteSaveText(saveName, text);
}

template <SaveRecord T> std::optional<T> SaveUtility::LoadFromDisk(const std::string& saveName) {
    std::optional<std::string> text = ReadSaveText(saveName);
    if (!text) {
        return std::nullopt;
    }
    try {
        return engine::FromJsonText<T>(*text);
    } catch (const std::exception& e) {
        // The parser's message says what is wrong but not where; name the file.
        LogLoadFailure(std::string(e.what()) + " (file '" + BuildPath(saveName) + "')");
        return std::nullopt;
    }
}

template <SaveRecord T> bool SaveUtility::TryLoadFromDisk(const std::string& saveName, T& data) {
    std::optional<T> loaded = LoadFromDisk<T>(saveName);
    if (!loaded) {
        return false;
    }
    data = std::move(*loaded);
    return true;
}

} // namespace game
