/*
 * Runs the manager against a local emulator and follows its start from the dependency check
 * through defaults, fetch and activation to the registered handlers. Each run gets a new host and
 * manager, while the data folder stays, so values stored by one run can answer the next. Tests
 * change the emulator's config file or switch the services off between runs, then compare the
 * values with the built-in defaults. Log lines serve as the record of how far the chain got. The
 * last test leaves the emulator out and uses a host without an HTTP client.
 */
#include "game/services/FirebaseManager.h"
#include "sdk/delivery/QueuedSdk.h"

#include "engine/log/LogCapture.h"
#include "engine/serialize/JsonText.h"
#include "game/services/RemoteConstants.h"
#include "sdk/ServicesTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace engine;
using game::FirebaseManager;
using game::RemoteConstants;
using services_test::StepUntilWithin;

namespace {

/// The emulator serving remote values, and one run of the game at a time on a data folder that outlives
/// the runs (as a phone's does).
class Firebase : public ::testing::Test {
protected:
    // The served delay of 45 differs from the built-in 90, so a test can tell from the number
    // alone whether the remote value or the default answered.
    services_test::EmulatorFixture services{R"({"interstitial_delay": 45, "errors_as_exceptions": true})"};
    test::TempFolder data;
    // Declared after the emulator and the folder, so it is destroyed before them: members go in
    // reverse order, and the host never outlives the folder it was given.
    std::unique_ptr<HeadlessHost> host;
    FirebaseManager* manager = nullptr;

    /// Starts a fresh run: a new engine context with the manager created.
    void NewRun(bool developmentBuild = false) {
        // The old context has to go first. Assigning straight away would build the new host while
        // the previous one was still alive.
        host.reset();
        host = services_test::CurlHost({.frameTime = 1.0 / 60.0, .seed = 1, .dataFolder = data.Path()});
        // No probe runs here: the network is taken as there, so crash reports are delivered.
        sdk::NetworkStatus::SetReachable(true);
        manager = SceneObject::Create("Firebase")->AddComponent<FirebaseManager>();
        // Set before any frame of the new run is stepped, so the whole start chain runs with the
        // chosen mode.
        manager->developmentBuild = developmentBuild;
    }
    bool RunUntilFetched() {
        return StepUntilWithin(*host, [&] { return manager->remoteValuesFetched; });
    }
};

TEST_F(Firebase, ASuccessfulFetchIsActivatedAndEveryHandlerRunsOnceAFrameLater) {
    LogCapture log;
    NewRun();
    int early = 0;
    int late = 0;
    int64_t handlerFrame = 0;
    FirebaseManager::RegisterRemoteFetchHandler([&](FirebaseManager& firebase) {
        EXPECT_EQ(&firebase, manager);
        ++early;
        handlerFrame = Time::frameCount();
    });
    ASSERT_TRUE(RunUntilFetched());
    const int64_t fetchedFrame = Time::frameCount();
    // The fetched flag is already up here but the handler has not run yet. The second handler is
    // registered inside this gap, which shows that a registration after the fetch is served too.
    EXPECT_EQ(early, 0);
    FirebaseManager::RegisterRemoteFetchHandler([&](FirebaseManager&) { ++late; });
    host->StepFrames(5);
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 1);
    EXPECT_GT(handlerFrame, fetchedFrame);

    EXPECT_TRUE(manager->firebaseInitialized);
    EXPECT_EQ(FirebaseManager::GetRemoteValue(RemoteConstants::INTER_DELAY_KEY).DoubleValue(), 45.0);
    // The source is checked as well as the number, because a value alone does not say where it
    // came from.
    EXPECT_EQ(FirebaseManager::GetRemoteValue(RemoteConstants::INTER_DELAY_KEY).source(),
              sdk::ValueSource::Remote);
    // Keys the service does not hold answer their built-in default.
    EXPECT_EQ(FirebaseManager::GetRemoteValue(RemoteConstants::INTER_INIT_DELAY_KEY).DoubleValue(), 150.0);
    EXPECT_EQ(FirebaseManager::GetRemoteValue(RemoteConstants::ECONOMY_CONFIG_KEY).StringValue(), "{}");
    EXPECT_TRUE(manager->errorsAsExceptions);

    std::vector<std::string> chain;
    for (const auto& line : log.Messages()) {
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test. The prefix is 18 characters long, and the next 24 are kept: enough to tell
        // the steps apart without repeating whole messages. Shorter messages such as "Defaults
        // set." are kept entire.
        if (line.rfind("FirebaseManager | ", 0) == 0) {
            chain.push_back(line.substr(18, 24));
        }
    }
    EXPECT_THAT(chain,
                ::testing::ElementsAre("Firebase initialized. Na", "Initializing RemoteConfi",
                                       "Defaults set.", "Fetch complete.", "Remote data loaded and r"));
}

