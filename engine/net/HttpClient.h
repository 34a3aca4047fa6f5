#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// --- Requests and responses ---

enum class HttpMethod : std::uint8_t { Head, Get, Post };

/// "HEAD", "GET" or "POST".
std::string_view HttpMethodName(HttpMethod method);

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    /// Extra header lines as name and value ("Content-Type", "application/json").
    std::vector<std::pair<std::string, std::string>> headers;
    /// Sent with POST; ignored otherwise.
    std::string body;
    /// Seconds the whole request may take; 0 leaves it to the client (no limit of its own).
    double timeoutSeconds = 0;
};

struct HttpResponse {
    /// The request completed and the server answered with a 2xx status.
    bool success = false;
    /// The HTTP status; 0 when no answer came (connection error, time-out, refused).
    int statusCode = 0;
    std::string body;
    /// Why it failed, empty on success: the transport's reason, or "HTTP <status>" for an error status.
    std::string error;

    /// A 2xx answer with body.
    static HttpResponse Ok(std::string body = {}, int statusCode = 200);
    /// An answer with an error status (success false, error "HTTP <status>").
    static HttpResponse Status(int statusCode, std::string body = {});
    /// No answer at all (success false, status 0).
    static HttpResponse Failed(std::string error);
};

// --- The client interface ---

/// Performs HTTP requests off the main thread. Implementations: libcurl (engine/net/curl), a scripted
/// double for tests, and later the browser's fetch. Game code never calls one directly: it goes through
/// HttpModule (engine/net/HttpModule.h), which hands every result to the main thread.
class HttpClient {
public:
    /// Called with the result of one request; may run on any thread, must be cheap and must not block.
    using ResultSink = std::function<void(HttpResponse response)>;

    virtual ~HttpClient() = default;

    /// Starts request and later calls done exactly once, from any thread (also from inside this call),
    /// unless the client is destroyed first: then done is dropped without being called. A client that
    /// cannot take the request (queue full, shutting down) calls done with a failure.
    virtual void Perform(HttpRequest request, ResultSink done) = 0;
};

} // namespace engine
