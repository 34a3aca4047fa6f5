#pragma once

#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace engine {

/// Called on the main thread with a request's result.
using HttpCompletion = std::function<void(const HttpResponse& response)>;

/// The HTTP module of an engine context: owns its HttpClient and runs every completion on the main
/// thread, in the module's pre-frame hook, in the order the results arrived. A completion therefore runs
/// at the start of a frame after the one that sent the request (never inside Send, never on a worker).
/// When the context drops, the client goes first (its worker stops), then every completion not yet run is
/// dropped uncalled, so nothing calls into a destroyed context.
class HttpModule : public EngineModule {
public:
    /// Without a client every request fails with "No HTTP client in this engine context".
    explicit HttpModule(std::unique_ptr<HttpClient> client = nullptr);
    HttpModule(const HttpModule&) = delete;
    HttpModule& operator=(const HttpModule&) = delete;
    ~HttpModule() override;

    /// Sends request; completion runs once on the main thread from a later pre-frame hook.
    void Send(HttpRequest request, HttpCompletion completion);
    /// Requests sent whose completion has not run yet.
    std::size_t PendingCount() const { return completions_.size(); }
    /// The client, for tests that inspect a scripted one; null without one.
    HttpClient* client() const { return client_.get(); }

    /// Lockstep (the headless host's mode): each pre-frame hook first waits, up to `maxWaitSeconds` of
    /// real time, until every request sent so far has its result, so a request always completes at the
    /// start of the next frame, however long the network took. A simulated run thus stays the same run
    /// whatever the machine's network latency; a window run leaves it off and never waits.
    void SetLockstep(bool lockstep, double maxWaitSeconds = 30.0);
    bool lockstep() const { return lockstep_; }

    /// Whether every request sent so far has its result waiting for the next pre-frame hook. A host that
    /// cannot block (a browser's or node's event loop) runs a lockstep frame only once this holds.
    bool AllResultsArrived() const;

    void PreFrame() override;

private:
    // Shared with the sinks handed to the client, so a result arriving from a worker never touches a
    // module that has gone.
    struct Mailbox {
        std::mutex mutex;
        std::condition_variable arrived;
        std::deque<std::pair<std::uint64_t, HttpResponse>> results;
    };

    /// Lockstep: blocks until every pending request has a result or the wait is over.
    void AwaitPendingResults();
    /// With the mailbox's lock held.
    bool AllResultsArrivedLocked() const;

    std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
    std::map<std::uint64_t, HttpCompletion> completions_;
    std::uint64_t nextId_ = 1;
    bool lockstep_ = false;
    double maxWaitSeconds_ = 30.0;
    // Last, so it is destroyed first: its worker stops before the completions go.
    std::unique_ptr<HttpClient> client_;
};

/// HTTP on the current engine context.
namespace Http {
/// Adds the HTTP module with client to engine; it must not have one yet (add it before anything sends).
HttpModule& Install(Engine& engine, std::unique_ptr<HttpClient> client);
/// Sends through the current context's module (adding one without a client when there is none).
void Send(HttpRequest request, HttpCompletion completion);
/// Whether the current context has an HTTP module with a client.
bool Available();
} // namespace Http

} // namespace engine
