/*
 * Takes log lines and exceptions from any thread and gives each to two stores: a short in-memory
 * list for the development tools and the delivery queue that sends them. Flush moves only the
 * queue on; the list keeps its reports after they are sent.
 */
#include "sdk/crash/CrashReporter.h"

#include "sdk/delivery/QueuedSdk.h"

namespace sdk {

using nlohmann::ordered_json;

CrashReporter::CrashReporter(CrashReporterSettings settings)
    : queue_(std::make_unique<DeliveryQueue>(DeliveryQueueSettings{.sdkName = "CrashReporter",
                                                                   .endpoint = "crash",
                                                                   .listName = "reports",
                                                                   .tagWithSdk = false,
                                                                   .file = settings.queueFile,
                                                                   .batchSize = settings.batchSize,
                                                                   .maxPending = settings.maxQueued,
                                                                   .retrySeconds = settings.retrySeconds,
                                                                   .maxFileBytes = std::size_t{4} << 20})) {}

CrashReporter::~CrashReporter() = default;

void CrashReporter::Log(std::string text) {
    // Must come before the push, which moves the text away.
    Remember("log", text);
    queue_->Push(ordered_json{{"kind", "log"}, {"message", std::move(text)}});
}

void CrashReporter::RecordException(std::string text) {
    Remember("exception", text);
    queue_->Push(ordered_json{{"kind", "exception"}, {"fatal", false}, {"message", std::move(text)}});
}

void CrashReporter::Remember(const char* kind, const std::string& text) {
    const std::lock_guard lock(recentLock_);
    // At 32 entries the oldest makes room, so the 33rd report pushes out the first.
    if (recent_.size() >= RECENT_KEPT) {
        recent_.pop_front();
    }
    recent_.push_back({kind, text});
}

std::vector<CrashReporter::Received> CrashReporter::RecentReports() const {
    const std::lock_guard lock(recentLock_);
    // Copied under the lock, so the caller can read it while other threads report.
    return {recent_.begin(), recent_.end()};
}

std::size_t CrashReporter::QueuedCount() const {
    return queue_->PendingCount();
}

void CrashReporter::Flush(double realNow) {
    queue_->Flush(realNow, NetworkStatus::IsReachable());
}

} // namespace sdk