TEST_F(Firebase, AFailedFetchStopsAfterFetchCompleteAndNoHandlerEverRuns) {
    struct Case {
        const char* what;
        std::function<void()> breakIt;
    };
    // The loop does not undo a case before the next one, so the order matters: stopping the
    // emulator comes last, as nothing here starts it again. The first case cuts the JSON off after
    // the colon, which leaves it unparsable.
    const std::vector<Case> cases{
        {"broken remote file",
         [&] { services_test::WriteFile(services.configFile, "{\"interstitial_delay\": "); }},
        {"services off", [] { sdk::ServicesConfig::TurnOff(); }},
        {"services gone", [&] { services.emulator->Stop(); }},
    };
    for (const auto& c : cases) {
        c.breakIt();
        // A new capture for each case, so the wait below cannot be satisfied by the "Fetch
        // complete." line of the previous case.
        LogCapture log;
        NewRun(true);
        int calls = 0;
        FirebaseManager::RegisterRemoteFetchHandler([&](FirebaseManager&) { ++calls; });
        ASSERT_TRUE(StepUntilWithin(*host, [&] { return log.Contains("FirebaseManager | Fetch complete."); }))
            << c.what;
        // "Fetch complete." is logged for a failed fetch as well, so its presence proves nothing
        // about success. The extra 120 frames, two seconds at this frame time, give a wrongly
        // scheduled handler the chance to show itself.
        host->StepFrames(120);
        EXPECT_EQ(calls, 0) << c.what;
        EXPECT_FALSE(manager->remoteValuesFetched) << c.what;
        EXPECT_FALSE(log.Contains("Remote data loaded")) << c.what;
        EXPECT_EQ(FirebaseManager::GetRemoteValue(RemoteConstants::INTER_DELAY_KEY).DoubleValue(), 90.0)
            << c.what;
        EXPECT_EQ(FirebaseManager::GetRemoteValue(RemoteConstants::INTER_INIT_DELAY_KEY).DoubleValue(), 150.0)
            << c.what;
    }
}

TEST_F(Firebase, FetchedValuesServeLaterRunsWithinTheExpiryButDevelopmentBuildsAlwaysFetch) {
    NewRun();
    ASSERT_TRUE(RunUntilFetched());
    EXPECT_TRUE(std::filesystem::exists(data / "remote_config_cache.json"));

    // The service now says 30, yet the second run still reads 45 from the stored values, and its
    // fetched flag goes up all the same. Only the development run below sees 30.
    services_test::WriteFile(services.configFile, R"({"interstitial_delay": 30})");
    NewRun();
    ASSERT_TRUE(RunUntilFetched());
    EXPECT_EQ(FirebaseManager::GetRemoteValue(RemoteConstants::INTER_DELAY_KEY).DoubleValue(), 45.0);

    NewRun(true);
    ASSERT_TRUE(RunUntilFetched());
    EXPECT_EQ(FirebaseManager::GetRemoteValue(RemoteConstants::INTER_DELAY_KEY).DoubleValue(), 30.0);
}

TEST_F(Firebase, ErrorLinesReachTheCrashReportsAsLogLinesUntilTheRemoteSwitchMakesThemExceptions) {
    NewRun(true);
    ASSERT_TRUE(host->StepUntil([&] { return manager->crashReporter() != nullptr; }, 60));
    // A precondition for the test: the switch arrives with the remote values, so the first error
    // must be logged before the fetch ends to count as a log line.
    ASSERT_FALSE(manager->remoteValuesFetched);
    Log::Error("early trouble");
    ASSERT_TRUE(RunUntilFetched());
    Log::Error("late trouble");
    Log::Warning("not forwarded");

    std::string reports;
    ASSERT_TRUE(StepUntilWithin(*host, [&] {
        // The reports are requested only once the reporter's queue is empty; asking sooner could
        // miss a line still waiting to be delivered.
        if (manager->crashReporter()->QueuedCount() > 0) {
            return false;
        }
        reports = services_test::Exchange(*host, services_test::Get(services.Url("crash"))).body;
        return true;
    }));
    std::vector<std::pair<std::string, std::string>> kinds;
    std::istringstream lines(reports);
    // The emulator answers with one JSON object per line. The line break inside a message is
    // escaped in JSON, so it does not split a report. Exactly two reports are expected, which also
    // shows that the warning was not forwarded.
    for (std::string line; std::getline(lines, line);) {
        const auto report = engine::ParseJsonText(line);
        kinds.emplace_back(report.at("kind"), report.at("message"));
    }
    EXPECT_THAT(kinds, ::testing::ElementsAre(
                           std::pair<std::string, std::string>{"log", "Error: early trouble\nTrace: "},
                           std::pair<std::string, std::string>{"exception", "Error: late trouble\nTrace: "}));
}

TEST_F(Firebase, HandlersWithoutAManagerAreDroppedForGood) {
    int calls = 0;
    // The host is built by hand because NewRun would create the manager with it, and the handler
    // must be registered while there is none. The later manager completes its fetch without
    // calling it.
    host = services_test::CurlHost();
    FirebaseManager::RegisterRemoteFetchHandler([&](FirebaseManager&) { ++calls; });
    manager = SceneObject::Create("Firebase")->AddComponent<FirebaseManager>();
    ASSERT_TRUE(RunUntilFetched());
    host->StepFrames(5);
    EXPECT_EQ(calls, 0);
}

TEST(FirebaseDependencies, WithoutAnHttpClientThePlatformIsUnavailableAndNothingStarts) {
    LogCapture log;
    HeadlessHost host;
    auto* manager = SceneObject::Create("Firebase")->AddComponent<FirebaseManager>();
    // The chain ends at the dependency check: the platform flag stays false, remote config is not
    // begun and no crash reporter is created.
    host.StepFrames(10);
    EXPECT_TRUE(
        log.Contains("FirebaseManager | Could not resolve all Firebase dependencies: UnavailableMissing"));
    EXPECT_FALSE(manager->firebaseInitialized);
    EXPECT_FALSE(log.Contains("Initializing RemoteConfig..."));
    EXPECT_EQ(manager->crashReporter(), nullptr);
}

} // namespace
