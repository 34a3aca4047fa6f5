/*
 * Matches HTTP results to the completions waiting for them and moves them from client threads to
 * the thread that runs PreFrame. Send files the completion under a fresh id and gives the client a
 * sink that posts the response to a mutex-guarded mailbox. PreFrame empties the mailbox and calls
 * the matching completions. The completion map and id counter have no lock, so Send and PreFrame
 * must share one thread.
 */
#include "engine/net/HttpModule.h"

#include "engine/log/Log.h"

#include <chrono>
#include <exception>
#include <utility>
#include <vector>

namespace engine {

// --- Responses ---

std::string_view HttpMethodName(HttpMethod method) {
    switch (method) {
    case HttpMethod::Head:
        return "HEAD";
    case HttpMethod::Get:
        return "GET";
    case HttpMethod::Post:
        return "POST";
    }
    // Reached only by a value outside the named enumerators.
    return "GET";
}

HttpResponse HttpResponse::Ok(std::string body, int statusCode) {
    return HttpResponse{.success = true, .statusCode = statusCode, .body = std::move(body), .error = {}};
}

HttpResponse HttpResponse::Status(int statusCode, std::string body) {
    const bool ok = statusCode >= 200 && statusCode < 300;
    return HttpResponse{.success = ok,
                        .statusCode = statusCode,
                        .body = std::move(body),
                        .error = ok ? std::string() : fmt::format("HTTP {}", statusCode)};
}

HttpResponse HttpResponse::Failed(std::string error) {
    return HttpResponse{.success = false, .statusCode = 0, .body = {}, .error = std::move(error)};
}

// --- Module ---

HttpModule::HttpModule(std::unique_ptr<HttpClient> client) : client_(std::move(client)) {}

HttpModule::~HttpModule() {
    // The client's worker must be gone before the completions (which may capture game objects) are.
    client_.reset();
    completions_.clear();
}

void HttpModule::Send(HttpRequest request, HttpCompletion completion) {
    const std::uint64_t id = nextId_++;
    completions_.emplace(id, std::move(completion));
    std::weak_ptr<Mailbox> weak = mailbox_;
    auto sink = [weak, id](HttpResponse response) {
        // Once the module has released the mailbox, lock() yields null and a late response is
        // discarded.
        if (auto mailbox = weak.lock()) {
            {
                const std::lock_guard lock(mailbox->mutex);
                mailbox->results.emplace_back(id, std::move(response));
            }
            mailbox->arrived.notify_all();
        }
    };
    if (!client_) {
        // Uses the same sink as a real answer, so even this failure waits for PreFrame instead of
        // running inside Send.
        sink(HttpResponse::Failed("No HTTP client in this engine context"));
        return;
    }
    client_->Perform(std::move(request), std::move(sink));
}

void HttpModule::SetLockstep(bool lockstep, double maxWaitSeconds) {
    lockstep_ = lockstep;
    maxWaitSeconds_ = maxWaitSeconds;
}

bool HttpModule::AllResultsArrived() const {
    const std::lock_guard lock(mailbox_->mutex);
    return AllResultsArrivedLocked();
}

bool HttpModule::AllResultsArrivedLocked() const {
    // Every result of a pending request is in (results for dropped ids do not count).
    std::size_t in = 0;
    // Ids are unique keys, so each result adds 0 or 1: with 1, 2 and 3 pending and results for 1
    // and 3, the sum is 2 and the answer false. Nothing pending gives true.
    for (const auto& result : mailbox_->results) {
        in += completions_.count(result.first);
    }
    return in >= completions_.size();
}

void HttpModule::AwaitPendingResults() {
    // One deadline covers all pending requests together, on a clock that system time changes do
    // not move.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxWaitSeconds_);
    std::unique_lock lock(mailbox_->mutex);
    // The wait releases the mutex so sinks can post, and holds it again for each check. The
    // predicate must therefore be the Locked variant, as AllResultsArrived would lock the same
    // mutex twice.
    const bool all =
        mailbox_->arrived.wait_until(lock, deadline, [this] { return AllResultsArrivedLocked(); });
    if (!all) {
        Log::Warning("HTTP: {} request(s) still running after {:.0f} s; the frame goes on without them",
                     completions_.size(), maxWaitSeconds_);
    }
}

void HttpModule::PreFrame() {
    if (lockstep_ && !completions_.empty()) {
        AwaitPendingResults();
    }
    std::deque<std::pair<std::uint64_t, HttpResponse>> ready;
    {
        const std::lock_guard lock(mailbox_->mutex);
        // Swapping lets completions run unlocked. One that calls Send may have its sink post from
        // this very thread, which would deadlock under the lock; that response now waits for the
        // next PreFrame.
        ready.swap(mailbox_->results);
    }
    for (auto& [id, response] : ready) {
        auto found = completions_.find(id);
        if (found == completions_.end()) {
            continue;
        }
        // Taken out before the call: a completion may send further requests.
        HttpCompletion completion = std::move(found->second);
        completions_.erase(found);
        // An empty completion is allowed for callers that ignore the result; calling it would
        // throw.
        if (!completion) {
            continue;
        }
        // Caught per completion, because the remaining responses have already left the mailbox and
        // would be lost if an exception escaped the loop.
        try {
            completion(response);
        } catch (const std::exception& e) {
            Log::Error("HTTP completion failed: {}", e.what());
        } catch (...) {
            Log::Error("HTTP completion failed with an unknown exception");
        }
    }
}

// --- Facade ---

namespace Http {

HttpModule& Install(Engine& engine, std::unique_ptr<HttpClient> client) {
    return engine.AddModule<HttpModule>(std::move(client));
}

void Send(HttpRequest request, HttpCompletion completion) {
    Engine::Current().GetOrAddModule<HttpModule>().Send(std::move(request), std::move(completion));
}

bool Available() {
    const Engine* engine = Engine::TryCurrent();
    const HttpModule* module = engine != nullptr ? engine->GetModule<HttpModule>() : nullptr;
    return module != nullptr && module->client() != nullptr;
}

} // namespace Http

} // namespace engine
