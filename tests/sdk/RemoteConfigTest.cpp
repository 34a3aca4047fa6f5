/*
 * Checks how remote settings are fetched, cached, activated and converted to typed values. Some
 * tests talk over loopback HTTP to an emulator started by their fixture; the last one installs a
 * scripted client instead, to answer with unusable bodies. A fetch completes only while the host
 * is being stepped, and fetched values are served only after a separate activation. Successive
 * RemoteConfig objects in the cache test share nothing but the cache file and an injected clock,
 * which ages that file without any waiting.
 */
#include "sdk/remoteconfig/RemoteConfig.h"

#include "engine/log/LogCapture.h"
#include "engine/net/ScriptedHttpClient.h"
#include "sdk/ServicesTestSupport.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using sdk::RemoteConfigValue;

namespace {

TEST(RemoteConfigValue, ConvertsItsTextToEachTypeAndGivesZeroForWhatItDoesNotHold) {
    struct Case {
        std::string text;
        double asDouble;
        int64_t asLong;
        bool asBool;
    };
    // The less obvious rows: -2.75 becomes the long -2, cut toward zero; 1e300 is a valid double
    // but does not fit a long, which gives 0; "1" is true while "45" is not. INT64_MAX must come
    // back exactly, which a conversion through double would not give, as the nearest double is one
    // higher.
    const std::vector<Case> cases{
        {"45", 45, 45, false},       {"90.0", 90, 90, false},
        {"-2.75", -2.75, -2, false}, {"true", 0, 0, true},
        {"On", 0, 0, true},          {"1", 1, 1, true},
        {"{}", 0, 0, false},         {"", 0, 0, false},
        {"1e300", 1e300, 0, false},  {"9223372036854775807", 9223372036854775807.0, INT64_MAX, false},
    };
    for (const auto& c : cases) {
        const RemoteConfigValue value(c.text, sdk::ValueSource::Remote);
        EXPECT_EQ(value.DoubleValue(), c.asDouble) << c.text;
        EXPECT_EQ(value.LongValue(), c.asLong) << c.text;
        EXPECT_EQ(value.BooleanValue(), c.asBool) << c.text;
        EXPECT_EQ(value.StringValue(), c.text);
    }
}

TEST(RemoteConfig, TheCacheServesUntilItExpiresThenARequestIsNeeded) {
    services_test::EmulatorFixture services{R"({"interstitial_delay": 45, "rate_us_delay": true})"};
    engine::test::TempFolder data;
    auto host = services_test::CurlHost();
    auto now = std::chrono::system_clock::now();
    // The clock reads `now` by reference, so adding hours to the local variable moves time for
    // every RemoteConfig built from these settings.
    const sdk::RemoteConfigSettings settings{
        .cacheFile = data / "cache.json", .requestTimeoutSeconds = 5, .clock = [&now] { return now; }};
    const auto fetch = [&](sdk::RemoteConfig& config) {
        // A cached document younger than 12 hours may answer in place of a request.
        const auto task = config.FetchAsync(12h);
        EXPECT_TRUE(services_test::StepUntilWithin(*host, [&] { return task->IsCompleted(); }));
        return config.lastFetchStatus();
    };

    sdk::RemoteConfig first(settings);
    ASSERT_EQ(fetch(first), sdk::LastFetchStatus::Success);
    const auto fetchedAt = first.lastFetchTime();
    EXPECT_EQ(first.GetValue("interstitial_delay").source(), sdk::ValueSource::Static); // not yet active
    ASSERT_TRUE(first.ActivateAsync()->IsCompletedSuccessfully());
    EXPECT_EQ(first.GetValue("interstitial_delay").LongValue(), 45);
    EXPECT_EQ(first.GetValue("rate_us_delay").StringValue(), "true");

    // With the services unreachable, only the cache can answer.
    sdk::ServicesConfig::TurnOff();
    // 11 hours is within the 12 allowed, so a new object must succeed from the file alone.
    now += 11h;
    sdk::RemoteConfig fresh(settings);
    ASSERT_EQ(fetch(fresh), sdk::LastFetchStatus::Success);
    // The time reported is that of the original request, not of the reading from the cache.
    // Casting to whole seconds lets a fraction lost in the file pass.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(fresh.lastFetchTime() - fetchedAt).count(), 0);

    // 11 + 2 = 13 hours since the request, past the limit of 12. Being served from the cache did
    // not renew its age.
    now += 2h;
    sdk::RemoteConfig stale(settings);
    EXPECT_EQ(fetch(stale), sdk::LastFetchStatus::Failure);
    EXPECT_EQ(stale.lastFetchError(), "the services are off");
    // The failed fetch leaves this object with nothing to activate, although the old cache file
    // was there.
    EXPECT_FALSE(stale.ActivateAsync()->IsCompletedSuccessfully());
}

TEST(RemoteConfig, AnUnreadableCacheIsFetchedAgain) {
    services_test::EmulatorFixture services{R"({"interstitial_delay": 45})"};
    engine::test::TempFolder data;
    // JSON cut off after a key, as an interrupted write could leave it. The fetch must treat it as
    // no cache and ask the emulator.
    services_test::WriteFile(data / "cache.json", "{\"fetchTime\": ");
    auto host = services_test::CurlHost();
    sdk::RemoteConfig config({.cacheFile = data / "cache.json", .requestTimeoutSeconds = 5, .clock = {}});
    const auto task = config.FetchAsync(12h);
    ASSERT_TRUE(services_test::StepUntilWithin(*host, [&] { return task->IsCompleted(); }));
    EXPECT_EQ(config.lastFetchStatus(), sdk::LastFetchStatus::Success);
    config.ActivateAsync();
    EXPECT_EQ(config.GetValue("interstitial_delay").LongValue(), 45);
}

} // namespace

