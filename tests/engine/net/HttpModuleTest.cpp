/*
 * Drives the HTTP module through a headless host with two test doubles: one answers while the
 * request is being made, the other holds its answers until the test releases them. Requests enter
 * through Http::Send and results come back through the client's sink, but callbacks wait for the
 * host to step a frame. The tests pin down that delay, the order of arrival, the failure without a
 * client and the condition for a lockstep frame.
 */
#include "engine/net/HttpModule.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/net/ScriptedHttpClient.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

HttpRequest GetOf(std::string url) {
    return {.method = HttpMethod::Get, .url = std::move(url), .headers = {}, .body = {}, .timeoutSeconds = 0};
}

TEST(HttpModule, CompletionsRunAtTheStartOfTheNextFrameInArrivalOrder) {
    HeadlessHost host;
    // The unique_ptr passed to Install takes ownership, so this raw pointer is only for looking at
    // the client while the host lives.
    auto* client =
        new ScriptedHttpClient([](const HttpRequest& request) { return HttpResponse::Ok(request.url); });
    Http::Install(host.engine(), std::unique_ptr<HttpClient>(client));
    std::vector<std::string> seen;
    // Starts at a value the check below can't accept, so a callback that never ran is not mistaken
    // for frame 1.
    int64_t frameSeen = -1;
    Http::Send(GetOf("a"), [&](const HttpResponse& response) {
        seen.push_back(response.body);
        frameSeen = host.engine().time().frameCount;
    });
    Http::Send(GetOf("b"), [&](const HttpResponse& response) { seen.push_back(response.body); });
    EXPECT_TRUE(seen.empty()); // never inside Send, although the double answered at once
    host.Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(frameSeen, 1);
    EXPECT_EQ(host.engine().GetModule<HttpModule>()->PendingCount(), 0u);
    EXPECT_EQ(client->RequestCount(), 2u);
}

TEST(HttpModule, WithoutAClientEveryRequestFailsInTheNextFrame) {
    HeadlessHost host;
    // Stays empty until the callback runs, which keeps "no callback" apart from "callback with a
    // failure" and guards the dereferences below.
    std::optional<HttpResponse> result;
    Http::Send(GetOf("http://127.0.0.1:1/"), [&](const HttpResponse& response) { result = response; });
    EXPECT_FALSE(Http::Available());
    host.Step();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->success);
    EXPECT_EQ(result->error, "No HTTP client in this engine context");
}

TEST(HttpModule, ACompletionNotYetRunIsDroppedWithTheContext) {
    // Declared outside the scope of the host, so a callback run during the host's teardown would
    // still be counted.
    int calls = 0;
    {
        HeadlessHost host;
        Http::Install(host.engine(), std::make_unique<ScriptedHttpClient>(
                                         [](const HttpRequest&) { return HttpResponse::Ok(); }));
        Http::Send(GetOf("x"), [&](const HttpResponse&) { ++calls; });
    }
    EXPECT_EQ(calls, 0);
}

TEST(HttpResponse, AnErrorStatusIsAFailureNamedByItsCode) {
    EXPECT_TRUE(HttpResponse::Status(204).success);
    const HttpResponse notFound = HttpResponse::Status(404, "gone");
    EXPECT_FALSE(notFound.success);
    EXPECT_EQ(notFound.error, "HTTP 404");
    EXPECT_EQ(notFound.body, "gone");
}

} // namespace

namespace {

/// Keeps every request's sink until the test answers it, as a network that has not answered yet.
class HeldHttpClient : public HttpClient {
public:
    void Perform(HttpRequest request, ResultSink done) override {
        // Only the url is kept of the request, because Answer sends it back as the body. Entries
        // stand in sending order.
        held.emplace_back(std::move(request.url), std::move(done));
    }
    // The index counts performed requests from 0 and must be below held.size(). The entry stays in
    // the list, so later indices don't shift.
    void Answer(size_t index) { held[index].second(HttpResponse::Ok(held[index].first)); }
    std::vector<std::pair<std::string, ResultSink>> held;
};

} // namespace

// A host that cannot block (the web's event loop) runs a lockstep frame only once this holds.
TEST(HttpModule, AllResultsArrivedOnlyOnceEveryPendingRequestHasItsResult) {
    HeadlessHost host;
    auto* client = new HeldHttpClient();
    HttpModule& http = Http::Install(host.engine(), std::unique_ptr<HttpClient>(client));
    EXPECT_TRUE(http.AllResultsArrived()); // nothing sent
    std::vector<std::string> seen;
    Http::Send(GetOf("a"), [&](const HttpResponse& response) { seen.push_back(response.body); });
    Http::Send(GetOf("b"), [&](const HttpResponse& response) { seen.push_back(response.body); });
    EXPECT_FALSE(http.AllResultsArrived());
    // Answering the second request first makes arrival order differ from sending order, which is
    // what the expected {"b", "a"} below relies on.
    client->Answer(1);
    EXPECT_FALSE(http.AllResultsArrived()); // one of two
    client->Answer(0);
    EXPECT_TRUE(http.AllResultsArrived());
    EXPECT_TRUE(seen.empty()); // arrived, not yet handed over: that is the next frame's
    // Lockstep is switched on only after both answers are in, so the step has nothing left to wait
    // for.
    http.SetLockstep(true);
    host.Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(http.AllResultsArrived());
}
