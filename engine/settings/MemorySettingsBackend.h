#pragma once

#include "engine/settings/SettingsBackend.h"

namespace engine {

/// Settings held in this object only: for tests, and the fallback when no store can be opened.
class MemorySettingsBackend : public SettingsBackend {
public:
    bool IsPersistent() const override { return false; }
    SettingValues LoadAll() override;
    void Store(const std::string& key, const SettingValue& value) override;
    void Remove(const std::string& key) override;
    void RemoveAll() override;
    void ReplaceAll(const SettingValues& newValues) override;

private:
    SettingValues values;
};

} // namespace engine
