#include "game/persistence/SaveUtility.h"

#include "engine/core/Engine.h"
#include "engine/files/DataFolder.h"
#include "engine/files/FileSystem.h"
#include "engine/log/Log.h"

#include <exception>

namespace game {

// --- Files ---

void SaveUtility::EraseAllData() {
    EraseMatching(std::string("*").append(SAVE_FILE_EXTENSION), ERASE_ERROR_PREFIX);
}

void SaveUtility::EraseMatching(const std::string& pattern, std::string_view errorPrefix) {
    if (!HasDataFolder()) {
        return;
    }
    engine::FileSystem& files = engine::Engine::Current().files();
    std::vector<std::string> paths;
    try {
        paths = files.List(engine::Engine::Current().dataFolder(), pattern);
    } catch (const std::exception& e) {
        engine::Log::Error("{}{}", errorPrefix, e.what());
        return;
    }
    // One stubborn file must not keep the others: each deletion fails on its own.
    for (const std::string& path : paths) {
        try {
            if (files.Exists(path)) {
                files.Delete(path);
            }
        } catch (const std::exception& e) {
            engine::Log::Error("{}{}", errorPrefix, e.what());
        }
    }
}

std::string SaveUtility::BuildPath(const std::string& saveName) {
    return engine::JoinPath(engine::Engine::Current().dataFolder(),
                            saveName + std::string(SAVE_FILE_EXTENSION));
}

bool SaveUtility::SaveExists(const std::string& saveName) {
    if (!HasDataFolder()) {
        return false;
    }
    try {
        return engine::Engine::Current().files().Exists(BuildPath(saveName));
    } catch (const std::exception&) {
        // Callers ask before creating a file; when the answer is unknown, not creating it is the safe side.
        return true;
    }
}

bool SaveUtility::HasDataFolder() {
    return !engine::Engine::Current().dataFolder().empty();
}

// --- Internals ---

bool SaveUtility::FileHolds(engine::FileSystem& files, const std::string& path, std::string_view text) {
    try {
        return files.Holds(path, text);
    } catch (const std::exception&) {
        return false; // unreadable: writing it anew is the way to a good file
    }
}

bool SaveUtility::WriteSaveText(const std::string& saveName, std::string_view text) {
    if (!HasDataFolder()) {
        return false;
    }
    // WriteAllText replaces the file atomically, so a full disk or a crash mid-write leaves the
    // previous save whole instead of a truncated one.
    try {
        engine::FileSystem& files = engine::Engine::Current().files();
        const std::string path = BuildPath(saveName);
        // Most records are flushed every second unchanged: a file that already holds the text (written and
        // synced by an earlier save) is left alone, which spares the disk a write and a sync.
        if (FileHolds(files, path, text)) {
            return true;
        }
        files.WriteAllText(path, text);
        return true;
    } catch (const std::exception& e) {
        LogSaveFailure(e.what());
        return false;
    }
}

std::optional<std::string> SaveUtility::ReadSaveText(const std::string& saveName) {
    if (!HasDataFolder()) {
        return std::nullopt;
    }
    const std::string path = BuildPath(saveName);
    engine::FileSystem& files = engine::Engine::Current().files();
    try {
        // A name never saved is the normal first run of its owner, not a fault: no message.
        if (!files.Exists(path)) {
            return std::nullopt;
        }
        return files.ReadAllText(path);
    } catch (const std::exception& e) {
        LogLoadFailure(e.what());
        return std::nullopt;
    }
}

void SaveUtility::LogLoadFailure(std::string_view message) {
    engine::Log::Error("{}{}", LOAD_ERROR_PREFIX, message);
}

void SaveUtility::LogSaveFailure(std::string_view message) {
    engine::Log::Error("{}{}", SAVE_ERROR_PREFIX, message);
}

} // namespace game
