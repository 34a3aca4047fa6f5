#include "game/services/FirebaseManager.h"

#include "engine/core/Engine.h"
#include "engine/files/DataFolder.h"
#include "engine/serialize/JsonText.h"
#include "engine/time/Time.h"
#include "game/persistence/GameVersionHandler.h"
#include "game/services/NotificationPermissionRequester.h"
#include "game/services/RemoteConstants.h"

#include <fmt/format.h>

namespace game {

namespace {

/// A built-in default as the remote-configuration service holds values: as text.
std::string DefaultText(const RemoteDefaultValue& value) {
    return std::visit(
        [](const auto& held) -> std::string {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::string>) {
                return held;
            } else {
                return engine::DumpJsonText(nlohmann::ordered_json(held));
            }
        },
        value);
}

} // namespace

// --- Lifecycle ---

void FirebaseManager::Awake() {
    SingletonComponent::Awake();
    if (IsStray()) {
        return;
    }
    firebaseInitialized = false;
    remoteValuesFetched = false;
    errorsAsExceptions =
        std::get<bool>(*RemoteConstants::DefaultOf(RemoteConstants::ERRORS_AS_EXCEPTIONS_KEY));
    const std::string& dataFolder = engine::Engine::Current().dataFolder();
    remoteConfig_ = std::make_unique<sdk::RemoteConfig>(sdk::RemoteConfigSettings{
        .cacheFile =
            dataFolder.empty() ? std::string() : engine::JoinPath(dataFolder, "remote_config_cache.json"),
        .requestTimeoutSeconds = 10,
        .clock = {}});
    engine::DontDestroyOnLoad(&sceneObject());
}

void FirebaseManager::Start() {
    if (IsStray()) {
        return;
    }
    StartRoutine(StartUp());
}

void FirebaseManager::Update() {
    if (crashReporter_) {
        crashReporter_->Flush(engine::Time::realtimeSinceStartup());
    }
}

void FirebaseManager::OnDestroy() {
    if (errorListener_) {
        engine::Log::RemoveSink(*errorListener_);
        errorListener_.reset();
    }
}

// --- Start-up chain ---

// Conditions capture plain pointers to the tasks the routine holds: GCC 12 releases a shared_ptr captured
// by a lambda inside a co_await expression twice.
engine::Routine FirebaseManager::StartUp() {
    const auto check = sdk::ServicesPlatform::CheckAndFixDependenciesAsync();
    co_await engine::WaitUntil([task = check.get()] { return task->done; });
    if (check->status != sdk::DependencyStatus::Available) {
        logger.Log(fmt::format("Could not resolve all Firebase dependencies: {}",
                               sdk::DependencyStatusName(check->status)));
        co_return;
    }
    app = sdk::ServicesPlatform::DefaultInstance();
    firebaseInitialized = true;
    logger.Log("Firebase initialized. Name: " + app->name);
    // The remote configuration runs on as its own routine, so crash reporting starts at once.
    StartRoutine(StartRemoteConfig());
    StartCrashReporting();
    StartMessaging();
}

engine::Routine FirebaseManager::StartRemoteConfig() {
    logger.Log("Initializing RemoteConfig...");
    const auto defaults = remoteConfig_->SetDefaultsAsync(RemoteConstants::DefaultsAsJson());
    co_await engine::WaitUntil([task = defaults.get()] { return task->IsCompleted(); });
    logger.Log("Defaults set.");

    const std::chrono::seconds expiration =
        developmentBuild ? std::chrono::seconds(0) : std::chrono::seconds(CACHE_EXPIRATION);
    const auto fetch = remoteConfig_->FetchAsync(expiration);
    co_await engine::WaitUntil([task = fetch.get()] { return task->IsCompleted(); });
    logger.Log("Fetch complete.");
    if (remoteConfig_->lastFetchStatus() != sdk::LastFetchStatus::Success) {
        co_return;
    }

    const auto activation = remoteConfig_->ActivateAsync();
    co_await engine::WaitUntil([task = activation.get()] { return task->IsCompleted(); });
    remoteValuesFetched = true;
    logger.Log(fmt::format("Remote data loaded and ready (last fetch time {}).",
                           GameVersionHandler::FormatInstallDate(remoteConfig_->lastFetchTime())));
    errorsAsExceptions = GetRemoteValue(RemoteConstants::ERRORS_AS_EXCEPTIONS_KEY).BooleanValue();
}

