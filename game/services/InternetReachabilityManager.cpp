/*
 * Watches the network by sending one HEAD request at a time from a routine that runs for the rest
 * of the session. Each probe picks the next server, waits for the outcome and publishes it in the
 * static `reachable` flag and in the SDKs' network status. The monitor reads that flag after each
 * probe: before the first success it only shows a prompt, afterwards a lasting outage also sets
 * the time scale to 0 until a probe succeeds again. The server list is fixed at construction, so
 * an override has to be set before the manager is created.
 */
#include "game/services/InternetReachabilityManager.h"

#include "engine/core/Engine.h"
#include "engine/files/DataFolder.h"
#include "engine/files/FileSystem.h"
#include "engine/files/RealFileSystem.h"
#include "engine/net/HttpModule.h"
#include "engine/serialize/JsonText.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "sdk/delivery/QueuedSdk.h"
#include "sdk/services/ServicesConfig.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

namespace game {

bool InternetReachabilityManager::reachable = false;

namespace {

// No value means no override; a present but empty list still counts as one and leaves the manager
// without a probe address.
std::optional<std::vector<std::string>>& ServerListOverride() {
    static std::optional<std::vector<std::string>> servers;
    return servers;
}

/// A number as the runtime's default float text shows it: 7 significant digits, no trailing zeros.
std::string DefaultFloatText(float value) {
    // Numbers too long for seven digits switch to an exponent: 12345678 gives "1.234568e+07",
    // which the replacement below turns into "1.234568E+07".
    std::string text = fmt::format("{:.7g}", value);
    std::replace(text.begin(), text.end(), 'e', 'E');
    return text;
}

/// The name of a request's outcome: Success, ConnectionError (no answer) or ProtocolError (error status).
const char* ResultName(const engine::HttpResponse& response) {
    if (response.success) {
        return "Success";
    }
    return response.statusCode == 0 ? "ConnectionError" : "ProtocolError";
}

} // namespace

// --- Addresses ---

void InternetReachabilityManager::SetServerListOverride(std::optional<std::vector<std::string>> servers) {
    ServerListOverride() = std::move(servers);
}

std::vector<std::string> InternetReachabilityManager::LoadProbeServers(const std::string& file) {
    // Read with the rest of the content, before any engine context exists: straight from the disk.
    engine::RealFileSystem files;
    std::vector<std::string> servers;
    try {
        const auto json = engine::ParseJsonText(files.ReadAllText(file));
        // A root that is not an object ends up like a missing key: both give end() and reach the
        // throw below.
        const auto list = json.is_object() ? json.find("servers") : json.end();
        if (list == json.end() || !list->is_array()) {
            throw std::runtime_error("expected {\"servers\": [\"https://...\", ...]}");
        }
        for (const auto& server : *list) {
            if (!server.is_string() || server.get<std::string>().empty()) {
                throw std::runtime_error("every server must be a non-empty string");
            }
            servers.push_back(server.get<std::string>());
        }
    } catch (const std::exception& e) {
        engine::Log::Error("IntrReachMgr | probe servers unavailable ({}): {}", file, e.what());
        // The list is all or nothing: with a valid first entry and an empty second one, the first
        // has already been added when the second throws.
        servers.clear();
    }
    return servers;
}

std::vector<std::string>
InternetReachabilityManager::CurrentServerList(std::vector<std::string> publicServers) {
    // The order sets the precedence: the override, then the probe address under a configured base
    // URL, and the public servers only when neither exists.
    if (ServerListOverride()) {
        return *ServerListOverride();
    }
    if (const auto base = sdk::ServicesConfig::BaseUrl()) {
        return {sdk::JoinUrl(*base, "probe")};
    }
    return publicServers;
}

InternetReachabilityManager::InternetReachabilityManager(std::vector<std::string> publicServers)
    : serverList(CurrentServerList(std::move(publicServers))) {}

// Hands out the servers in turn, not at random, and returns an empty string when there are none.
std::string InternetReachabilityManager::GetRandomServer() {
    if (serverList.empty()) {
        return {};
    }
    const auto count = static_cast<std::int32_t>(serverList.size());
    // The double remainder brings any cursor, even a negative one, into 0..count-1: with 3
    // servers, -1 gives (-1 + 3) % 3 = 2, and the next cursor wraps to 0.
    const std::int32_t index = ((serverCursor % count) + count) % count;
    serverCursor = (index + 1) % count;
    return serverList[static_cast<std::size_t>(index)];
}

// --- Lifecycle ---

void InternetReachabilityManager::Awake() {
    SingletonComponent::Awake();
    if (IsStray()) {
        return;
    }
    // Offline is assumed until a probe succeeds. The flag is static, so it is reset here, after
    // the stray check, to keep a duplicate from wiping the running manager's result.
    reachable = false;
    sdk::NetworkStatus::SetReachable(false);
    engine::DontDestroyOnLoad(&sceneObject());
}

void InternetReachabilityManager::Start() {
    if (IsStray()) {
        return;
    }
    StartRoutine(Monitor());
}

// --- Prompt ---

bool InternetReachabilityManager::PromptShown() const {
    return canvas && canvas->activeSelf();
}

void InternetReachabilityManager::SetPromptShown(bool shown) {
    if (canvas) {
        canvas->SetActive(shown);
    }
}

void InternetReachabilityManager::SetStatusText(const std::string& text) {
    if (lastStatusText) {
        lastStatusText->SetText(text);
    }
}

// --- Probing ---

engine::Routine InternetReachabilityManager::TestConnectionAndUpdateState() {
    const std::string server = GetRandomServer();
    // Shared with the response callback, so the storage outlives whichever of the two ends first.
    // An empty optional means the answer is pending; the two branches without a request fill it at
    // once and skip the wait.
    auto result = std::make_shared<std::optional<engine::HttpResponse>>();
    if (server.empty()) {
        *result = engine::HttpResponse::Failed("No probe address is configured");
    } else if (sdk::ServicesConfig::IsOff()) {
        *result = engine::HttpResponse::Failed("The online services are off");
    } else {
        // No time-out of its own: a slow answer is still an answer, and the monitor waits for it.
        engine::Http::Send(engine::HttpRequest{.method = engine::HttpMethod::Head,
                                               .url = server,
                                               .headers = {},
                                               .body = {},
                                               .timeoutSeconds = 0},
                           [result](const engine::HttpResponse& response) { *result = response; });
        // A plain pointer in the condition (the routine holds the result): GCC 12 releases a shared_ptr
        // captured by a lambda inside a co_await expression twice.
        co_await engine::WaitUntil([pending = result.get()] { return pending->has_value(); });
    }
    const engine::HttpResponse& response = **result;
    reachable = response.success;
    // The SDKs deliver their queues only while the probe finds the network.
    sdk::NetworkStatus::SetReachable(reachable);

    const std::string seconds = DefaultFloatText(engine::Time::realtimeSinceStartup());
    if (developmentBuild) {
        const std::string line = fmt::format("Result: {}\nSvr: {}", ResultName(response), server);
        if (reachable) {
            logger.Log(line);
        } else {
            logger.LogWarning(line);
            SetStatusText(fmt::format("Error:{} - {}\nSvr: {}", response.error, seconds, server));
        }
    } else if (!reachable) {
        SetStatusText(fmt::format("{} - {}", response.error, seconds));
    }
}

engine::Routine InternetReachabilityManager::Monitor() {
    SetPromptShown(false);
    int failures = 0;
    co_await engine::WaitSeconds(0.25);

    // Initial phase: the entry scene waits for the first success; nothing is paused here.
    co_await TestConnectionAndUpdateState();
    while (!reachable) {
        co_await engine::WaitSeconds(1.0);
        ++failures;
        // The prompt appears after the third failed probe and its one-second wait, just before the
        // fourth probe.
        if (failures > 2) {
            SetPromptShown(true);
        }
        co_await TestConnectionAndUpdateState();
    }
    SetPromptShown(false);
    logger.Log("Initial connection successful.");
    failures = 0;
    float rememberedTimeScale = engine::Time::timeScale();
    co_await TestConnectionAndUpdateState();

    // Monitoring phase, for the rest of the run.
    for (;;) {
        // The visible prompt marks the paused state. The time scale is restored only then, so a
        // scale set by other code during normal play is left alone.
        if (reachable) {
            failures = 0;
            if (PromptShown()) {
                engine::Time::SetTimeScale(rememberedTimeScale);
                SetPromptShown(false);
            }
            // The waits of this phase run on real time, because probing has to go on while the
            // time scale is 0.
            co_await engine::WaitRealtime(SUCCESS_DELAY);
        } else {
            // The count rises after each failed probe's wait, so the fourth failure in a row finds
            // it at 3 and pauses. While the prompt is up this block is skipped; otherwise the 0
            // set here would be remembered as the scale to return to.
            if (failures > 2 && !PromptShown()) {
                rememberedTimeScale = engine::Time::timeScale();
                engine::Time::SetTimeScale(0);
                SetPromptShown(true);
            }
            co_await engine::WaitRealtime(FAIL_DELAY);
            ++failures;
        }
        co_await TestConnectionAndUpdateState();
    }
}

} // namespace game
