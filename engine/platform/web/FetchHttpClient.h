#pragma once

#include "engine/net/HttpClient.h"

#include <cstdint>
#include <map>

namespace engine {

/// HTTP through the browser's fetch (node's http module where there is no fetch, as in the node build
/// under the loader's --no-experimental-fetch). The request runs in the JavaScript event loop and its
/// result comes back between frames, on the one thread there is; the HttpModule then hands it to the
/// game at the next frame as it does any client's. Requests to another origin need that origin's CORS
/// permission, as any page's do.
class FetchHttpClient : public HttpClient {
public:
    FetchHttpClient();
    /// Drops the sinks of requests still running: their results are ignored when they come.
    ~FetchHttpClient() override;
    FetchHttpClient(const FetchHttpClient&) = delete;
    FetchHttpClient& operator=(const FetchHttpClient&) = delete;

    void Perform(HttpRequest request, ResultSink done) override;

    /// Called from JavaScript with the result of request `id` (status 0 and an error when none came).
    static void Complete(int id, int status, std::string body, std::string error);

private:
    std::map<int, ResultSink> running_;
};

} // namespace engine
