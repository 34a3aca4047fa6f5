#pragma once

#include "engine/log/Log.h"
#include "engine/log/RepeatFilter.h"
#include "engine/routines/Routine.h"
#include "game/services/Logger.h"
#include "game/toolkit/SingletonComponent.h"
#include "sdk/analytics/EventAnalytics.h"
#include "sdk/crash/CrashReporter.h"
#include "sdk/messaging/Messaging.h"
#include "sdk/remoteconfig/RemoteConfig.h"
#include "sdk/services/ServicesPlatform.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

/// Starts the services platform, then the remote configuration, the forwarding of error lines to the
/// crash reporter and push messaging (once the player allowed notifications); hands the remote values to
/// the components that asked for them and logs the game's event-analytics events. Lives in the entry
/// scene, kept across scene loads.
///
/// Start-up: dependency check; when available, defaults from RemoteConstants, a fetch (cached for
/// CACHE_EXPIRATION, not cached in a development build) and, only when the fetch succeeded, activation:
/// `remoteValuesFetched` becomes true and every registered handler runs. Any failure stops the chain for
/// the run; consumers keep their defaults.
class FirebaseManager : public SingletonComponent<FirebaseManager> {
public:
    /// The handler type of RegisterRemoteFetchHandler.
    using RemoteFetchHandlerDelegate = std::function<void(FirebaseManager& firebaseManager)>;

    /// How long fetched values serve before the next start fetches again (release builds).
    static constexpr std::chrono::hours CACHE_EXPIRATION{12};

    /// The platform reported its dependencies available.
    bool firebaseInitialized = false;
    /// The remote values have been fetched and activated.
    bool remoteValuesFetched = false;
    /// Error lines go to the crash reporter as non-fatal exceptions (true) or as log lines (false); the
    /// remote "errors_as_exceptions" once activated. Read by the log listener on any thread.
    std::atomic<bool> errorsAsExceptions{false};
    /// The platform's default application, once initialised.
    std::optional<sdk::ServicesApp> app;
    /// Development builds fetch on every start (no cache).
    bool developmentBuild = false;

    // --- Remote values ---

    /// Calls handler once with the manager, one frame after the remote values have been activated (also
    /// when that happened before this call). Without a manager the handler is dropped and never called;
    /// it is also never called when the manager goes first. With a consumer (the component the handler is
    /// for), the wait ends without a call once the consumer is gone, so values that never come (the fetch
    /// failed) leave no waiting routine behind per stage.
    static void RegisterRemoteFetchHandler(RemoteFetchHandlerDelegate handler,
                                           engine::Component* consumer = nullptr);
    /// The value of key: the activated remote value, else the built-in default of RemoteConstants, else
    /// an empty value (source Static). Works without a manager (defaults only).
    static sdk::RemoteConfigValue GetRemoteValue(std::string_view key);

    // --- Event analytics ---

    /// Logs one event-analytics event, with its parameters in order (bare with none); dropped without a
    /// trace unless a manager exists and the platform is initialised.
    static void LogEvent(std::string_view eventName, const std::vector<sdk::AnalyticsParameter>& parameters);

    // --- For tests and tools ---

    /// The remote-configuration client; null before Awake.
    const sdk::RemoteConfig* remoteConfig() const { return remoteConfig_.get(); }
    /// The crash reporter; null until the forwarding has started.
    const sdk::CrashReporter* crashReporter() const { return crashReporter_.get(); }

protected:
    /// Registers the manager, resets its flags and keeps it across scene loads.
    void Awake() override;
    /// Runs the start-up chain.
    void Start() override;
    /// Sends the crash reports queued so far.
    void Update() override;
    /// Stops forwarding error lines.
    void OnDestroy() override;

private:
    engine::Routine StartUp();
    engine::Routine StartRemoteConfig();
    void StartCrashReporting();
    void StartMessaging();
    engine::Routine RequestToken();
    void OnTokenReceived(const sdk::TokenReceivedEventArgs& e);
    void OnMessageReceived(const sdk::MessageReceivedEventArgs& e);
    engine::Routine CallWhenFetched(RemoteFetchHandlerDelegate handler,
                                    engine::Ref<engine::Component> consumer, bool bound);

    NamedLogger logger{"FirebaseManager"};
    std::unique_ptr<sdk::RemoteConfig> remoteConfig_;
    std::unique_ptr<sdk::CrashReporter> crashReporter_;
    std::optional<engine::LogSinkId> errorListener_;
    /// Each distinct error reaches the crash reporter at most once a minute (touched under the log's lock).
    engine::RepeatFilter reportedErrors_{60};
};

} // namespace game
