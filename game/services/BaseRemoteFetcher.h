#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/routines/Routine.h"
#include "game/services/FirebaseManager.h"
#include "game/services/Logger.h"
#include "game/toolkit/SingletonComponent.h"

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

namespace game {

/// Base of a fetcher that turns one remote-configuration payload into records of type Record by the name
/// of the designer record each replaces, and tells the consumers that asked once it has done so. T is the
/// concrete fetcher: it reads and parses its own payload in ProcessRemoteData and stores each record with
/// StoreRemoteRecord. One fetcher per T is reachable (SingletonComponent); it lives in the entry scene and
/// is kept across scene loads. Log lines go out under the concrete type's name ("RemoteEconomyDataFetcher
/// | ...").
///
/// The payload comes from the remote configuration (FirebaseManager) once its values are active; tests
/// hand OnRemoteValuesFetched a key-to-text reader of their own.
template <class T, class Record> class BaseRemoteFetcher : public SingletonComponent<T> {
public:
    /// Reads the string value of a remote key (the remote-configuration service's GetRemoteValue).
    using RemoteValueReader = std::function<std::string(std::string_view key)>;
    /// The handler type of RegisterFetchCallback.
    using FetchDelegate = std::function<void(T& fetcher)>;

    /// Development builds read the debug key and log each processed entry; set by the app before Awake.
    bool developmentBuild = false;

    // --- Processing ---

    /// Reads the concrete fetcher's payload key through remoteValues and stores its records; errors are
    /// logged, never thrown.
    virtual void ProcessRemoteData(const RemoteValueReader& remoteValues) = 0;
    /// Logs "Processing remote data for: " + the concrete type's name, calls ProcessRemoteData, then marks
    /// the payload processed, which runs the registered callbacks (also when processing logged an error).
    void OnRemoteValuesFetched(const RemoteValueReader& remoteValues);

    // --- Consumers ---

    /// Calls callback once with the fetcher, as soon as the payload has been processed (in a later frame
    /// when it already has). Without a fetcher the callback is dropped and never called. With a consumer
    /// (the component the callback is for), the wait ends without a call once the consumer is gone: a
    /// payload that never comes (the remote configuration unreachable) must not leave a waiting routine on
    /// the fetcher for every stage played.
    static void RegisterFetchCallback(FetchDelegate callback, engine::Component* consumer = nullptr);
    /// Copies the record stored under name into remoteData and returns true; false (remoteData left as it
    /// was) without a fetcher or without an entry of that name.
    static bool TryGetRemoteValue(const std::string& name, Record& remoteData);

    // --- State ---

    /// Whether the payload has been processed.
    bool remoteDataProcessed() const { return remoteDataProcessed_; }
    /// The remote records by the name of the designer record they replace.
    const std::map<std::string, Record>& remoteDataDict() const { return remoteDataDict_; }

protected:
    /// Registers the fetcher (or removes a duplicate), keeps it across scene loads and empties its records.
    void Awake() override;
    /// Asks the remote configuration to hand over its values once they are active
    /// (FirebaseManager::RegisterRemoteFetchHandler); without a manager nothing is ever processed.
    void Start() override;

    /// Stores record under name, replacing an earlier one of that name; development builds log
    /// "Processed remote data: " + name.
    void StoreRemoteRecord(const std::string& name, Record record);
    /// The text of the payload key through remoteValues: releaseKey, or debugKey in a development build;
    /// empty without a reader. A reader that fails logs errorPrefix + why and gives none.
    std::optional<std::string> ReadPayloadText(const RemoteValueReader& remoteValues,
                                               std::string_view releaseKey, std::string_view debugKey,
                                               std::string_view errorPrefix) const;

private:
    engine::Routine CallWhenProcessed(FetchDelegate callback, engine::Ref<engine::Component> consumer,
                                      bool bound);

    // Named after T rather than given by it, so every fetcher's lines read "<TypeName> | ..." and its
    // processing line can name the type through it.
    NamedLogger log_{engine::DemangledTypeName(typeid(T).name())};
    std::map<std::string, Record> remoteDataDict_;
    bool remoteDataProcessed_ = false;
};

// --- Processing ---

template <class T, class Record>
void BaseRemoteFetcher<T, Record>::OnRemoteValuesFetched(const RemoteValueReader& remoteValues) {
    log_.Log("Processing remote data for: " + log_.name());
    ProcessRemoteData(remoteValues);
    // Set even after an error: consumers wait for "done", not for "succeeded", and keep their designer
    // records when nothing was stored.
    remoteDataProcessed_ = true;
}

template <class T, class Record>
void BaseRemoteFetcher<T, Record>::StoreRemoteRecord(const std::string& name, Record record) {
    remoteDataDict_.insert_or_assign(name, std::move(record));
    if (developmentBuild) {
        log_.Log("Processed remote data: " + name);
    }
}

template <class T, class Record>
std::optional<std::string>
BaseRemoteFetcher<T, Record>::ReadPayloadText(const RemoteValueReader& remoteValues,
                                              std::string_view releaseKey, std::string_view debugKey,
                                              std::string_view errorPrefix) const {
    try {
        return remoteValues ? remoteValues(developmentBuild ? debugKey : releaseKey) : std::string();
    } catch (const std::exception& e) {
        engine::Log::Error("{}{}", errorPrefix, e.what());
        return std::nullopt;
    }
}

// --- Consumers ---

template <class T, class Record>
void BaseRemoteFetcher<T, Record>::RegisterFetchCallback(FetchDelegate callback,
                                                         engine::Component* consumer) {
    T* fetcher = SingletonComponent<T>::instance.Get();
    if (fetcher == nullptr || !callback) {
        return;
    }
    // The routine runs on the fetcher, which outlives the stage: a caller that may go first must guard
    // its own lifetime inside the callback, or name itself as the consumer.
    fetcher->StartRoutine(fetcher->CallWhenProcessed(
        std::move(callback), engine::Ref<engine::Component>(consumer), consumer != nullptr));
}

template <class T, class Record>
engine::Routine BaseRemoteFetcher<T, Record>::CallWhenProcessed(FetchDelegate callback,
                                                                engine::Ref<engine::Component> consumer,
                                                                bool bound) {
    // The condition holds a plain pointer to the consumer's handle in this frame: GCC 12 releases an
    // object with a destructor captured by a lambda inside a co_await expression twice.
    const engine::Ref<engine::Component>* held = &consumer;
    co_await engine::WaitUntil(
        [this, held, bound] { return remoteDataProcessed_ || (bound && held->Get() == nullptr); });
    if (bound && consumer.Get() == nullptr) {
        co_return;
    }
    callback(static_cast<T&>(*this));
}

template <class T, class Record>
bool BaseRemoteFetcher<T, Record>::TryGetRemoteValue(const std::string& name, Record& remoteData) {
    const T* fetcher = SingletonComponent<T>::instance.Get();
    if (fetcher == nullptr) {
        return false;
    }
    const auto found = fetcher->remoteDataDict_.find(name);
    if (found == fetcher->remoteDataDict_.end()) {
        return false;
    }
    remoteData = found->second;
    return true;
}

// --- Lifecycle ---

template <class T, class Record> void BaseRemoteFetcher<T, Record>::Awake() {
    SingletonComponent<T>::Awake();
    if (this->IsStray()) {
        return;
    }
    engine::DontDestroyOnLoad(&this->sceneObject());
    remoteDataDict_.clear();
}

template <class T, class Record> void BaseRemoteFetcher<T, Record>::Start() {
    if (this->IsStray()) {
        return;
    }
    const engine::Ref<T> self(static_cast<T*>(this));
    FirebaseManager::RegisterRemoteFetchHandler([self](FirebaseManager&) {
        if (T* fetcher = self.Get()) {
            fetcher->OnRemoteValuesFetched(
                [](std::string_view key) { return FirebaseManager::GetRemoteValue(key).StringValue(); });
        }
    });
}

} // namespace game
