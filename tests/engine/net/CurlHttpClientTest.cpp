/*
 * Runs the curl HTTP client inside a headless host against loopback servers: an emulator that
 * answers, and a socket that stays silent. A request goes in through Http, and its outcome comes
 * back to a callback while the test steps the host's frames, so a test that stopped stepping would
 * not see its completion. The cases cover the delivering thread, how failures are told from error
 * statuses, connection reuse, time-outs, the queue limit and teardown with a request still under
 * way.
 */
#include "engine/net/curl/CurlHttpClient.h"

#include "sdk/ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace engine;
using namespace services_test;

namespace {

/// A loopback socket that takes connections into its backlog and never answers: requests to it hang.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The port is still 0 at bind, which lets the system choose a free one; getsockname then
        // writes the chosen port back into address.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("no loopback socket");
        }
        // The socket address holds the port in network byte order, while Url prints it as an
        // ordinary number.
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(CurlHttpClient, CompletionsArriveOnTheMainThreadThroughTheFrame) {
    EmulatorFixture services;
    auto host = CurlHost();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::optional<std::thread::id> completedOn;
    std::optional<HttpResponse> result;
    Http::Send(Post(services.Url("events"), R"({"sdk":"t","events":[{"name":"e"}]})"),
               [&](const HttpResponse& response) {
                   completedOn = std::this_thread::get_id();
                   result = response;
               });
    // An ASSERT, because the lines below dereference both optionals, which stay empty until the
    // callback has run.
    ASSERT_TRUE(StepUntilWithin(*host, [&] { return result.has_value(); }));
    EXPECT_EQ(*completedOn, mainThread);
    EXPECT_TRUE(result->success);
    EXPECT_EQ(result->statusCode, 200);
    EXPECT_EQ(result->body, R"({"accepted":1})");
}

TEST(CurlHttpClient, NoAnswerIsAFailureWithoutStatusAndAnErrorStatusKeepsItsCode) {
    EmulatorFixture services;
    auto host = CurlHost();
    const int port = services.emulator->port();
    // The port was read while the emulator ran; once it stops, the request below goes to a port
    // where it no longer listens.
    services.emulator->Stop();
    const HttpResponse refused = Exchange(*host, Get("http://127.0.0.1:" + std::to_string(port) + "/probe"));
    EXPECT_FALSE(refused.success);
    // Status 0 says that no HTTP answer came at all, unlike the 404 below, which a running server
    // sent.
    EXPECT_EQ(refused.statusCode, 0);
    EXPECT_FALSE(refused.error.empty());

    EmulatorFixture other;
    const HttpResponse missing = Exchange(*host, Get(other.Url("nowhere")));
    EXPECT_EQ(missing.statusCode, 404);
    EXPECT_EQ(missing.error, "HTTP 404");
}

TEST(CurlHttpClient, RequestsInARowShareAConnectionUntilItIdlesAndAServerGoneMeanwhileIsAFailure) {
    EmulatorFixture services;
    HeadlessHost host;
    auto owned = std::make_unique<CurlHttpClient>();
    // The reference is taken before ownership moves to Install, since owned is empty afterwards
    // and the connection count is read later. It is valid only as long as the installed client
    // lives.
    CurlHttpClient& client = *owned;
    Http::Install(host.engine(), std::move(owned));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Exchange(host, Get(services.Url("probe"))).success) << i;
        EXPECT_EQ(Exchange(host, Post(services.Url("events"), R"({"sdk":"t","events":[{"name":"e"}]})")).body,
                  R"({"accepted":1})")
            << i;
    }
    // Three rounds of a GET and a POST make six requests over one connection.
    EXPECT_EQ(client.ConnectionsOpened(), 1u);

    // A connection idle for a second is not trusted to be open still: the next request opens another.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_TRUE(Exchange(host, Get(services.Url("probe"))).success);
    EXPECT_EQ(client.ConnectionsOpened(), 2u);

    // The server stops with the connection kept open: the next request fails instead of hanging.
    services.emulator->Stop();
    const HttpResponse gone = Exchange(host, Get(services.Url("probe")));
    EXPECT_FALSE(gone.success);
    EXPECT_EQ(gone.statusCode, 0);
}

TEST(CurlHttpClient, ATimeOutEndsARequestThatNeverGetsAnAnswer) {
    SilentServer silent;
    auto host = CurlHost();
    HttpRequest request = Get(silent.Url());
    // The connection itself succeeds through the listen backlog, so the limit has to cover the
    // wait for an answer as well as connecting.
    request.timeoutSeconds = 0.2;
    const HttpResponse response = Exchange(*host, request);
    EXPECT_FALSE(response.success);
    EXPECT_EQ(response.statusCode, 0);
}

TEST(CurlHttpClient, AFullQueueRefusesAndDroppingTheContextAbandonsRequestsInFlight) {
    SilentServer silent;
    int completions = 0;
    std::optional<HttpResponse> refused;
    {
        // The inner block destroys the host before the final check, while the silent socket and
        // the variables captured by the callbacks outlive it.
        HeadlessHost host;
        Http::Install(host.engine(),
                      std::make_unique<CurlHttpClient>(CurlHttpClientConfig{.maxRequests = 1}));
        Http::Send(Get(silent.Url()), [&](const HttpResponse&) { ++completions; });
        // With maxRequests at 1 the hanging request holds the only place, so this one is refused
        // through its own callback.
        Http::Send(Get(silent.Url()), [&](const HttpResponse& response) { refused = response; });
        host.Step();
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->error, "HTTP request queue is full");
        // The first request hangs on the silent socket; the context goes with it under way.
    }
    // Abandoning a request means its callback is not run, not even with a failure.
    EXPECT_EQ(completions, 0);
}

} // namespace