namespace {

TEST(RemoteConfig, AnUnreadableDocumentFromTheServiceIsAnErrorAndTheDefaultsStay) {
    // The array is valid JSON of the wrong kind. The nested text opens 100,000 arrays, which would
    // strain a parser that recurses without a limit, and the large one carries 8 << 20 = 8,388,608
    // characters in one value.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"not JSON", "this is no JSON"},
        {"an array", "[1, 2, 3]"},
        {"nested far too deep", std::string(100000, '[') + std::string(100000, ']')},
        {"too large", "{\"k\": \"" + std::string(8 << 20, 'x') + "\"}"},
    };
    for (const auto& [what, body] : cases) {
        SCOPED_TRACE(what);
        services_test::ServicesConfigGuard guard;
        sdk::ServicesConfig::UseUrl("http://services.test");
        engine::HeadlessHost host;
        // The handler keeps a reference to the case's body, which belongs to `cases` and so
        // outlives the host.
        engine::Http::Install(host.engine(), std::make_unique<engine::ScriptedHttpClient>(
                                                 [&reply = body](const engine::HttpRequest&) {
                                                     return engine::HttpResponse::Ok(reply);
                                                 }));
        engine::test::TempFolder data;
        sdk::RemoteConfig config({.cacheFile = data / "cache.json", .requestTimeoutSeconds = 5, .clock = {}});
        // Starts capturing before the fetch, so the error logged while the host is stepped is
        // caught.
        engine::LogCapture log(engine::LogLevel::Error);
        const auto task = config.FetchAsync(std::chrono::hours(0));
        ASSERT_TRUE(host.StepUntil([&] { return task->IsCompleted(); }, 10));
        EXPECT_EQ(config.lastFetchStatus(), sdk::LastFetchStatus::Failure);
        EXPECT_TRUE(log.Contains("RemoteConfig | fetch failed: the remote configuration is unreadable"));
        EXPECT_FALSE(config.ActivateAsync()->IsCompletedSuccessfully()) << "nothing to activate";
    }
}

} // namespace
