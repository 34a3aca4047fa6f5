/*
 * Drives the connection watcher with scripted answers and checks when it probes, when it shows the
 * prompt and when it pauses the game. It has an initial phase, which shows the prompt without
 * pausing, and a monitoring phase after the first success, which stops the time scale and later
 * restores it. Tests flip one flag to go on or offline, step frames until enough probes have gone
 * out, and compare their recorded real times. Further tests cover the reading of server files and
 * the shipped list, and the last one repeats an outage against the emulator over real HTTP.
 */
#include "game/services/InternetReachabilityManager.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "engine/net/HttpModule.h"
#include "engine/net/ScriptedHttpClient.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/services/NoConnectionPrompt.h"
#include "sdk/ServicesTestSupport.h"
#include "tests/game/scenes/StageFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using game::InternetReachabilityManager;

namespace {

// The number at the end of each address equals its index, so a recorded address shows directly
// which position of the list was used.
const std::vector<std::string> SERVERS{"http://probe.test/0", "http://probe.test/1", "http://probe.test/2",
                                       "http://probe.test/3", "http://probe.test/4", "http://probe.test/5",
                                       "http://probe.test/6", "http://probe.test/7"};

/// A manager with its prompt on a scripted network: `online` decides every probe's answer, and each probe
/// is recorded with the real time it went out and whether it failed.
class Reachability : public ::testing::Test {
protected:
    struct Probe {
        std::string url;
        double realTime = 0;
        bool failed = false;
    };

    HeadlessHost host;
    services_test::ServicesConfigGuard configGuard;
    bool online = true;
    std::vector<Probe> probes;
    InternetReachabilityManager* manager = nullptr;
    game::NoConnectionPrompt prompt;

    void SetUp() override {
        // The answer is fixed and recorded at the moment a probe is sent. Changing `online`
        // afterwards affects only later probes, and Failed() counts a probe as soon as it goes
        // out, before the manager has handled the result.
        Http::Install(host.engine(), std::make_unique<ScriptedHttpClient>([this](const HttpRequest& request) {
                          EXPECT_EQ(request.method, HttpMethod::Head);
                          probes.push_back({request.url, host.engine().time().realtimeSinceStartup, !online});
                          return online ? HttpResponse::Ok() : HttpResponse::Status(503);
                      }));
        // The override has to be in place before Create, which builds the manager that uses it. It
        // is static, so TearDown clears it to keep it from reaching later tests.
        InternetReachabilityManager::SetServerListOverride(SERVERS);
    }
    void TearDown() override { InternetReachabilityManager::SetServerListOverride(std::nullopt); }

    void Create(bool developmentBuild = false) {
        prompt = game::BuildNoConnectionPrompt(host.engine().activeScene());
        manager = SceneObject::Create("Reachability")->AddComponent<InternetReachabilityManager>();
        // The prompt is wired up before the first frame, so the manager has its canvas and text
        // when the first result arrives.
        manager->canvas = prompt.canvas;
        manager->lastStatusText = prompt.statusText;
        manager->developmentBuild = developmentBuild;
    }
    bool PromptShown() const { return prompt.canvas->activeSelf(); }
    size_t Failed() const {
        return static_cast<size_t>(
            std::count_if(probes.begin(), probes.end(), [](const Probe& p) { return p.failed; }));
    }
    /// Steps until the probe count reaches n (at most a minute of frames).
    bool StepToProbe(size_t n) {
        return host.StepUntil([&] { return probes.size() >= n; }, 60 * 60);
    }
    /// Past the first success and the monitoring phase's first probe.
    void ComeOnline() {
        Create();
        ASSERT_TRUE(StepToProbe(2));
        // The second probe has only just been sent when the wait ends; one more frame follows
        // before the flag is checked.
        host.Step();
        ASSERT_TRUE(InternetReachabilityManager::reachable);
    }
};

TEST_F(Reachability, FirstSuccessEndsTheInitialPhaseThenProbesEveryFifteenRealSeconds) {
    LogCapture log;
    Create();
    EXPECT_FALSE(InternetReachabilityManager::reachable);
    // Waiting for the log line and not for a probe count makes sure the first result has been
    // handled, not merely requested.
    ASSERT_TRUE(host.StepUntil([&] { return log.Contains("Initial connection successful."); }, 60));
    EXPECT_TRUE(InternetReachabilityManager::reachable);
    EXPECT_NEAR(probes.front().realTime, 0.25, 0.1);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "IntrReachMgr | Initial connection successful."));
    EXPECT_FALSE(PromptShown());

    ASSERT_TRUE(StepToProbe(4));
    // The monitoring phase's first probe follows at once, then the success pause is real time, not
    // scaled: a paused game still probes.
    Time::SetTimeScale(0);
    // The time scale was set to 0 right after the fourth probe, so the whole pause before the
    // fifth passes in a stopped game. A wait in scaled seconds would never end here and the step
    // limit would run out.
    ASSERT_TRUE(StepToProbe(5));
    EXPECT_NEAR(probes[1].realTime - probes[0].realTime, 0.0, 0.1);
    EXPECT_NEAR(probes[3].realTime - probes[2].realTime, 15.0, 0.1);
    EXPECT_NEAR(probes[4].realTime - probes[3].realTime, 15.0, 0.1);
}

