/*
 * Keeps settings in one ordered map that these calls read or change directly, so nothing outlives
 * the object.
 */
#include "engine/settings/MemorySettingsBackend.h"

namespace engine {

SettingValues MemorySettingsBackend::LoadAll() {
    return values;
}

void MemorySettingsBackend::Store(const std::string& key, const SettingValue& value) {
    // Assigning the variant also switches its kind, so an int can replace a string.
    values[key] = value;
}

void MemorySettingsBackend::Remove(const std::string& key) {
    values.erase(key);
}

void MemorySettingsBackend::RemoveAll() {
    values.clear();
}

void MemorySettingsBackend::ReplaceAll(const SettingValues& newValues) {
    values = newValues;
}

} // namespace engine
