#include "sdk/ServicesTestSupport.h"

#include "engine/serialize/JsonText.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace services_test;
using engine::HttpResponse;

namespace {

// GoogleTest makes a new object of this class for each test, so stored events, tokens and the
// probe's state do not carry over. Members are destroyed in reverse order, so the host and its
// HTTP client go before the emulator they talk to.
class ServicesEmulatorTest : public ::testing::Test {
protected:
    EmulatorFixture services;
    std::unique_ptr<engine::HeadlessHost> host = CurlHost();

    // Blocks until the answer is in and throws when none arrives within the default 10 seconds, so
    // a hanging request fails the test instead of stalling it.
    HttpResponse Call(engine::HttpRequest request) { return Exchange(*host, std::move(request)); }

    /// The names of the events GET /events answers for query, in order.
    std::vector<std::string> EventNames(const std::string& query) {
        // The query is appended as it stands, so a caller passes its own leading "?".
        const HttpResponse response = Call(Get(services.Url("events" + query)));
        // EXPECT, because ASSERT returns without a value and so cannot be used in a function that
        // returns one.
        EXPECT_EQ(response.statusCode, 200);
        std::vector<std::string> names;
        std::istringstream lines(response.body);
        for (std::string line; std::getline(lines, line);) {
            names.push_back(engine::ParseJsonText(line).at("name").get<std::string>());
        }
        return names;
    }
};

TEST_F(ServicesEmulatorTest, ProbeAnswersUntilSwitchedDownAndAgainWhenUp) {
    EXPECT_TRUE(Call(Head(services.Url("probe"))).success);
    services.emulator->SetProbeDown(true);
    const HttpResponse down = Call(Head(services.Url("probe")));
    // An HTTP error status counts as a failure even though the exchange itself completed.
    EXPECT_FALSE(down.success);
    EXPECT_EQ(down.statusCode, 503);
    EXPECT_EQ(down.error, "HTTP 503");
    services.emulator->SetProbeDown(false);
    EXPECT_TRUE(Call(Head(services.Url("probe"))).success);
}

TEST_F(ServicesEmulatorTest, RemoteConfigIsReadAgainOnEveryRequestAndABrokenFileIsA500) {
    EXPECT_EQ(engine::ParseJsonText(Call(Get(services.Url("remote-config"))).body).at("interstitial_delay"),
              90.0);

    // Rewrites the file under the running emulator. The new value can only appear if the file is
    // read again for the next request, with no restart.
    WriteFile(services.configFile, R"({"interstitial_delay": 45})");
    EXPECT_EQ(engine::ParseJsonText(Call(Get(services.Url("remote-config"))).body).at("interstitial_delay"),
              45);

    WriteFile(services.configFile, R"({"interstitial_delay": )");
    const HttpResponse broken = Call(Get(services.Url("remote-config")));
    EXPECT_EQ(broken.statusCode, 500);
    // The error answer is itself JSON, so a client can parse it like a good one.
    EXPECT_TRUE(engine::ParseJsonText(broken.body).contains("error"));

    // Still serving: the next good file is answered.
    WriteFile(services.configFile, R"({"rate_us_delay": 12})");
    EXPECT_EQ(engine::ParseJsonText(Call(Get(services.Url("remote-config"))).body).at("rate_us_delay"), 12);
}

TEST_F(ServicesEmulatorTest, EventBatchesComeBackFilteredBySdkAndNameAndLimitedToTheLatest) {
    const HttpResponse first = Call(
        Post(services.Url("events"), R"({"sdk":"design","events":[{"name":"start","n":1},{"name":"tap"}]})"));
    EXPECT_EQ(first.body, R"({"accepted":2})");
    Call(Post(services.Url("events"), R"({"sdk":"attribution","events":[{"name":"start","n":2}]})"));
    Call(Post(services.Url("events"), R"({"sdk":"design","events":[{"name":"start","n":3}]})"));

    // Without a filter the records of all three batches come back in the order they were posted,
    // whichever sdk sent them.
    EXPECT_EQ(EventNames(""), (std::vector<std::string>{"start", "tap", "start", "start"}));
    EXPECT_EQ(EventNames("?sdk=design"), (std::vector<std::string>{"start", "tap", "start"}));
    // The filters apply before the limit: the design records named "start" have n = 1 and n = 3,
    // and a limit of 1 keeps the later one.
    const HttpResponse latest = Call(Get(services.Url("events?sdk=design&name=start&limit=1")));
    // The batch's sdk is written into each stored record, ahead of the event's own fields, and
    // every record ends with a newline.
    EXPECT_EQ(latest.body, "{\"sdk\":\"design\",\"name\":\"start\",\"n\":3}\n");
    // A limit that is not a number is refused rather than ignored.
    EXPECT_EQ(Call(Get(services.Url("events?limit=x"))).statusCode, 400);
}

TEST_F(ServicesEmulatorTest, BadBodiesAreRefusedAndStoreNothing) {
    struct Case {
        const char* what;
        std::string body;
        int status;
    };
    // In the case of the event without a name, the first event of the batch is valid. It must not
    // be stored either: a batch is taken whole or not at all. The last case sends over 1,100,000
    // bytes and expects 413, the HTTP status for a body that is too large.
    const std::vector<Case> cases{
        {"malformed JSON", "{\"sdk\":", 400},
        {"not an object", "[1,2]", 400},
        {"no sdk", R"({"events":[{"name":"a"}]})", 400},
        {"events not a list", R"({"sdk":"s","events":{}})", 400},
        {"an event without a name", R"({"sdk":"s","events":[{"name":"a"},{"n":1}]})", 400},
        {"over the size limit", R"({"sdk":"s","events":[{"name":")" + std::string(1100000, 'x') + "\"}]}",
         413},
    };
    for (const auto& c : cases) {
        const HttpResponse response = Call(Post(services.Url("events"), c.body));
        EXPECT_EQ(response.statusCode, c.status) << c.what;
        EXPECT_FALSE(response.success) << c.what;
    }
    // Checked once after all the cases, so a record left behind by any of them would show.
    EXPECT_TRUE(EventNames("").empty());
}

