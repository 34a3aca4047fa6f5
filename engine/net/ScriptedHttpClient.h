#pragma once

#include "engine/net/HttpClient.h"

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

/// A test double of HttpClient: every request is answered at once by a responder the test writes (its
/// result still reaches the caller only through HttpModule, in the next frame), and every request is
/// recorded. Nothing leaves the process.
class ScriptedHttpClient : public HttpClient {
public:
    using Responder = std::function<HttpResponse(const HttpRequest& request)>;

    /// Without a responder every request fails with "No scripted response".
    explicit ScriptedHttpClient(Responder responder = {}) : responder_(std::move(responder)) {}

    /// Replaces the responder for requests from now on.
    void SetResponder(Responder responder);
    /// Every request performed so far, oldest first (a copy).
    std::vector<HttpRequest> Requests() const;
    /// How many requests were performed so far.
    std::size_t RequestCount() const;

    void Perform(HttpRequest request, ResultSink done) override;

private:
    mutable std::mutex mutex_;
    Responder responder_;
    std::vector<HttpRequest> requests_;
};

} // namespace engine
