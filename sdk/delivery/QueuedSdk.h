#pragma once

#include "engine/core/Engine.h"
#include "sdk/delivery/DeliveryQueue.h"

#include <string>

namespace sdk {

/// Whether the network probe of the game found the network the last time it looked; the SDKs deliver only
/// while it did. One per engine context, false until the probe says otherwise.
class NetworkStatus : public engine::EngineModule {
public:
    static void SetReachable(bool reachable);
    static bool IsReachable();

private:
    bool reachable_ = false;
};

/// The common part of the outside SDKs' stand-ins: an engine module of the current context with a
/// persisted queue (`<data folder>/sdk/<name>.jsonl`, in memory without a data folder) that it delivers in
/// its pre-frame hook, once delivery has been switched on and while the network is reachable.
class QueuedSdk : public engine::EngineModule {
public:
    /// The queue, for tests and tools.
    const DeliveryQueue& queue() const { return queue_; }

    void PreFrame() override;

protected:
    explicit QueuedSdk(std::string sdkName);

    /// Appends one record ({"name": ..., ...}) to the queue.
    void Record(nlohmann::ordered_json record) { queue_.Push(std::move(record)); }
    /// Real SDKs send nothing before they have been started: records wait until then.
    void EnableDelivery() { deliveryEnabled_ = true; }

private:
    DeliveryQueue queue_;
    bool deliveryEnabled_ = false;
};

/// The queue file of sdkName in the current context's data folder; empty without one.
std::string QueueFileFor(const std::string& sdkName);

} // namespace sdk
