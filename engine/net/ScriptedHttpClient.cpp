/*
 * Records each request and answers it inside Perform, on the calling thread, with one mutex
 * guarding both log and responder.
 */
#include "engine/net/ScriptedHttpClient.h"

namespace engine {

void ScriptedHttpClient::SetResponder(Responder responder) {
    const std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

std::vector<HttpRequest> ScriptedHttpClient::Requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t ScriptedHttpClient::RequestCount() const {
    const std::lock_guard lock(mutex_);
    return requests_.size();
}

void ScriptedHttpClient::Perform(HttpRequest request, ResultSink done) {
    Responder responder;
    {
        const std::lock_guard lock(mutex_);
        requests_.push_back(request);
        // Copied so that the responder runs unlocked and may itself call Requests or SetResponder
        // without deadlocking.
        responder = responder_;
    }
    done(responder ? responder(request) : HttpResponse::Failed("No scripted response"));
}

} // namespace engine
