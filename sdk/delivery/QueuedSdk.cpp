/*
 * Ties a DeliveryQueue to the current engine context: the queue's file is chosen once, at
 * construction, and PreFrame passes the real time and the network state to Flush once delivery is
 * enabled.
 */
#include "sdk/delivery/QueuedSdk.h"

#include "engine/files/DataFolder.h"

namespace sdk {

void NetworkStatus::SetReachable(bool reachable) {
    engine::Engine::Current().GetOrAddModule<NetworkStatus>().reachable_ = reachable;
}

bool NetworkStatus::IsReachable() {
    // Asking does not create the module, so before the first SetReachable the answer is false.
    const NetworkStatus* status = engine::Engine::Current().GetModule<NetworkStatus>();
    return status != nullptr && status->reachable_;
}

std::string QueueFileFor(const std::string& sdkName) {
    const std::string& folder = engine::Engine::Current().dataFolder();
    return folder.empty() ? std::string() : engine::JoinPath(folder, "sdk/" + sdkName + ".jsonl");
}

QueuedSdk::QueuedSdk(std::string sdkName)
    : queue_(DeliveryQueueSettings{.sdkName = sdkName, .file = QueueFileFor(sdkName)}) {}

void QueuedSdk::PreFrame() {
    if (deliveryEnabled_) {
        queue_.Flush(engine::Engine::Current().time().realtimeSinceStartup, NetworkStatus::IsReachable());
    }
}

} // namespace sdk
