#include "game/grid/RemoteLevelGridDataFetcher.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/serialize/JsonRecord.h"
#include "game/services/Logger.h"

#include <fmt/format.h>

#include <exception>
#include <stdexcept>

namespace game {

namespace {

const NamedLogger LOG("RemoteLevelGridDataFetcher");

} // namespace

void RemoteLevelGridDataFetcher::Awake() {
    SingletonComponent::Awake();
    if (IsStray()) {
        return;
    }
    engine::DontDestroyOnLoad(&sceneObject());
    remoteDataDict_.clear();
}

// --- Processing ---

void RemoteLevelGridDataFetcher::ProcessRemoteData(const RemoteValueReader& remoteValues) {
    const std::string_view key =
        developmentBuild ? LEVEL_GRIDCELL_CONFIG_DEBUG_KEY : LEVEL_GRIDCELL_CONFIG_KEY;
    std::string text;
    try {
        text = remoteValues ? remoteValues(key) : std::string();
    } catch (const std::exception& e) {
        engine::Log::Error("{}{}", ERROR_PREFIX, e.what());
        return;
    }
    ProcessRemotePayload(text);
}

void RemoteLevelGridDataFetcher::ProcessRemotePayload(std::string_view payloadText) {
    try {
        const auto payload = engine::FromJsonText<RemoteLevelGridDataPayload>(payloadText);
        for (size_t i = 0; i < payload.data.size(); ++i) {
            const RemoteLevelGridData& entry = payload.data[i];
            // A table with no name replaces nothing, and an empty one would fail every lookup of the stage
            // it replaced: both are broken payloads, not tables to use.
            if (entry.name.empty()) {
                throw std::runtime_error(fmt::format("data[{}] has no name", i));
            }
            if (entry.gridLayerData.empty()) {
                throw std::runtime_error(fmt::format("data[{}] ('{}') has no gridLayerData", i, entry.name));
            }
            LevelGridDataSO table;
            table.name = entry.name + "_remote";
            table.gridLayerData = entry.gridLayerData;
            remoteDataDict_.insert_or_assign(entry.name, std::move(table));
            if (developmentBuild) {
                LOG.Log("Processed remote data: " + entry.name);
            }
        }
    } catch (const std::exception& e) {
        engine::Log::Error("{}{}", ERROR_PREFIX, e.what());
    }
}

void RemoteLevelGridDataFetcher::OnRemoteValuesFetched(const RemoteValueReader& remoteValues) {
    LOG.Log("Processing remote data for: RemoteLevelGridDataFetcher");
    ProcessRemoteData(remoteValues);
    remoteDataProcessed_ = true;
}

// --- Consumers ---

void RemoteLevelGridDataFetcher::RegisterFetchCallback(FetchDelegate callback) {
    RemoteLevelGridDataFetcher* fetcher = instance.Get();
    if (fetcher == nullptr || !callback) {
        return;
    }
    // The routine runs on the fetcher, which outlives the stage: a caller that may go first must guard
    // its own lifetime inside the callback.
    fetcher->StartRoutine(fetcher->CallWhenProcessed(std::move(callback)));
}

engine::Routine RemoteLevelGridDataFetcher::CallWhenProcessed(FetchDelegate callback) {
    co_await engine::WaitUntil([this] { return remoteDataProcessed_; });
    callback(*this);
}

bool RemoteLevelGridDataFetcher::TryGetRemoteValue(const std::string& name, LevelGridDataSO& remoteData) {
    const RemoteLevelGridDataFetcher* fetcher = instance.Get();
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

} // namespace game
