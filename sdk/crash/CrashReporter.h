#pragma once

#include "sdk/delivery/DeliveryQueue.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sdk {

struct CrashReporterSettings {
    /// Reports kept while they cannot be sent; past it the oldest go.
    std::size_t maxQueued = 200;
    /// Reports sent in one request.
    std::size_t batchSize = 50;
    /// Real seconds to wait after a failed send before the next try.
    double retrySeconds = 5;
    /// The persisted queue (appended, kept across runs); empty keeps the reports in memory only.
    std::string queueFile;
};

/// The crash-report client: log lines and non-fatal exception records, queued from any thread (in
/// `queueFile`, as the SDKs keep their events: sdk/delivery/DeliveryQueue.h) and sent in batches to
/// `<services base>/crash` from the main thread while the network is reachable. Its own failures are kept
/// quiet (a warning at most) so that forwarding error lines can never feed itself.
class CrashReporter {
public:
    explicit CrashReporter(CrashReporterSettings settings = {});
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;
    ~CrashReporter();

    /// Queues a log line ({"kind": "log", "message": text}); any thread.
    void Log(std::string text);
    /// Queues a non-fatal exception record ({"kind": "exception", "fatal": false, "message": text}); any
    /// thread.
    void RecordException(std::string text);

    /// Main thread, once a frame: sends a batch when none is under way, the services are configured and
    /// no retry wait is running (realNow is real seconds since start). Reports leave the queue only once
    /// the services have accepted them.
    void Flush(double realNow);
    /// Reports waiting to be sent or under way.
    std::size_t QueuedCount() const;

    /// A report as it was handed to the reporter.
    struct Received {
        /// "log" or "exception".
        std::string kind;
        std::string message;
    };
    /// Reports kept for a look by the development tools.
    static constexpr std::size_t RECENT_KEPT = 32;
    /// The last RECENT_KEPT reports handed in (sent or not), oldest first; any thread.
    std::vector<Received> RecentReports() const;

private:
    void Remember(const char* kind, const std::string& text);

    std::unique_ptr<DeliveryQueue> queue_;
    mutable std::mutex recentLock_;
    std::deque<Received> recent_;
};

} // namespace sdk
