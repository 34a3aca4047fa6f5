#pragma once

#include "sdk/services/ServicesCore.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace sdk {

// --- Values ---

/// Where a value came from: none held (Static), the defaults, or the activated remote values.
enum class ValueSource : std::uint8_t { Static, Default, Remote };

/// One remote-configuration value, held as text and converted on reading.
class RemoteConfigValue {
public:
    RemoteConfigValue() = default;
    RemoteConfigValue(std::string text, ValueSource source) : text_(std::move(text)), source_(source) {}

    const std::string& StringValue() const { return text_; }
    /// The number the text holds; 0 when it holds none.
    double DoubleValue() const;
    /// The whole number the text holds (a fraction is cut off); 0 when it holds none or it is out of range.
    std::int64_t LongValue() const;
    /// True for "true", "1", "yes", "on" (any case); false for anything else.
    bool BooleanValue() const;
    ValueSource source() const { return source_; }

private:
    std::string text_;
    ValueSource source_ = ValueSource::Static;
};

// --- Client ---

enum class LastFetchStatus : std::uint8_t { Pending, Success, Failure };

/// "Pending", "Success" or "Failure".
std::string_view LastFetchStatusName(LastFetchStatus status);

struct RemoteConfigSettings {
    /// Where fetched values are kept with their fetch time, so a later run within the cache expiration
    /// needs no request; empty keeps nothing.
    std::string cacheFile;
    /// Seconds a fetch request may take.
    double requestTimeoutSeconds = 10;
    /// The wall clock of fetch times; the system clock when empty.
    std::function<std::chrono::system_clock::time_point()> clock;
};

/// The remote-configuration client: defaults, a fetch from `<services base>/remote-config` (or from the
/// cache while it is fresh), and activation, which makes the fetched values the ones GetValue answers.
/// Every operation runs on the main thread and returns a task the caller polls; a fetch completes in a
/// later frame, through the engine's HTTP module. Destroying the client while a fetch runs is safe.
class RemoteConfig {
public:
    explicit RemoteConfig(RemoteConfigSettings settings = {});
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;
    ~RemoteConfig();

    /// Replaces the defaults with the members of a JSON object (numbers, booleans, strings; objects and
    /// arrays as their JSON text).
    std::shared_ptr<ServicesTask> SetDefaultsAsync(const nlohmann::ordered_json& defaults);
    /// Fetches the values. Within cacheExpiration of the cached fetch the cached values serve; otherwise a
    /// request goes out. The task always ends RanToCompletion: lastFetchStatus says how it went.
    std::shared_ptr<ServicesTask> FetchAsync(std::chrono::seconds cacheExpiration);
    /// Makes the last fetched values the active ones; faults when nothing has been fetched.
    std::shared_ptr<ServicesTask> ActivateAsync();

    /// The active value of key, else its default, else an empty Static value.
    RemoteConfigValue GetValue(std::string_view key) const;

    LastFetchStatus lastFetchStatus() const;
    /// When the values last fetched successfully were fetched (from the cache: when they were cached);
    /// the epoch before any.
    std::chrono::system_clock::time_point lastFetchTime() const;
    /// Why the last fetch failed; empty after a success.
    std::string lastFetchError() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace sdk
