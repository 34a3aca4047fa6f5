#pragma once

#include "engine/backend/HeadlessHost.h"
#include "engine/net/HttpModule.h"
#include "engine/net/curl/CurlHttpClient.h"
#include "sdk/services/ServicesConfig.h"
#include "sdk/services/ServicesEmulator.h"
#include "support/TempFolder.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace services_test {

/// Steps host until condition holds, pausing a millisecond between frames so that a real request on the
/// loopback has the time it needs; gives up after `seconds` of wall time. True when it held.
inline bool StepUntilWithin(engine::HeadlessHost& host, const std::function<bool()>& condition,
                            double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        host.Step();
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

/// Sends request through the current context and steps host until its completion has run.
inline engine::HttpResponse Exchange(engine::HeadlessHost& host, engine::HttpRequest request) {
    auto result = std::make_shared<std::optional<engine::HttpResponse>>();
    engine::Http::Send(std::move(request),
                       [result](const engine::HttpResponse& response) { *result = response; });
    if (!StepUntilWithin(host, [result] { return result->has_value(); })) {
        throw std::runtime_error("no answer within the bound");
    }
    return **result;
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

/// Puts ServicesConfig back to Public when the test ends, whatever it set.
struct ServicesConfigGuard {
    ~ServicesConfigGuard() { sdk::ServicesConfig::Reset(); }
};

/// An emulator on a free loopback port with its config file and data folder in a fresh folder, and
/// ServicesConfig pointed at it.
struct EmulatorFixture {
    engine::test::TempFolder folder;
    std::string configFile = folder / "remote_config.json";
    std::string dataFolder = folder / "services";
    std::unique_ptr<sdk::ServicesEmulator> emulator;
    ServicesConfigGuard configGuard;

    explicit EmulatorFixture(const std::string& config = R"({"interstitial_delay": 90.0})") {
        WriteFile(configFile, config);
        emulator = std::make_unique<sdk::ServicesEmulator>(
            sdk::ServicesEmulatorConfig{.port = 0, .configFile = configFile, .dataFolder = dataFolder});
        std::string error;
        if (!emulator->Start(&error)) {
            throw std::runtime_error(error);
        }
        sdk::ServicesConfig::UseUrl(emulator->url());
        // The tests wait for records on the emulator and for pushed messages: the SDKs built in them send
        // and ask at once.
        sdk::ServicesConfig::SetSendGap(0);
        sdk::ServicesConfig::SetPollSeconds(0);
    }

    std::string Url(const std::string& path) const { return sdk::JoinUrl(emulator->url(), path); }
};

/// A headless host whose engine speaks HTTP through libcurl.
inline std::unique_ptr<engine::HeadlessHost> CurlHost(engine::HeadlessHostConfig config = {}) {
    auto host = std::make_unique<engine::HeadlessHost>(std::move(config));
    engine::Http::Install(host->engine(), std::make_unique<engine::CurlHttpClient>());
    return host;
}

inline engine::HttpRequest Get(std::string url) {
    return {.method = engine::HttpMethod::Get,
            .url = std::move(url),
            .headers = {},
            .body = {},
            .timeoutSeconds = 5};
}
inline engine::HttpRequest Head(std::string url) {
    return {.method = engine::HttpMethod::Head,
            .url = std::move(url),
            .headers = {},
            .body = {},
            .timeoutSeconds = 5};
}
inline engine::HttpRequest Post(std::string url, std::string body) {
    return {.method = engine::HttpMethod::Post,
            .url = std::move(url),
            .headers = {{"Content-Type", "application/json"}},
            .body = std::move(body),
            .timeoutSeconds = 5};
}

} // namespace services_test
