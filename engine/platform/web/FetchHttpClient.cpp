/*
 * Sends HTTP requests from C++ through JavaScript and brings each result back to the sink that
 * waits for it. Perform gives the request an id, files the sink in the client's running_ and the
 * client in the shared Owners map, then starts the JavaScript side. An answer, error or timeout
 * reaches Complete through the exported callback; Complete goes from id to client to sink and
 * takes both entries out. The entries must be in place before the request starts and gone before
 * the sink runs.
 */
#include "engine/platform/web/FetchHttpClient.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace engine {

namespace {

// Request ids are unique across clients, so a late result finds its own client or none.
int nextRequestId = 1;
// Maps the id of each running request to the client that started it. The pointers are not owned,
// so a client has to take its ids out before it dies, as the destructor does.
std::map<int, FetchHttpClient*>& Owners() {
    static std::map<int, FetchHttpClient*> owners;
    return owners;
}

// Starts one request and calls _demolition_http_done exactly once, from the event loop. A timeout of 0
// sets none.
// clang-format off
EM_JS(void, demolition_http_start,
      (int id, const char* methodPtr, const char* urlPtr, const char* headersPtr, const char* bodyPtr,
       int timeoutMs),
      {
          var method = UTF8ToString(methodPtr);
          var url = UTF8ToString(urlPtr);
          var headers = JSON.parse(UTF8ToString(headersPtr));
          var body = method === "POST" ? UTF8ToString(bodyPtr) : undefined;
          var finished = false;
          function finish(status, text, error) {
              // The first result wins: a timeout reports itself, and the rejection or error event
              // its abort leads to is dropped here.
              if (finished) {
                  return;
              }
              finished = true;
              // lengthBytesUTF8 leaves out the terminator, hence the + 1: a lone "é" needs 2 + 1 =
              // 3 bytes.
              var bytes = lengthBytesUTF8(text) + 1;
              var textPtr = _malloc(bytes);
              stringToUTF8(text, textPtr, bytes);
              var errorBytes = lengthBytesUTF8(error) + 1;
              var errorPtr = _malloc(errorBytes);
              stringToUTF8(error, errorPtr, errorBytes);
              _demolition_http_done(id, status, textPtr, errorPtr);
              // Complete takes its texts as std::string values, so they have been copied by the
              // time the call returns.
              _free(textPtr);
              _free(errorPtr);
          }
          if (ENVIRONMENT_IS_NODE && typeof fetch === "undefined") {
              var target = new URL(url);
              var client = require(target.protocol === "https:" ? "https" : "http");
              var request = client.request(target, {method : method, headers : headers}, function(response) {
                  var chunks = [];
                  response.on("data", function(chunk) { chunks.push(chunk); });

                  response.on("end", function() {
                      // Joined before decoding, since a multi-byte character may be split between
                      // two chunks.
                      finish(response.statusCode, Buffer.concat(chunks).toString("utf8"), "");
                  });
                  response.on("error", function(e) { finish(0, "", String(e.message || e)); });
              });
              request.on("error", function(e) { finish(0, "", String(e.message || e)); });
              if (timeoutMs > 0) {
                  request.setTimeout(timeoutMs, function() {
                      request.destroy();
                      finish(0, "", "timed out after " + timeoutMs + " ms");
                  });
              }
              if (body !== undefined) {
                  request.write(body);
              }
              request.end();
              return;
          }
          var options = {method : method, headers : headers, body : body};
          var timer = null;
          if (timeoutMs > 0 && typeof AbortController !== "undefined") {
              var abort = new AbortController();
              options.signal = abort.signal;
              timer = setTimeout(function() {
                  abort.abort();
                  // Runs in the same turn as the abort, before the fetch's rejection is handled,
                  // so the sink gets this message and not the abort's.
                  finish(0, "", "timed out after " + timeoutMs + " ms");
              }, timeoutMs);
          }
          fetch(url, options)
              .then(function(response) {
                  // Returning the inner promise sends a failure while reading the body to the
                  // catch below too.
                  return response.text().then(function(text) { finish(response.status, text, ""); });
              })
              .catch(function(e) { finish(0, "", String(e && e.message ? e.message : e)); })
              .finally(function() {
                  if (timer !== null) {
                      clearTimeout(timer);
                  }
              });
      });
// clang-format on

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void demolition_http_done(int id, int status, const char* body,
                                                          const char* error) {
    FetchHttpClient::Complete(id, status, body != nullptr ? body : "", error != nullptr ? error : "");
}

FetchHttpClient::FetchHttpClient() = default;

FetchHttpClient::~FetchHttpClient() {
    // The JavaScript side keeps running; without its id here, Complete returns before it touches
    // this object.
    for (const auto& entry : running_) {
        Owners().erase(entry.first);
    }
}

void FetchHttpClient::Perform(HttpRequest request, ResultSink done) {
    const int id = nextRequestId++;
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : request.headers) {
        headers[name] = value;
    }
    running_.emplace(id, std::move(done));
    Owners().emplace(id, this);
    const std::string method(HttpMethodName(request.method));
    // Rounded up so that a tiny timeout does not become 0, which would mean none: 0.0004 s gives
    // 0.4, then 1 ms.
    const int timeoutMs =
        request.timeoutSeconds > 0 ? static_cast<int>(std::ceil(request.timeoutSeconds * 1000)) : 0;
    // The temporary header text lives until this call returns, and the JavaScript side has made
    // its own strings by then.
    demolition_http_start(id, method.c_str(), request.url.c_str(), headers.dump().c_str(),
                          request.body.c_str(), timeoutMs);
}

void FetchHttpClient::Complete(int id, int status, std::string body, std::string error) {
    const auto owner = Owners().find(id);
    if (owner == Owners().end()) {
        return; // its client is gone
    }
    FetchHttpClient* client = owner->second;
    Owners().erase(owner);
    const auto found = client->running_.find(id);
    if (found == client->running_.end()) {
        return;
    }
    // Moved out and erased first, so the sink may start another request or destroy the client:
    // nothing after the call uses either.
    ResultSink sink = std::move(found->second);
    client->running_.erase(found);
    // Only a request without an HTTP answer has status 0; a 404 or 500 goes to the sink as a
    // status with its body.
    if (status == 0) {
        sink(HttpResponse::Failed(error.empty() ? "no answer" : std::move(error)));
    } else {
        sink(HttpResponse::Status(status, std::move(body)));
    }
}

} // namespace engine