TEST_F(Reachability, CursorGoesRoundTheListInOrderAndWraps) {
    online = false;
    Create();
    ASSERT_TRUE(StepToProbe(10));
    // Ten probes over eight servers: probes 8 and 9 go to servers 0 and 1 again, and the cursor is
    // left at 2, the next one to use. Failures move it on just as successes do.
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(probes[i].url, SERVERS[i % 8]) << i;
    }
    EXPECT_EQ(manager->serverCursor, 2);
}

TEST_F(Reachability, NoNetworkAtStartShowsThePromptAfterThreeFailuresWithoutPausing) {
    online = false;
    Create();
    ASSERT_TRUE(host.StepUntil([&] { return PromptShown(); }, 60 * 10));
    // Shown after the third failure, as the fourth probe goes out.
    EXPECT_EQ(probes.size(), 4u);
    // The time scale is untouched in this phase, before and after the connection returns, in
    // contrast to a loss during play.
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_THAT(prompt.statusText->text(), ::testing::MatchesRegex("HTTP 503 - [0-9]+\\.[0-9]+"));
    // The initial phase waits scaled seconds between probes: it is the entry scene's wait, not a pause.
    EXPECT_NEAR(probes[2].realTime - probes[1].realTime, 1.0, 0.1);

    online = true;
    ASSERT_TRUE(host.StepUntil([] { return InternetReachabilityManager::reachable; }, 60 * 5));
    // The reachable flag can be up before the prompt is hidden, so one more frame is stepped
    // before checking the canvas.
    host.Step();
    EXPECT_FALSE(PromptShown());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(Reachability, OneFailedProbeDuringPlayIsRiddenOutAndTheRhythmReturns) {
    ComeOnline();
    online = false;
    // The count doubles as the index of the next probe. With 2 probes sent so far, probes[2] is
    // the failure, probes[3] the success a second later and probes[4] the one after the normal
    // fifteen seconds.
    const size_t before = probes.size();
    ASSERT_TRUE(StepToProbe(before + 1));
    // Switched back as soon as the failing probe is out; its answer is already fixed, so exactly
    // one probe fails.
    online = true;
    ASSERT_TRUE(StepToProbe(before + 3));
    EXPECT_FALSE(PromptShown());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_NEAR(probes[before + 1].realTime - probes[before].realTime, 1.0, 0.1);      // FAIL_DELAY
    EXPECT_NEAR(probes[before + 2].realTime - probes[before + 1].realTime, 15.0, 0.1); // SUCCESS_DELAY
}

TEST_F(Reachability, TheFourthFailureDuringPlayPausesBehindThePromptAndASuccessRestoresTheTimeScale) {
    ComeOnline();
    // A scale other than 1 shows that the value from before the pause is restored, where a plain
    // reset to 1 would fail the last checks.
    Time::SetTimeScale(0.75f);
    online = false;
    // Counted as a difference, so that only failures from this outage are measured.
    const size_t before = Failed();
    ASSERT_TRUE(host.StepUntil([&] { return PromptShown(); }, 60 * 60));
    EXPECT_EQ(Failed() - before, 4u);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    EXPECT_FALSE(InternetReachabilityManager::reachable);

    // Still offline: the prompt stays, the pause too, probing goes on every second.
    const size_t shownAt = probes.size();
    // These two probes go out while the time scale is 0, so the retry delay during play must run
    // on real time. Otherwise the pause would keep the game from noticing the connection's return.
    ASSERT_TRUE(StepToProbe(shownAt + 2));
    EXPECT_TRUE(PromptShown());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);

    online = true;
    ASSERT_TRUE(host.StepUntil([&] { return !PromptShown(); }, 60 * 5));
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.75f);
    EXPECT_TRUE(InternetReachabilityManager::reachable);
}

TEST_F(Reachability, DevelopmentBuildsLogEveryResultAndNameTheAddress) {
    LogCapture log;
    online = false;
    Create(true);
    ASSERT_TRUE(StepToProbe(1));
    // The probe is recorded when it is sent, so a frame is needed before its result appears in the
    // log and the status text.
    host.Step();
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "IntrReachMgr | Result: ProtocolError\nSvr: http://probe.test/0"));
    EXPECT_THAT(prompt.statusText->text(),
                ::testing::MatchesRegex("Error:HTTP 503 - [0-9.]+\nSvr: http://probe.test/0"));
    online = true;
    // 120 frames, two seconds at sixty a second, leave room for the one-second delay after the
    // failure. The success then names server 1, because the failed probe moved the cursor on.
    ASSERT_TRUE(host.StepUntil([] { return InternetReachabilityManager::reachable; }, 120));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "IntrReachMgr | Result: Success\nSvr: http://probe.test/1"));
}