TEST(ServicesEmulatorFiles, ALineTornByACrashIsSkippedAndTheNextBatchStartsFresh) {
    engine::test::TempFolder folder;
    std::filesystem::create_directories(folder / "services");
    // One complete line, then the beginning of a second with no newline after it. It is written
    // before Start, so the emulator finds it as left by an earlier run.
    WriteFile(folder / "services/events.jsonl", "{\"sdk\":\"s\",\"name\":\"kept\"}\n{\"sdk\":\"s\",\"na");
    WriteFile(folder / "config.json", "{}");
    ServicesConfigGuard guard;
    // Port 0 lets the system pick a free port, so the address has to be taken from url() after
    // Start.
    sdk::ServicesEmulator emulator(
        {.port = 0, .configFile = folder / "config.json", .dataFolder = folder / "services"});
    ASSERT_TRUE(emulator.Start());
    auto host = CurlHost();
    Exchange(*host, Post(sdk::JoinUrl(emulator.url(), "events"), R"({"sdk":"s","events":[{"name":"new"}]})"));
    const HttpResponse all = Exchange(*host, Get(sdk::JoinUrl(emulator.url(), "events")));
    // Had the new record been appended straight after the torn text, the two would share one
    // unreadable line and "new" would be lost with it.
    EXPECT_EQ(all.body, "{\"sdk\":\"s\",\"name\":\"kept\"}\n{\"sdk\":\"s\",\"name\":\"new\"}\n");
}

// A batch sent again is recognised by its ids; the ids kept for that are the latest few, so a long session
// does not hold every id it ever stored.
TEST(ServicesEmulatorFiles, ARecordSentAgainIsStoredOnceWhileItsIdIsAmongTheLatestRemembered) {
    engine::test::TempFolder folder;
    WriteFile(folder / "config.json", "{}");
    ServicesConfigGuard guard;
    sdk::ServicesEmulator emulator({.port = 0,
                                    .configFile = folder / "config.json",
                                    .dataFolder = folder / "services",
                                    .rememberedIds = 2});
    ASSERT_TRUE(emulator.Start());
    auto host = CurlHost();
    const auto send = [&](const char* id) {
        // Doubled braces are fmt's way to write a literal brace; the two single pairs take the id,
        // which also serves as the event's name.
        return Exchange(*host,
                        Post(sdk::JoinUrl(emulator.url(), "events"),
                             fmt::format(R"({{"sdk":"s","events":[{{"name":"{}","id":"{}"}}]}})", id, id)))
            .body;
    };
    // With room for two ids, storing "c" pushes out "a" and leaves "b" and "c" remembered.
    for (const char* id : {"a", "b", "c"}) {
        EXPECT_EQ(send(id), R"({"accepted":1})");
    }
    // A repeated record still counts as accepted, so the sender can drop it; "duplicates" tells
    // how many were not stored again.
    EXPECT_EQ(send("c"), R"({"accepted":1,"duplicates":1})");
    EXPECT_EQ(send("b"), R"({"accepted":1,"duplicates":1})");
    // Has to come last: storing "a" again takes one of the two places, which would push out an id
    // the checks above rely on.
    EXPECT_EQ(send("a"), R"({"accepted":1})") << "forgotten: stored again";
}

TEST_F(ServicesEmulatorTest, CrashReportsAreStoredAndFilteredByKind) {
    EXPECT_EQ(Call(Post(services.Url("crash"),
                        R"({"reports":[{"kind":"log","message":"a"},{"kind":"exception","message":"b"}]})"))
                  .body,
              R"({"accepted":2})");
    EXPECT_EQ(Call(Get(services.Url("crash?kind=exception"))).body,
              "{\"kind\":\"exception\",\"message\":\"b\"}\n");
    // A report that is a number rather than an object has no fields to store, so the request is
    // refused.
    EXPECT_EQ(Call(Post(services.Url("crash"), R"({"reports":[3]})")).statusCode, 400);
}

