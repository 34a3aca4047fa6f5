#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <variant>

namespace engine {

/// One stored value; its alternative is its kind, and kinds never convert into each other.
using SettingValue = std::variant<int, float, std::string>;

/// All values of a store by key.
using SettingValues = std::map<std::string, SettingValue>;

/// A settings store that could not open, read or write; what() says which store and why.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Where settings are kept (SQLite on desktop, memory in tests or as a fallback; browser
/// storage later). Every write is durable when it returns; failures throw SettingsError.
class SettingsBackend {
public:
    virtual ~SettingsBackend() = default;

    /// Returns whether values outlive this object (survive a restart of the game).
    virtual bool IsPersistent() const = 0;
    /// Returns every value held.
    virtual SettingValues LoadAll() = 0;
    /// Stores value under key, replacing any value of any kind.
    virtual void Store(const std::string& key, const SettingValue& value) = 0;
    /// Removes key; a missing key is not an error.
    virtual void Remove(const std::string& key) = 0;
    /// Removes every key.
    virtual void RemoveAll() = 0;
    /// Makes the store hold exactly values, all or nothing.
    virtual void ReplaceAll(const SettingValues& values) = 0;
};

} // namespace engine
