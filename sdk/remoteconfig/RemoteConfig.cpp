/*
 * Keeps remote values as text in three maps: defaults, fetched and active. A fetch fills the
 * fetched map from the cache file or from an HTTP response, activation copies it over the active
 * map, and GetValue looks in the active map and then in the defaults. Fetched values therefore
 * stay invisible until ActivateAsync runs, which needs an earlier successful fetch. All of it
 * lives in one shared State, so a response that arrives after the client is gone can tell and
 * stop.
 */
#include "sdk/remoteconfig/RemoteConfig.h"

#include "engine/core/Engine.h"
#include "engine/files/FileSystem.h"
#include "engine/log/Log.h"
#include "engine/net/HttpModule.h"
#include "engine/serialize/JsonText.h"
#include "sdk/services/ServicesConfig.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace sdk {

using nlohmann::ordered_json;
using Clock = std::chrono::system_clock;

// --- Values ---

namespace {

// The text is read as JSON, so "12.5" and "1e3" are numbers while "abc" and "true" are not. A
// parse failure is swallowed and gives nothing, just like a value of another type.
std::optional<double> ParseNumber(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    try {
        const ordered_json parsed = engine::ParseJsonText(text);
        if (parsed.is_number()) {
            return parsed.get<double>();
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

/// The text a JSON value is held as: strings as they are, everything else as JSON.
std::optional<std::string> ValueText(const ordered_json& value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        return value.get<std::string>();
    }
    return engine::DumpJsonText(value);
}

// Null members are left out, so GetValue falls through to the default for such a key: {"a": 1,
// "b": null} yields only a, held as "1".
std::map<std::string, std::string, std::less<>> ValueTexts(const ordered_json& object) {
    std::map<std::string, std::string, std::less<>> out;
    for (const auto& [key, value] : object.items()) {
        if (auto text = ValueText(value)) {
            out.emplace(key, std::move(*text));
        }
    }
    return out;
}

// Makes a task that is already settled, for operations whose result is known before they return.
std::shared_ptr<ServicesTask> Completed(TaskStatus status = TaskStatus::RanToCompletion,
                                        std::string error = {}) {
    auto task = std::make_shared<ServicesTask>();
    task->status = status;
    task->error = std::move(error);
    return task;
}

} // namespace

double RemoteConfigValue::DoubleValue() const {
    return ParseNumber(text_).value_or(0.0);
}

std::int64_t RemoteConfigValue::LongValue() const {
    std::int64_t whole = 0;
    const char* end = text_.data() + text_.size();
    // Whole numbers are tried first because a double holds them exactly only up to 2^53:
    // "9007199254740993" would lose its last digit on the way. The entire text must be used up, so
    // "12.7" stops at the point and takes the path through double below.
    if (const auto [stop, code] = std::from_chars(text_.data(), end, whole);
        code == std::errc() && stop == end) {
        return whole;
    }
    const double number = DoubleValue();
    // 2^63 is exactly representable; anything at or past it (or not finite) does not fit.
    if (!std::isfinite(number) || std::fabs(number) >= 9223372036854775808.0) {
        return 0;
    }
    // The cast cuts toward zero, so "12.7" gives 12 and "-2.9" gives -2. It is undefined for a
    // double out of range, hence the check before it.
    return static_cast<std::int64_t>(number);
}

bool RemoteConfigValue::BooleanValue() const {
    std::string lower = text_;
    // tolower is undefined for negative char values, so each byte goes through unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "true" || lower == "1" || lower == "yes" || lower == "on";
}

std::string_view LastFetchStatusName(LastFetchStatus status) {
    switch (status) {
    case LastFetchStatus::Pending:
        return "Pending";
    case LastFetchStatus::Success:
        return "Success";
    case LastFetchStatus::Failure:
        return "Failure";
    }
    return "Pending";
}

// --- Client ---

struct RemoteConfig::State {
    RemoteConfigSettings settings;
    std::map<std::string, std::string, std::less<>> defaults;
    std::map<std::string, std::string, std::less<>> active;
    // Being optional tells "nothing fetched yet" from "fetched an empty object"; the latter can be
    // activated and empties the active map.
    std::optional<std::map<std::string, std::string, std::less<>>> fetched;
    LastFetchStatus status = LastFetchStatus::Pending;
    Clock::time_point fetchTime{};
    std::string error;

    Clock::time_point Now() const { return settings.clock ? settings.clock() : Clock::now(); }

    // when is passed in rather than read from the clock, so values served from the cache keep
    // their original fetch time.
    void Succeed(std::map<std::string, std::string, std::less<>> values, Clock::time_point when) {
        fetched = std::move(values);
        fetchTime = when;
        status = LastFetchStatus::Success;
        error.clear();
    }
    // Leaves fetched and fetchTime alone, so values from an earlier successful fetch can still be
    // activated after a failure.
    void Fail(std::string why) {
        status = LastFetchStatus::Failure;
        error = std::move(why);
        engine::Log::Warning("RemoteConfig | fetch failed: {}", error);
    }
    /// The service answered with a document the game cannot read.
    void Refuse(std::string why) {
        status = LastFetchStatus::Failure;
        error = "the remote configuration is unreadable: " + why;
        engine::Log::Error("RemoteConfig | fetch failed: {}", error);
    }

    /// The cached values and their fetch time, when there is a readable cache.
    std::optional<std::pair<Clock::time_point, ordered_json>> ReadCache() const;
    void WriteCache(const ordered_json& values) const;
};

std::optional<std::pair<Clock::time_point, ordered_json>> RemoteConfig::State::ReadCache() const {
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (settings.cacheFile.empty() || engine == nullptr || !engine->files().Exists(settings.cacheFile)) {
        return std::nullopt;
    }
    try {
        const ordered_json cache =
            engine::ParseJsonText(engine->files().ReadAllText(settings.cacheFile), engine::JsonLimits{});
        const auto time = cache.find("fetchTime");
        const auto values = cache.find("values");
        // find returns end() on JSON that is not an object, so the two lookups above are harmless
        // before is_object is tested here.
        if (!cache.is_object() || time == cache.end() || !time->is_number() || values == cache.end() ||
            !values->is_object()) {
            // Thrown only to reach the catch below, so a cache of the wrong shape ends like one
            // that does not parse: a warning, then a new request.
            throw std::runtime_error("expected {\"fetchTime\": seconds, \"values\": {...}}");
        }
        const auto since = std::chrono::duration<double>(time->get<double>());
        return std::pair{Clock::time_point(std::chrono::duration_cast<Clock::duration>(since)), *values};
    } catch (const std::exception& e) {
        engine::Log::Warning("RemoteConfig | the cached values are unreadable and are fetched again: {}",
                             e.what());
        return std::nullopt;
    }
}

// Saves fetchTime, so Succeed must have set it first. The JSON is written as received, not as the
// text map, so reading it back through ValueTexts gives the same values.
void RemoteConfig::State::WriteCache(const ordered_json& values) const {
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (settings.cacheFile.empty() || engine == nullptr) {
        return;
    }
    const double seconds = std::chrono::duration<double>(fetchTime.time_since_epoch()).count();
    try {
        engine->files().WriteAllText(settings.cacheFile, engine::DumpJsonText(ordered_json{
                                                             {"fetchTime", seconds}, {"values", values}}));
    } catch (const std::exception& e) {
        // The fetched values still serve this run; the next run simply fetches again.
        engine::Log::Warning("RemoteConfig | could not cache the fetched values: {}", e.what());
    }
}

RemoteConfig::RemoteConfig(RemoteConfigSettings settings) : state_(std::make_shared<State>()) {
    state_->settings = std::move(settings);
}

RemoteConfig::~RemoteConfig() = default;

// The new defaults replace the old map as a whole and are not merged into it; a rejected argument
// leaves the old ones in place.
std::shared_ptr<ServicesTask> RemoteConfig::SetDefaultsAsync(const ordered_json& defaults) {
    if (!defaults.is_object()) {
        return Completed(TaskStatus::Faulted, "The defaults must be a JSON object");
    }
    state_->defaults = ValueTexts(defaults);
    return Completed();
}

std::shared_ptr<ServicesTask> RemoteConfig::FetchAsync(std::chrono::seconds cacheExpiration) {
    State& state = *state_;
    // An expiration of zero or less skips the cache and always tries the service.
    if (cacheExpiration.count() > 0) {
        if (auto cache = state.ReadCache()) {
            const auto age = state.Now() - cache->first;
            // A negative age means the cached time lies in the future, for instance after the
            // clock was set back, and counts as stale. With an expiration of 3600 seconds, an age
            // of 3599 is served and one of 3600 is not.
            if (age >= Clock::duration::zero() && age < cacheExpiration) {
                state.Succeed(ValueTexts(cache->second), cache->first);
                return Completed();
            }
        }
    }
    const auto base = ServicesConfig::BaseUrl();
    if (!base) {
        state.Fail(ServicesConfig::IsOff() ? "the services are off" : "no services URL is configured");
        return Completed();
    }
    auto task = std::make_shared<ServicesTask>();
    engine::HttpRequest request{.method = engine::HttpMethod::Get,
                                .url = JoinUrl(*base, "remote-config"),
                                .headers = {{"Accept", "application/json"}},
                                .body = {},
                                .timeoutSeconds = state.settings.requestTimeoutSeconds};
    // The callback owns the task but only watches the State: the caller's task still completes
    // when the client has been destroyed, and the request does not keep the State alive.
    std::weak_ptr<State> weak = state_;
    engine::Http::Send(std::move(request), [weak, task](const engine::HttpResponse& response) {
        // Set before anything else so that each early return below still leaves the task
        // completed.
        task->status = TaskStatus::RanToCompletion;
        const auto alive = weak.lock();
        if (!alive) {
            return;
        }
        if (!response.success) {
            alive->Fail(response.error);
            return;
        }
        // What the service sent is outside input: a document that is no JSON object, or one too large
        // or too deep to read safely, is an error of the service, and the defaults stay.
        try {
            const ordered_json values = engine::ParseJsonText(response.body, engine::JsonLimits{});
            if (!values.is_object()) {
                alive->Refuse("not a JSON object");
                return;
            }
            // Succeed has to come before WriteCache, which stores the fetchTime set here.
            alive->Succeed(ValueTexts(values), alive->Now());
            alive->WriteCache(values);
        } catch (const std::exception& e) {
            alive->Refuse(e.what());
        }
    });
    return task;
}

std::shared_ptr<ServicesTask> RemoteConfig::ActivateAsync() {
    if (!state_->fetched) {
        return Completed(TaskStatus::Faulted, "Nothing has been fetched");
    }
    // Copied rather than moved, so the fetched values remain and activating again gives the same
    // result.
    state_->active = *state_->fetched;
    return Completed();
}

RemoteConfigValue RemoteConfig::GetValue(std::string_view key) const {
    // A key present with empty text still counts as Remote. A key the service no longer sends
    // drops out of the active map on the next activation and falls back to its default.
    if (const auto found = state_->active.find(key); found != state_->active.end()) {
        return {found->second, ValueSource::Remote};
    }
    if (const auto found = state_->defaults.find(key); found != state_->defaults.end()) {
        return {found->second, ValueSource::Default};
    }
    return {};
}

LastFetchStatus RemoteConfig::lastFetchStatus() const {
    // While a request is out this is still the result of the previous fetch, so wait for the task
    // to complete before reading it.
    return state_->status;
}

Clock::time_point RemoteConfig::lastFetchTime() const {
    return state_->fetchTime;
}

std::string RemoteConfig::lastFetchError() const {
    return state_->error;
}

} // namespace sdk
