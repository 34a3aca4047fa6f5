#include "game/upgrades/RemoteEconomyDataFetcher.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/serialize/JsonRecord.h"
#include "game/services/Logger.h"

#include <fmt/format.h>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace game {

namespace {

const NamedLogger LOG("RemoteEconomyDataFetcher");

} // namespace

void RemoteEconomyDataFetcher::Awake() {
    SingletonComponent::Awake();
    if (IsStray()) {
        return;
    }
    engine::DontDestroyOnLoad(&sceneObject());
    remoteDataDict_.clear();
}

// --- Processing ---

void RemoteEconomyDataFetcher::ProcessRemoteData(const RemoteValueReader& remoteValues) {
    const std::string_view key = developmentBuild ? ECONOMY_CONFIG_DEBUG_KEY : ECONOMY_CONFIG_KEY;
    std::string text;
    try {
        text = remoteValues ? remoteValues(key) : std::string();
    } catch (const std::exception& e) {
        engine::Log::Error("{}{}", ERROR_PREFIX, e.what());
        return;
    }
    ProcessRemotePayload(text);
}

void RemoteEconomyDataFetcher::ProcessRemotePayload(std::string_view payloadText) {
    try {
        const auto payload = engine::FromJsonText<RemoteEconomyDataPayload>(payloadText);
        for (size_t i = 0; i < payload.data.size(); ++i) {
            const RemoteEconomyData& entry = payload.data[i];
            // A record without a name replaces nothing; a cost or multiplier left out (initial 0) or below
            // zero would make an upgrade free or its price negative: all broken payloads, not prices.
            if (entry.name.empty()) {
                throw std::runtime_error(fmt::format("data[{}] has no name", i));
            }
            if (entry.cost < 1) {
                throw std::runtime_error(fmt::format("data[{}] ('{}') has cost {}, expected 1 or more", i,
                                                     entry.name, entry.cost));
            }
            if (!std::isfinite(entry.multiplier) || entry.multiplier <= 0) {
                throw std::runtime_error(
                    fmt::format("data[{}] ('{}') has multiplier {}, expected a number above 0", i, entry.name,
                                entry.multiplier));
            }
            UpgradeEconomyDataSO record;
            record.name = entry.name + "_remote";
            record.cost = entry.cost;
            record.multiplier = entry.multiplier;
            remoteDataDict_.insert_or_assign(entry.name, std::move(record));
            if (developmentBuild) {
                LOG.Log("Processed remote data: " + entry.name);
            }
        }
    } catch (const std::exception& e) {
        engine::Log::Error("{}{}", ERROR_PREFIX, e.what());
    }
}

void RemoteEconomyDataFetcher::OnRemoteValuesFetched(const RemoteValueReader& remoteValues) {
    LOG.Log("Processing remote data for: RemoteEconomyDataFetcher");
    ProcessRemoteData(remoteValues);
    remoteDataProcessed_ = true;
}

// --- Consumers ---

void RemoteEconomyDataFetcher::RegisterFetchCallback(FetchDelegate callback) {
    RemoteEconomyDataFetcher* fetcher = instance.Get();
    if (fetcher == nullptr || !callback) {
        return;
    }
    // The routine runs on the fetcher, which outlives the stage: a caller that may go first must guard
    // its own lifetime inside the callback.
    fetcher->StartRoutine(fetcher->CallWhenProcessed(std::move(callback)));
}

engine::Routine RemoteEconomyDataFetcher::CallWhenProcessed(FetchDelegate callback) {
    co_await engine::WaitUntil([this] { return remoteDataProcessed_; });
    callback(*this);
}

bool RemoteEconomyDataFetcher::TryGetRemoteValue(const std::string& name, UpgradeEconomyDataSO& remoteData) {
    const RemoteEconomyDataFetcher* fetcher = instance.Get();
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