TEST_F(Reachability, WithTheServicesOffNothingIsSentAndNothingIsReachable) {
    sdk::ServicesConfig::TurnOff();
    Create();
    // Attempts count as failures even though no request leaves, so the prompt still appears. The
    // status text gives the switched-off services as the cause in place of an HTTP status.
    ASSERT_TRUE(host.StepUntil([&] { return PromptShown(); }, 60 * 10));
    EXPECT_TRUE(probes.empty());
    EXPECT_FALSE(InternetReachabilityManager::reachable);
    EXPECT_THAT(prompt.statusText->text(), ::testing::StartsWith("The online services are off - "));
}

TEST(ReachabilityServers, ProbeServerFilesAreReadAndABrokenOneGivesNoneWithAnErrorLine) {
    HeadlessHost host;
    engine::test::TempFolder folder;
    services_test::WriteFile(folder / "good.json", R"({"servers": ["https://a.test/", "https://b.test/"]})");
    // One entry of the wrong type voids the whole file: the valid first address is not returned
    // either, and the caller gets an empty list with an error line.
    services_test::WriteFile(folder / "bad.json", R"({"servers": ["https://a.test/", 3]})");
    EXPECT_EQ(InternetReachabilityManager::LoadProbeServers(folder / "good.json"),
              (std::vector<std::string>{"https://a.test/", "https://b.test/"}));
    LogCapture log(LogLevel::Error);
    EXPECT_TRUE(InternetReachabilityManager::LoadProbeServers(folder / "bad.json").empty());
    EXPECT_TRUE(log.Contains("IntrReachMgr | probe servers unavailable"));
}

TEST(ReachabilityServers, TheShippedListHasEightHttpsAddressesAndConsecutiveOnesDifferInProvider) {
    HeadlessHost host;
    const auto servers = InternetReachabilityManager::LoadProbeServers(
        (game::test::ContentFolder() / "probe_servers.json").string());
    // With no services address configured, the list passed in comes back unchanged. A configured
    // one would replace it, as the emulator test below shows.
    ASSERT_EQ(servers, InternetReachabilityManager::CurrentServerList(servers)) << "no services URL: these";
    ASSERT_EQ(servers.size(), 8u);
    // Reduces an address to a three-letter key for comparison. Names beginning with "gst" are
    // mapped to "goo", so those two count as one provider; an address matching no name is its own
    // key.
    const auto provider = [](const std::string& url) {
        for (const char* name : {"google", "gstatic", "microsoft", "msftconnecttest", "bing", "apple"}) {
            if (url.find(name) != std::string::npos) {
                return std::string(name).substr(0, 3) == "gst" ? std::string("goo")
                                                               : std::string(name).substr(0, 3);
            }
        }
        return url;
    };
    for (size_t i = 0; i < servers.size(); ++i) {
        EXPECT_EQ(servers[i].rfind("https://", 0), 0u) << servers[i];
        // The modulo also compares the last address with the first, since the cursor wraps round:
        // with eight servers, index 7 is checked against index 0.
        EXPECT_NE(provider(servers[i]), provider(servers[(i + 1) % servers.size()])) << servers[i];
    }
}

TEST(ReachabilityWithEmulator, LosingTheServicesDuringPlayPausesTheGameUntilTheyAreBack) {
    services_test::EmulatorFixture services;
    auto host = services_test::CurlHost();
    auto prompt = game::BuildNoConnectionPrompt(host->engine().activeScene());
    auto* manager = SceneObject::Create("Reachability")->AddComponent<InternetReachabilityManager>();
    manager->canvas = prompt.canvas;
    manager->lastStatusText = prompt.statusText;
    // The emulator's probe address is the only server, already set before any frame is stepped.
    // Every probe therefore depends on the emulator.
    EXPECT_EQ(manager->serverList, (std::vector<std::string>{services.Url("probe")}));

    ASSERT_TRUE(services_test::StepUntilWithin(*host, [] { return InternetReachabilityManager::reachable; }));
    services.emulator->SetProbeDown(true);
    // The outage is noticed only at the next probe, which can be fifteen real seconds away after a
    // success; the retries then follow about a second apart.
    ASSERT_TRUE(services_test::StepUntilWithin(
        *host, [&] { return prompt.canvas->activeSelf(); }, 60));
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    EXPECT_THAT(prompt.statusText->text(), ::testing::StartsWith("HTTP 503 - "));

    services.emulator->SetProbeDown(false);
    ASSERT_TRUE(services_test::StepUntilWithin(
        *host, [&] { return !prompt.canvas->activeSelf(); }, 30));
    // Play began at the normal scale of 1, so that is the value the manager puts back.
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

} // namespace
