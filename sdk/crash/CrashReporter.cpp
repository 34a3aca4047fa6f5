#include "sdk/crash/CrashReporter.h"

#include "engine/log/Log.h"
#include "engine/net/HttpModule.h"
#include "engine/serialize/JsonText.h"
#include "sdk/services/ServicesConfig.h"

#include <chrono>
#include <deque>
#include <mutex>

namespace sdk {

using nlohmann::ordered_json;

struct CrashReporter::State {
    CrashReporterSettings settings;
    mutable std::mutex mutex;
    std::deque<ordered_json> queue; // the first `inFlight` are the batch under way
    std::size_t inFlight = 0;
    double nextAttempt = 0;
    bool warned = false;

    void Push(ordered_json report) {
        const double now =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        report["time"] = now;
        const std::lock_guard lock(mutex);
        queue.push_back(std::move(report));
        // Drop the oldest waiting report, never one of the batch under way (its answer removes it).
        if (queue.size() > settings.maxQueued && queue.size() > inFlight) {
            queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(inFlight));
        }
    }
};

CrashReporter::CrashReporter(CrashReporterSettings settings) : state_(std::make_shared<State>()) {
    state_->settings = settings;
}

CrashReporter::~CrashReporter() = default;

void CrashReporter::Log(std::string text) {
    state_->Push(ordered_json{{"kind", "log"}, {"message", std::move(text)}});
}

void CrashReporter::RecordException(std::string text) {
    state_->Push(ordered_json{{"kind", "exception"}, {"fatal", false}, {"message", std::move(text)}});
}

std::size_t CrashReporter::QueuedCount() const {
    const std::lock_guard lock(state_->mutex);
    return state_->queue.size();
}

void CrashReporter::Flush(double realNow) {
    State& state = *state_;
    ordered_json reports = ordered_json::array();
    {
        const std::lock_guard lock(state.mutex);
        if (state.inFlight > 0 || state.queue.empty() || realNow < state.nextAttempt) {
            return;
        }
        state.inFlight = std::min(state.queue.size(), state.settings.batchSize);
        for (std::size_t i = 0; i < state.inFlight; ++i) {
            reports.push_back(state.queue[i]);
        }
    }
    const auto base = ServicesConfig::BaseUrl();
    if (!base) {
        const std::lock_guard lock(state.mutex);
        state.inFlight = 0;
        state.nextAttempt = realNow + state.settings.retrySeconds;
        return;
    }
    engine::HttpRequest request{.method = engine::HttpMethod::Post,
                                .url = JoinUrl(*base, "crash"),
                                .headers = {{"Content-Type", "application/json"}},
                                .body = engine::DumpJsonText(ordered_json{{"reports", std::move(reports)}}),
                                .timeoutSeconds = 10};
    std::weak_ptr<State> weak = state_;
    engine::Http::Send(std::move(request), [weak, realNow](const engine::HttpResponse& response) {
        const auto alive = weak.lock();
        if (!alive) {
            return;
        }
        bool warn = false;
        {
            const std::lock_guard lock(alive->mutex);
            if (response.success) {
                alive->queue.erase(alive->queue.begin(),
                                   alive->queue.begin() + static_cast<std::ptrdiff_t>(alive->inFlight));
            } else {
                alive->nextAttempt = realNow + alive->settings.retrySeconds;
                warn = !std::exchange(alive->warned, true);
            }
            alive->inFlight = 0;
        }
        if (warn) {
            // A warning, once: an error line would itself be forwarded here.
            engine::Log::Warning("CrashReporter | reports are kept until the services take them: {}",
                                 response.error);
        }
    });
}

} // namespace sdk