void FirebaseManager::StartCrashReporting() {
    // Uncaught exceptions need no reporting of their own: the engine catches every exception a component
    // throws and logs it as an error line, which the listener below forwards.
    const std::string& dataFolder = engine::Engine::Current().dataFolder();
    crashReporter_ = std::make_unique<sdk::CrashReporter>(sdk::CrashReporterSettings{
        .queueFile = dataFolder.empty() ? std::string() : engine::JoinPath(dataFolder, "sdk/crash.jsonl")});
    sdk::CrashReporter* reporter = crashReporter_.get();
    // The listener runs on the logging thread; it only queues. The log keeps no stack traces, so the
    // trace part stays empty.
    errorListener_ = engine::Log::AddSink(
        [this, reporter](engine::LogLevel level, std::string_view message) {
            if (level != engine::LogLevel::Error) {
                return;
            }
            // A fault that repeats every flush would send hundreds of copies a minute.
            const std::optional<std::string> passed = reportedErrors_.Pass(message);
            if (!passed) {
                return;
            }
            std::string text = fmt::format("Error: {}\nTrace: ", *passed);
            if (errorsAsExceptions) {
                reporter->RecordException(std::move(text));
            } else {
                reporter->Log(std::move(text));
            }
        },
        engine::LogLevel::Error);
}

// --- Messaging ---

void FirebaseManager::StartMessaging() {
    engine::Ref<FirebaseManager> self(this);
    NotificationPermissionRequester::Request([self](NotificationPermissionRequester::PermissionState state) {
        FirebaseManager* manager = self.Get();
        if (manager == nullptr) {
            return;
        }
        manager->logger.Log(std::string("Received notification request result: ") +
                            std::string(PermissionStateName(state)));
        if (state != NotificationPermissionRequester::PermissionState::Granted) {
            return; // messaging stays off for the run
        }
        sdk::Messaging& messaging = sdk::Messaging::Get();
        messaging.TokenReceived.Subscribe(manager, &FirebaseManager::OnTokenReceived);
        messaging.MessageReceived.Subscribe(manager, &FirebaseManager::OnMessageReceived);
        manager->StartRoutine(manager->RequestToken());
    });
}

engine::Routine FirebaseManager::RequestToken() {
    const auto task = sdk::Messaging::Get().GetTokenAsync();
    co_await engine::WaitUntil([pending = task.get()] { return pending->IsCompleted(); });
    if (!task->IsCompletedSuccessfully()) {
        // The token event may still bring one later.
        logger.LogError("GetTokenAsync errored out: " + task->error + "\nTrace:");
        co_return;
    }
    // The token is a credential of the installation: only its arrival is logged.
    logger.Log("Received a registration token from GetTokenAsync.");
}

void FirebaseManager::OnTokenReceived(const sdk::TokenReceivedEventArgs& /*e*/) {
    logger.Log("Received a new registration token from the messaging service.");
}

void FirebaseManager::OnMessageReceived(const sdk::MessageReceivedEventArgs& e) {
    logger.Log("Received a new message from: " + e.from);
}

// --- Event analytics ---

void FirebaseManager::LogEvent(std::string_view eventName,
                               const std::vector<sdk::AnalyticsParameter>& parameters) {
    const FirebaseManager* manager = instance.Get();
    if (manager == nullptr || !manager->firebaseInitialized) {
        return;
    }
    sdk::EventAnalytics::Get().LogEvent(eventName, parameters);
}

// --- Remote values ---

void FirebaseManager::RegisterRemoteFetchHandler(RemoteFetchHandlerDelegate handler,
                                                 engine::Component* consumer) {
    FirebaseManager* manager = instance.Get();
    if (manager == nullptr || !handler) {
        return;
    }
    manager->StartRoutine(manager->CallWhenFetched(
        std::move(handler), engine::Ref<engine::Component>(consumer), consumer != nullptr));
}

engine::Routine FirebaseManager::CallWhenFetched(RemoteFetchHandlerDelegate handler,
                                                 engine::Ref<engine::Component> consumer, bool bound) {
    // A plain pointer to the consumer's handle in this frame (see StartUp for why no handle is captured).
    const auto gone = [held = &consumer, bound] { return bound && held->Get() == nullptr; };
    co_await engine::WaitUntil([this, gone] { return remoteValuesFetched || gone(); });
    co_await engine::WaitFrames(1);
    if (gone()) {
        co_return;
    }
    handler(*this);
}

sdk::RemoteConfigValue FirebaseManager::GetRemoteValue(std::string_view key) {
    if (const FirebaseManager* manager = instance.Get(); manager != nullptr && manager->remoteConfig_) {
        sdk::RemoteConfigValue value = manager->remoteConfig_->GetValue(key);
        if (value.source() != sdk::ValueSource::Static) {
            return value;
        }
    }
    if (const RemoteDefaultValue* fallback = RemoteConstants::DefaultOf(key)) {
        return {DefaultText(*fallback), sdk::ValueSource::Default};
    }
    return {};
}

} // namespace game
