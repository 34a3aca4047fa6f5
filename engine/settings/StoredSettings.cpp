#include "engine/settings/StoredSettings.h"

#include "engine/core/BitCast.h"
#include "engine/settings/MemorySettingsBackend.h"

#include <cstdint>

namespace engine {

std::unique_ptr<StoredSettings>
StoredSettings::OpenWith(const std::function<std::unique_ptr<SettingsBackend>()>& open) {
    try {
        return std::make_unique<StoredSettings>(open());
    } catch (const std::exception& error) {
        // The store is left as it is: a damaged one may still be rescued by hand, and the
        // game plays on with defaults.
        auto settings = std::make_unique<StoredSettings>(std::make_unique<MemorySettingsBackend>());
        settings->openError = error.what();
        return settings;
    }
}

StoredSettings::StoredSettings(std::unique_ptr<SettingsBackend> backend)
    : backend(std::move(backend)), values(this->backend->LoadAll()) {}

// --- Values ---

namespace {

bool SameValue(const SettingValue& a, const SettingValue& b) {
    // Floats by their bits, so that -0 replaces 0 and a NaN counts as unchanged.
    const float* x = std::get_if<float>(&a);
    const float* y = std::get_if<float>(&b);
    if (x != nullptr && y != nullptr) {
        return BitCast<std::uint32_t>(*x) == BitCast<std::uint32_t>(*y);
    }
    return a == b;
}

template <typename T> const T* Find(const SettingValues& values, const std::string& key) {
    const auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

} // namespace

int StoredSettings::GetInt(const std::string& key, int def) const {
    const int* value = Find<int>(values, key);
    return value != nullptr ? *value : def;
}

void StoredSettings::SetInt(const std::string& key, int value) {
    Put(key, value);
}

float StoredSettings::GetFloat(const std::string& key, float def) const {
    const float* value = Find<float>(values, key);
    return value != nullptr ? *value : def;
}

void StoredSettings::SetFloat(const std::string& key, float value) {
    Put(key, value);
}

std::string StoredSettings::GetString(const std::string& key, const std::string& def) const {
    const std::string* value = Find<std::string>(values, key);
    return value != nullptr ? *value : def;
}

void StoredSettings::SetString(const std::string& key, const std::string& value) {
    Put(key, value);
}

bool StoredSettings::HasKey(const std::string& key) const {
    return values.count(key) != 0;
}

void StoredSettings::DeleteKey(const std::string& key) {
    values.erase(key);
    Commit([&] { backend->Remove(key); });
}

void StoredSettings::DeleteAll() {
    values.clear();
    Commit([&] { backend->RemoveAll(); });
}

void StoredSettings::Save() {
    if (unsaved) {
        Resync();
    }
}

void StoredSettings::Put(const std::string& key, SettingValue value) {
    const auto it = values.find(key);
    // Games set the same value every frame or on every menu open; only changes touch the disk.
    if (it != values.end() && SameValue(it->second, value) && !unsaved) {
        return;
    }
    values.insert_or_assign(key, value);
    Commit([&] { backend->Store(key, value); });
}

template <typename Write> void StoredSettings::Commit(Write write) {
    // Once a write is refused, single-key writes would leave holes (the refused key stays
    // unsaved while later ones land), so until the store takes everything again each write
    // saves the whole set instead.
    if (unsaved) {
        Resync();
        return;
    }
    try {
        write();
    } catch (const std::exception& error) {
        unsaved = true;
        lastError = error.what();
    }
}

void StoredSettings::Resync() {
    try {
        backend->ReplaceAll(values);
        unsaved = false;
    } catch (const std::exception& error) {
        lastError = error.what();
    }
}

// --- Errors ---

bool StoredSettings::IsPersistent() const {
    return backend->IsPersistent();
}

} // namespace engine
