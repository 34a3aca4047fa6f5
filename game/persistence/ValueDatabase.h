#pragma once

#include "game/persistence/SaveData.h"
#include "game/persistence/SaveUtility.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace game {

// --- Type names in save names ---

/// The simple name of T that a ValueDatabase puts in its save name ("Int32" for 32-bit integers).
/// Specialise it for a value type of your own, or give the type a `static constexpr std::string_view
/// TYPE_NAME`.
template <class T> struct ValueTypeName { static constexpr std::string_view value = T::TYPE_NAME; };
template <> struct ValueTypeName<bool> { static constexpr std::string_view value = "Boolean"; };
template <> struct ValueTypeName<std::int8_t> { static constexpr std::string_view value = "SByte"; };
template <> struct ValueTypeName<std::uint8_t> { static constexpr std::string_view value = "Byte"; };
template <> struct ValueTypeName<std::int16_t> { static constexpr std::string_view value = "Int16"; };
template <> struct ValueTypeName<std::uint16_t> { static constexpr std::string_view value = "UInt16"; };
template <> struct ValueTypeName<std::int32_t> { static constexpr std::string_view value = "Int32"; };
template <> struct ValueTypeName<std::uint32_t> { static constexpr std::string_view value = "UInt32"; };
template <> struct ValueTypeName<std::int64_t> { static constexpr std::string_view value = "Int64"; };
template <> struct ValueTypeName<std::uint64_t> { static constexpr std::string_view value = "UInt64"; };
template <> struct ValueTypeName<float> { static constexpr std::string_view value = "Single"; };
template <> struct ValueTypeName<double> { static constexpr std::string_view value = "Double"; };
template <> struct ValueTypeName<std::string> { static constexpr std::string_view value = "String"; };

// --- The saved form ---

/// The save record of a ValueDatabase: entry i of keys belongs to entry i of values.
template <class T> struct DatabaseSerializedData : SaveData {
    std::vector<std::string> keys{};
    std::vector<T> values{};
    RECORD_FIELDS_WITH_BASE(DatabaseSerializedData, SaveData, keys, values)
};

// --- The database ---

/// A named, persistent table from string keys to values of T, kept in the save file
/// "<name>_<type name>_Database.pelko". Entries keep the order in which their keys were first set, in
/// memory and in the file.
template <class T> class ValueDatabase {
public:
    using Entry = std::pair<std::string, T>;

    /// Loads the database saved under name, or starts empty and writes an empty file at once when none
    /// exists yet. A file that exists but cannot be read is left as it is until the first change.
    explicit ValueDatabase(std::string name);

    /// Stores value under key; saves at once when autoSave is on.
    void Set(const std::string& key, T value);
    /// Returns the value stored under key, or defaultValue when the key is absent.
    T Get(const std::string& key, T defaultValue) const;
    /// Removes every entry and saves, whatever autoSave says.
    void Clear();
    /// Writes every entry to the save file; returns whether it was written.
    bool SaveToDisk() const;
    /// Returns name + "_" + the value type's simple name + "_Database".
    std::string GetSaveName() const;

    /// Whether Set saves at once (initially true).
    bool autoSave() const { return autoSave_; }
    /// Turns saving after every Set on or off; SaveToDisk and Clear still write.
    void SetAutoSave(bool value) { autoSave_ = value; }

    /// The name given to the constructor.
    const std::string& name() const { return name_; }
    /// The entries in the order their keys were first set.
    const std::vector<Entry>& database() const { return entries_; }

private:
    /// Inserts or overwrites without saving.
    void Put(const std::string& key, T value);

    bool autoSave_ = true;
    std::string name_;
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

// --- Template definitions ---

template <class T> ValueDatabase<T>::ValueDatabase(std::string name) : name_(std::move(name)) {
    DatabaseSerializedData<T> data;
    if (SaveUtility::TryLoadFromDisk(GetSaveName(), data)) {
        const std::size_t pairs = std::min(data.keys.size(), data.values.size());
        if (data.keys.size() != data.values.size()) {
            engine::Log::Error("ValueDatabase {}: the saved lists differ in length ({} keys, {} values); "
                               "the {} complete entries are kept",
                               GetSaveName(), data.keys.size(), data.values.size(), pairs);
        }
        // A later duplicate key overwrites the earlier value and keeps the earlier place.
        for (std::size_t i = 0; i < pairs; ++i) {
            Put(data.keys[i], std::move(data.values[i]));
        }
        return;
    }
    // Only a database that has no file yet gets its empty file now. One that exists but failed to load
    // (already logged) may hold data the player still needs after a passing read error: it is replaced
    // only by a real change.
    if (SaveUtility::HasDataFolder() && !SaveUtility::SaveExists(GetSaveName())) {
        SaveToDisk();
    }
}

template <class T> void ValueDatabase<T>::Set(const std::string& key, T value) {
    Put(key, std::move(value));
    if (autoSave_) {
        SaveToDisk();
    }
}

template <class T> T ValueDatabase<T>::Get(const std::string& key, T defaultValue) const {
    const auto found = index_.find(key);
    return found == index_.end() ? defaultValue : entries_[found->second].second;
}

template <class T> void ValueDatabase<T>::Clear() {
    entries_.clear();
    index_.clear();
    SaveToDisk();
}

template <class T> bool ValueDatabase<T>::SaveToDisk() const {
    DatabaseSerializedData<T> data;
    data.keys.reserve(entries_.size());
    data.values.reserve(entries_.size());
    for (const Entry& entry : entries_) {
        data.keys.push_back(entry.first);
        data.values.push_back(entry.second);
    }
    return SaveUtility::SaveToDisk(data, GetSaveName());
}

template <class T> std::string ValueDatabase<T>::GetSaveName() const {
    return name_ + "_" + std::string(ValueTypeName<T>::value) + "_Database";
}

template <class T> void ValueDatabase<T>::Put(const std::string& key, T value) {
    const auto [found, inserted] = index_.try_emplace(key, entries_.size());
    if (inserted) {
        entries_.emplace_back(key, std::move(value));
    } else {
        entries_[found->second].second = std::move(value);
    }
}

} // namespace game
