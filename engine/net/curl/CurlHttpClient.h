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
/// are handed to the sink on the worker. A connection a server keeps open serves the next requests to it
/// (the multi handle keeps a few) while it has been idle for under a second.
/// Destroying the client wakes the worker, abandons the requests still running (their sinks are dropped
/// uncalled) and joins it.
class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(CurlHttpClientConfig config = {});
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;
    ~CurlHttpClient() override;

    /// Whole seconds a kept-open connection may have been idle and still be reused (0: under a second),
    /// less than the services emulator keeps one, so that a request does not go out on a connection the
    /// server is about to close.
    static constexpr long MAX_REUSED_IDLE_SECONDS = 0;
    /// Connections kept open for reuse at most.
    static constexpr long MAX_KEPT_CONNECTIONS = 8;

    void Perform(HttpRequest request, ResultSink done) override;
    /// How many connections the requests so far have opened (a reused one is not counted again).
    std::size_t ConnectionsOpened() const;

private:
    struct Worker;

    CurlHttpClientConfig config_;
    std::unique_ptr<Worker> worker_;
};

} // namespace engine
