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
    queue_->Push(ordered_json{{"kind", "log"}, {"message", std::move(text)}});
}

void CrashReporter::RecordException(std::string text) {
    queue_->Push(ordered_json{{"kind", "exception"}, {"fatal", false}, {"message", std::move(text)}});
}

std::size_t CrashReporter::QueuedCount() const {
    return queue_->PendingCount();
}

void CrashReporter::Flush(double realNow) {
    queue_->Flush(realNow, NetworkStatus::IsReachable());
}

} // namespace sdk