TEST_F(ServicesEmulatorTest, MessagesPushedToATokenAreDeliveredOnce) {
    // Registers an installation and returns the token it is given.
    const auto token = [&](const char* installation) {
        return engine::ParseJsonText(Call(Post(services.Url("messaging/token"),
                                               fmt::format(R"({{"installationId":"{}"}})", installation)))
                                         .body)
            .at("token")
            .get<std::string>();
    };
    const std::string mine = token("install-1");
    // Asking again for the same installation gives the same token, so a client that restarts can
    // still be reached; another installation gets its own.
    EXPECT_EQ(token("install-1"), mine);
    EXPECT_NE(token("install-2"), mine);

    EXPECT_TRUE(Call(Post(services.Url("messaging/push"),
                          fmt::format(R"({{"token":"{}","sender":"ops","text":"hello"}})", mine)))
                    .success);
    // The answer holds the sender and text but not the token. Reading also empties the queue, so
    // the same request just below finds no messages.
    EXPECT_EQ(Call(Get(services.Url("messaging/messages?token=" + mine))).body,
              R"({"messages":[{"sender":"ops","text":"hello"}]})");
    EXPECT_EQ(Call(Get(services.Url("messaging/messages?token=" + mine))).body, R"({"messages":[]})");

    // A token that was never handed out gives 404, so a push to nobody does not pass for a
    // delivered one.
    EXPECT_EQ(Call(Post(services.Url("messaging/push"), R"({"token":"nobody","sender":"a","text":"b"})"))
                  .statusCode,
              404);
    EXPECT_EQ(Call(Post(services.Url("messaging/token"), R"({"installationId":""})")).statusCode, 400);
}

} // namespace

// The web build's page is served beside the endpoints, on one origin; nothing outside its folder is.
TEST(ServicesEmulatorWeb, ServesTheWebFolderBesideTheEndpointsAndNothingOutsideIt) {
    engine::test::TempFolder folder;
    const std::string web = folder / "web";
    std::filesystem::create_directories(web);
    WriteFile(web + "/index.html", "<html>page</html>");
    // The length is given because the first byte is zero: built from the bare literal, the string
    // would end there and be empty.
    WriteFile(web + "/index.wasm", std::string("\0asm", 4));
    // Placed one level above the web folder, exactly where "../secret.txt" leads.
    WriteFile(folder / "secret.txt", "not for the page");
    WriteFile(folder / "remote_config.json", R"({"interstitial_delay": 90.0})");
    ServicesConfigGuard guard;
    sdk::ServicesEmulator emulator(sdk::ServicesEmulatorConfig{.port = 0,
                                                               .configFile = folder / "remote_config.json",
                                                               .dataFolder = folder / "services",
                                                               .webRoot = web});
    ASSERT_TRUE(emulator.Start());
    auto host = CurlHost();
    const auto url = [&](const std::string& path) { return sdk::JoinUrl(emulator.url(), path); };

    // The root path answers with index.html.
    EXPECT_EQ(Exchange(*host, Get(url(""))).body, "<html>page</html>");
    EXPECT_EQ(Exchange(*host, Get(url("index.wasm"))).body, std::string("\0asm", 4));
    EXPECT_EQ(engine::ParseJsonText(Exchange(*host, Get(url("remote-config"))).body).at("interstitial_delay"),
              90.0);
    EXPECT_TRUE(Exchange(*host, Head(url("probe"))).success);
    // %2e is a percent-encoded dot, so the second path names the same file as the first once
    // decoded. The third is simply absent and must fail too, not fall back to the index page.
    for (const char* outside : {"../secret.txt", "%2e%2e/secret.txt", "missing.js"}) {
        const HttpResponse response = Exchange(*host, Get(url(outside)));
        EXPECT_FALSE(response.success) << outside;
        // Looks at the body as well as the status, since an error answer could still carry the
        // file's text.
        EXPECT_EQ(response.body.find("not for the page"), std::string::npos) << outside;
    }
}

TEST(ServicesEmulatorWeb, AWebFolderThatIsMissingFailsTheStart) {
    engine::test::TempFolder folder;
    sdk::ServicesEmulator emulator(sdk::ServicesEmulatorConfig{.port = 0,
                                                               .configFile = folder / "c.json",
                                                               .dataFolder = folder / "services",
                                                               .webRoot = folder / "none"});
    std::string error;
    EXPECT_FALSE(emulator.Start(&error));
    // c.json was not written either, so the message has to name the web folder to show which
    // problem was reported.
    EXPECT_NE(error.find("none"), std::string::npos);
}
