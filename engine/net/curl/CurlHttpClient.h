#pragma once

#include "engine/net/HttpClient.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace engine {

struct CurlHttpClientConfig {
    /// Requests waiting or running at once; one more fails at once with "HTTP request queue is full".
    std::size_t maxRequests = 64;
    /// A response body larger than this fails the request ("Response body too large").
    std::size_t maxResponseBytes = 8u << 20;
};

/// HttpClient on libcurl: one worker thread drives every request through a curl multi handle. Results
/// are handed to the sink on the worker. Destroying the client wakes the worker, abandons the requests
/// still running (their sinks are dropped uncalled) and joins it.
class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(CurlHttpClientConfig config = {});
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;
    ~CurlHttpClient() override;

    void Perform(HttpRequest request, ResultSink done) override;

private:
    struct Worker;

    CurlHttpClientConfig config_;
    std::unique_ptr<Worker> worker_;
};

} // namespace engine
