#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

struct DeliveryQueueSettings {
    /// The SDK's name, sent with every batch ("sdk": name) and used in log lines.
    std::string sdkName;
    /// Path under the services base the batches go to ("events", "crash").
    std::string endpoint = "events";
    /// The batch body's list member ("events", "reports").
    std::string listName = "events";
    /// Whether each batch carries "sdk": sdkName.
    bool tagWithSdk = true;
    /// The queue's file; empty keeps it in memory only.
    std::string file;
    /// Records sent in one request.
    std::size_t batchSize = 50;
    /// Records kept while they cannot be sent; past it the oldest go (with a warning).
    std::size_t maxPending = 5000;
    /// Real seconds to wait after a failed send before the next try.
    double retrySeconds = 5;
    /// Real seconds a batch that is not full waits after the queue's last send, so that records pushed
    /// close together share a request; none takes ServicesConfig::SendGap() when the queue is built.
    std::optional<double> sendGap{};
    /// Real seconds from any fixed point for the gap; empty is the steady clock (tests give their own).
    std::function<double()> clock{};
    /// A queue file larger than this is damaged: what lies beyond is dropped when it is read.
    std::size_t maxFileBytes = std::size_t{4} << 20;
};

/// What an outside SDK still has to send: records appended to a JSON-lines file in the data folder as they
/// are pushed, delivered in batches to the services, and dropped only once the services acknowledged them.
///
/// The file holds `{"seq": n, "record": {...}}` lines and `{"ack": n}` lines (everything up to n was
/// acknowledged). Every line goes out in one write(2) of an O_APPEND descriptor, so a killed process loses
/// nothing already pushed and at worst tears the last line; a torn, foreign or oversized part is dropped
/// with an error line when the file is read, the rest is kept. Each record carries a random "id", so a
/// batch sent again after a kill that came between the services' answer and its acknowledgement here is
/// recognised by the services as already stored.
class DeliveryQueue {
public:
    explicit DeliveryQueue(DeliveryQueueSettings settings);
    DeliveryQueue(const DeliveryQueue&) = delete;
    DeliveryQueue& operator=(const DeliveryQueue&) = delete;
    ~DeliveryQueue();

    /// Appends record (a JSON object) with its "id" and "time" added; any thread.
    void Push(nlohmann::ordered_json record);
    /// Main thread, once a frame: when the network is reachable, the services are configured, no batch is
    /// under way and no retry wait runs (realNow: real seconds since start), sends the oldest batch, once
    /// it is full or `sendGap` has passed since the last send.
    void Flush(double realNow, bool networkReachable);

    /// Records not yet acknowledged, oldest first (a copy).
    std::vector<nlohmann::ordered_json> Pending() const;
    std::size_t PendingCount() const;
    const DeliveryQueueSettings& settings() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

/// A random 128-bit identifier as 32 hex digits.
std::string NewRecordId();

} // namespace sdk
