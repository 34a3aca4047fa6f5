/*
 * Keeps all settings as one JSON document, in the browser's localStorage or, where that is not
 * available, in a file in the data folder. The constructor picks the place once and loads the
 * document into values, which then answers every read. Each change builds the complete next set
 * and passes it to Write, which stores the whole document and only then replaces values. Failures
 * to read, parse or store surface as SettingsError.
 */
#include "engine/platform/web/WebStorageSettingsBackend.h"

#include "engine/core/BitCast.h"
#include "engine/core/Engine.h"
#include "engine/files/DataFolder.h"
#include "engine/files/FileSystem.h"
#include "engine/files/RealFileSystem.h"
#include "engine/settings/StoredSettings.h"

#include <emscripten.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>

namespace engine {

namespace {

// clang-format off
EM_JS(int, demolition_storage_available, (), {
    try {
        return typeof localStorage !== "undefined" && localStorage !== null ? 1 : 0;
    } catch (e) {
        return 0; // a page whose storage is blocked throws on the mere access
    }
});
// clang-format on

// A malloc'd copy of the item, or null when there is none; the caller frees it.
// clang-format off
EM_JS(char*, demolition_storage_get, (const char* key), {
    var value = localStorage.getItem(UTF8ToString(key));
    if (value === null) {
        // Only a missing item gives null; an empty one still comes back as a one-byte copy holding
        // the terminator.
        return 0;
    }
    var size = lengthBytesUTF8(value) + 1;
    var copy = _malloc(size);
    stringToUTF8(value, copy, size);
    return copy;
});
// clang-format on

// 1 when stored; 0 when the browser refused it (quota), with the reason on the console.
// clang-format off
EM_JS(int, demolition_storage_set, (const char* key, const char* value), {
    try {
        localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        err("localStorage refused the settings: " + e);
        return 0;
    }
});
// clang-format on

// Kinds by a letter, floats by their bits: a NaN or -0 comes back as it went in.
nlohmann::json ToJson(const SettingValue& value) {
    // Each value becomes a pair of kind and content: the int 5 is ["i",5], the float 1.0 is
    // ["f",1065353216]. Parse has to accept exactly these pairs, so a new kind needs a branch in
    // both.
    if (const int* i = std::get_if<int>(&value)) {
        return nlohmann::json::array({"i", *i});
    }
    // JSON has no number for NaN, so the float travels as the unsigned integer with the same 32
    // bits.
    if (const float* f = std::get_if<float>(&value)) {
        return nlohmann::json::array({"f", BitCast<std::uint32_t>(*f)});
    }
    return nlohmann::json::array({"s", std::get<std::string>(value)});
}

} // namespace

WebStorageSettingsBackend::WebStorageSettingsBackend(std::string dataFolder)
    : storageKey("demolition:" + dataFolder + ":settings"), filePath(JoinPath(dataFolder, "settings.json")),
      useLocalStorage(demolition_storage_available() != 0) {
    if (useLocalStorage) {
        // No item yet, as on a first run, is not an error: the settings start out empty.
        if (char* stored = demolition_storage_get(storageKey.c_str())) {
            // Copied and freed before parsing, because Parse may throw and the malloc'd text would
            // then leak.
            const std::string document(stored);
            std::free(stored);
            values = Parse(document, "localStorage '" + storageKey + "'");
        }
        return;
    }
    // Without localStorage the same document lives in a file, and a missing file likewise means no
    // settings.
    RealFileSystem files;
    if (files.Exists(filePath)) {
        try {
            values = Parse(files.ReadAllText(filePath), "'" + filePath + "'");
        } catch (const FileError& e) {
            throw SettingsError(fmt::format("Could not open the settings: {}", e.what()));
        }
    }
}

std::string WebStorageSettingsBackend::Serialize(const SettingValues& values) {
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : values) {
        document[key] = ToJson(value);
    }
    return document.dump();
}

SettingValues WebStorageSettingsBackend::Parse(const std::string& text, const std::string& where) {
    // With exceptions off, malformed text yields a discarded value, which is not an object, so it
    // ends in the same error as valid JSON of the wrong type.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object()) {
        throw SettingsError(fmt::format("The settings in {} are not a settings document", where));
    }
    SettingValues parsed;
    for (const auto& [key, entry] : document.items()) {
        // The size is checked before entry[0] is read; an entry that is no such pair matches none
        // of the letters below and is rejected.
        const bool pair = entry.is_array() && entry.size() == 2 && entry[0].is_string();
        const std::string kind = pair ? entry[0].get<std::string>() : "";
        if (kind == "i" && entry[1].is_number_integer()) {
            parsed.emplace(key, entry[1].get<int>());
        } else if (kind == "f" && entry[1].is_number_unsigned()) {
            // Turns the bits back into the float: 1065353216 becomes 1.0. A negative or fractional
            // number fails the unsigned check and counts as broken.
            parsed.emplace(key, BitCast<float>(entry[1].get<std::uint32_t>()));
        } else if (kind == "s" && entry[1].is_string()) {
            parsed.emplace(key, entry[1].get<std::string>());
        } else {
            // One bad entry rejects the whole document, so a load never yields part of the
            // settings.
            throw SettingsError(fmt::format("The settings in {} hold a broken value under '{}'", where, key));
        }
    }
    return parsed;
}

SettingValues WebStorageSettingsBackend::LoadAll() {
    return values;
}

// Every change ends here and rewrites the full document, so its cost grows with the number of
// settings, not with the size of the change.
void WebStorageSettingsBackend::Write(const SettingValues& next) {
    const std::string document = Serialize(next);
    if (useLocalStorage) {
        if (demolition_storage_set(storageKey.c_str(), document.c_str()) == 0) {
            throw SettingsError(fmt::format("Could not save the settings in localStorage '{}'", storageKey));
        }
    } else {
        try {
            RealFileSystem().WriteAllText(filePath, document);
        } catch (const FileError& e) {
            throw SettingsError(fmt::format("Could not save the settings: {}", e.what()));
        }
    }
    values = next; // only once stored: a refused write leaves the store as it was
}

void WebStorageSettingsBackend::Store(const std::string& key, const SettingValue& value) {
    // Works on a copy, so that values still matches the stored document if Write throws.
    SettingValues next = values;
    next.insert_or_assign(key, value);
    Write(next);
}

void WebStorageSettingsBackend::Remove(const std::string& key) {
    // Removing an absent key changes nothing, so it skips the write and cannot fail on a full
    // storage.
    if (values.count(key) == 0) {
        return;
    }
    SettingValues next = values;
    next.erase(key);
    Write(next);
}

void WebStorageSettingsBackend::RemoveAll() {
    // Stores an empty object rather than deleting the item or file; the next load parses it to no
    // settings.
    Write({});
}

void WebStorageSettingsBackend::ReplaceAll(const SettingValues& newValues) {
    // Nothing is merged: a key absent from newValues is gone afterwards.
    Write(newValues);
}

// The web build's store; SQLite's stays out of it.
std::unique_ptr<StoredSettings> OpenPlatformSettings(const std::string& dataFolder) {
    // The backend is built inside the lambda, so loading, and any SettingsError from it, happens
    // when OpenWith calls it.
    return StoredSettings::OpenWith([&] { return std::make_unique<WebStorageSettingsBackend>(dataFolder); });
}

} // namespace engine
