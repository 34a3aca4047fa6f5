#pragma once

#include "engine/settings/SettingsBackend.h"

#include <string>

namespace engine {

/// Settings of a web build as one JSON document: in the browser's localStorage under
/// "demolition:<data folder>:settings" (localStorage writes are synchronous and durable once they
/// return), or, where there is no localStorage (node), in "<data folder>/settings.json" with the file
/// system's atomic replace. Each Store, Remove, RemoveAll or ReplaceAll writes the whole document, so a
/// write is all or nothing. Floats keep their exact bits.
class WebStorageSettingsBackend : public SettingsBackend {
public:
    /// Loads what the store holds for dataFolder; throws SettingsError when it holds something that is
    /// not such a document.
    explicit WebStorageSettingsBackend(std::string dataFolder);

    bool IsPersistent() const override { return true; }
    SettingValues LoadAll() override;
    void Store(const std::string& key, const SettingValue& value) override;
    void Remove(const std::string& key) override;
    void RemoveAll() override;
    void ReplaceAll(const SettingValues& values) override;

    /// The document for values, and back; Parse throws SettingsError on anything else.
    static std::string Serialize(const SettingValues& values);
    static SettingValues Parse(const std::string& document, const std::string& where);

private:
    void Write(const SettingValues& next);

    std::string storageKey;
    std::string filePath;
    bool useLocalStorage = false;
    SettingValues values;
};

} // namespace engine
