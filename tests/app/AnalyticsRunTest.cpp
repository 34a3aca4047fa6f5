// The game's events at a services emulator on the loopback interface: what a played stage reports, what
// survives an emulator that goes away and a game that is killed, and the notification permission asked
// once in an installation's life.

#include "app/bot/AutoplayBot.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/log/LogCapture.h"
#include "engine/net/HttpModule.h"
#include "engine/net/curl/CurlHttpClient.h"
#include "engine/scene/SceneManager.h"
#include "engine/serialize/JsonText.h"
#include "engine/settings/StoredSettings.h"
#include "engine/ui/Button.h"
#include "game/roads/RoadManager.h"
#include "game/scenes/GameBuild.h"
#include "game/services/Analytics.h"
#include "game/services/FirebaseManager.h"
#include "game/services/NotificationPermissionRequester.h"
#include "sdk/analytics/EventAnalytics.h"
#include "sdk/messaging/Messaging.h"
#include "sdk/platform/NotificationPermission.h"
#include "tests/sdk/ServicesTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using nlohmann::ordered_json;
namespace SceneManager = engine::SceneManager;

/// Every record the emulator stored in its events file, oldest first.
std::vector<ordered_json> StoredEvents(const std::string& servicesFolder) {
    // A file that does not exist yet gives an empty list, because getline fails at once on a
    // stream that did not open.
    std::vector<ordered_json> events;
    std::ifstream in(servicesFolder + "/events.jsonl");
    for (std::string line; std::getline(in, line);) {
        events.push_back(engine::ParseJsonText(line));
    }
    return events;
}

/// "sdk name" of each stored record, with its parameters or its status where it has them.
std::vector<std::string> Describe(const std::vector<ordered_json>& events) {
    std::vector<std::string> out;
    for (const ordered_json& event : events) {
        // at() throws when a record has no sdk or name, so a malformed record fails the test
        // instead of being skipped.
        std::string line = event.at("sdk").get<std::string>() + " " + event.at("name").get<std::string>();
        if (event.contains("parameters")) {
            // dump() without an indent writes no spaces and ordered_json keeps the order of the
            // keys, so the expected strings must match to the character, as in LayerCompleted
            // {"LevelIndex":1,"LayerIndex":2}.
            line += " " + event.at("parameters").dump();
        }
        if (event.contains("status")) {
            line += " " + event.at("status").get<std::string>();
        }
        out.push_back(line);
    }
    return out;
}

std::size_t CountOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

/// The shipped game in a headless context on `dataFolder`, its requests to the services in lockstep, the
/// permission dialog answered as `answer`, and the bot ready to play.
struct Game {
    // Declared first and so destroyed last: the bot and the build list go while the engine still
    // exists.
    engine::HeadlessHost host;
    game::GameBuild build = game::MakeGameBuild(game::DefaultContentFolder());
    std::unique_ptr<app::AutoplayBot> bot;

    explicit Game(const std::string& dataFolder, sdk::PermissionAnswer answer = sdk::PermissionAnswer::Allow)
        : host({.seed = 5, .dataFolder = dataFolder}) {
        // The HTTP client and the permission answer have to be in place before the entry scene is
        // loaded below, since its start-up already uses both.
        engine::Http::Install(host.engine(), std::make_unique<engine::CurlHttpClient>()).SetLockstep(true);
        sdk::NotificationPermission::Get().configuredAnswer = answer;
        SceneManager::SetBuildList(build.scenes);
        bot = std::make_unique<app::AutoplayBot>(app::AutoplayBot::Options{});
        SceneManager::LoadScene(0);
    }

    /// Plays frames with the bot until done (checked every `every` frames) or the bound.
    template <class Done> bool PlayUntil(int maxFrames, Done done, int every = 1) {
        // The bot acts after each step and done is asked after the bot, on multiples of `every`
        // only. With every = 60 and a bound of 108000 frames, done runs at most 1800 times.
        for (int frame = 1; frame <= maxFrames; ++frame) {
            host.Step();
            bot->AfterFrame();
            if (frame % every == 0 && done()) {
                return true;
            }
        }
        return false;
    }

    bool StageReady() {
        // The bound is 20 x 60 frames, 20 seconds at 60 frames a second.
        return PlayUntil(20 * 60, [] { return game::RoadManager::IsStageReady(); });
    }
};

/// An emulator of its own on `servicesFolder`, the services pointed at it.
std::unique_ptr<sdk::ServicesEmulator> StartEmulator(const std::string& servicesFolder,
                                                     const std::string& config, int port = 0) {
    // A caller that restarts an emulator passes the earlier port, so that it comes back at the
    // same address.
    auto emulator = std::make_unique<sdk::ServicesEmulator>(
        sdk::ServicesEmulatorConfig{.port = port, .configFile = config, .dataFolder = servicesFolder});
    std::string error;
    if (!emulator->Start(&error)) {
        // ASSERT macros work only in functions that return void, so a failed start leaves this
        // helper as an exception with the emulator's reason.
        throw std::runtime_error(error);
    }
    sdk::ServicesConfig::UseUrl(emulator->url());
    sdk::ServicesConfig::SetSendGap(0); // the test waits for the records there
    sdk::ServicesConfig::SetPollSeconds(0);
    return emulator;
}

// Lets the bot play until the first layer of stage 2 is in the emulator's file, then compares the
// whole file with the records expected of each SDK. The wait is on the stored record, not on the
// game's state, so it ends only when the event has made the full trip.
TEST(AnalyticsRun, APlayedStageReportsItsLayersItsCompletionAndTheMilestoneTokensToEverySdk) {
    services_test::EmulatorFixture services;
    engine::test::TempFolder data;
    // Ask brings up the real dialog, which the bot has to answer; the checks on dialogsShown and
    // permission_state below rest on that.
    Game run(data.Path(), sdk::PermissionAnswer::Ask);
    engine::LogCapture log;
    ASSERT_TRUE(run.PlayUntil(
        30 * 60 * 60,
        [&] {
            // Each check reads and parses the whole events file again, which is why the wait asks
            // only every 60 frames.
            return CountOf(Describe(StoredEvents(services.dataFolder)),
                           R"(event_analytics LayerCompleted {"LevelIndex":2,"LayerIndex":1})") == 1;
        },
        60))
        << "the bot clears stage 1 and the first layer of stage 2";
    const std::vector<std::string> stored = Describe(StoredEvents(services.dataFolder));
    for (const char* expected : {
             "attribution session",
             "attribution mc5tjo",
             "design_analytics GameLaunched:First",
             R"(event_analytics GameLaunched {"FirstLaunch":"True"})",
             "social activate_app",
             "design_analytics LayerCompleted:1:1",
             "social LayerCompleted:1:1",
             R"(event_analytics LayerCompleted {"LevelIndex":1,"LayerIndex":1})",
             R"(event_analytics LayerCompleted {"LevelIndex":1,"LayerIndex":2})",
             R"(event_analytics LayerCompleted {"LevelIndex":1,"LayerIndex":3})",
             "design_analytics LevelCompleted:1",
             "social LevelCompleted:1",
             "design_analytics level_1 Complete",
             R"(event_analytics LevelCompleted {"LevelIndex":1})",
             "attribution gq2nfy",
             "attribution hz8bwk",
             "design_analytics LayerCompleted:2:1",
             "messaging token_registered",
         }) {
        // Exactly one: a missing record and a repeated one both fail, and the message names the
        // line.
        EXPECT_EQ(CountOf(stored, expected), 1u) << expected;
    }
    EXPECT_EQ(CountOf(stored, "social GameLaunched:First"), 0u) << "the launch is a design event only";
    // The file is oldest first, so comparing positions compares the order of arrival. A token that
    // is missing gives end(), which could pass as the later one; the counts above catch that case.
    const auto at = [&](const std::string& line) { return std::find(stored.begin(), stored.end(), line); };
    EXPECT_LT(at("attribution gq2nfy"), at("attribution hz8bwk"));
    EXPECT_EQ(sdk::NotificationPermission::Get().dialogsShown(), 1) << "the bot tapped Allow";
    // 1 is the stored value for Allow; the last test of this file has both values side by side.
    EXPECT_EQ(engine::Engine::Current().settings().GetInt("permission_state"), 1);

    // A message pushed to every installation reaches the game and is logged with its sender.
    ASSERT_EQ(services_test::Exchange(run.host, services_test::Post(services.Url("messaging/broadcast"),
                                                                    R"({"sender": "tester", "text": "hi"})"))
                  .statusCode,
              200);
    ASSERT_TRUE(run.PlayUntil(10 * 60, [&] { return log.Contains("Received a new message from: tester"); }));
    // The installation's messaging id must not appear in any captured log line, whatever wrote it.
    for (const std::string& line : log.Messages()) {
        EXPECT_EQ(line.find(sdk::Messaging::Get().installationId()), std::string::npos) << line;
    }
}

// Takes the emulator away from a running game, logs five numbered events into the gap and brings
// it back on the same port and folder. Each event must then be in the file exactly once, neither
// lost nor sent again.
TEST(AnalyticsRun, EventsLoggedWhileTheEmulatorIsDownArriveOnceEachWhenItIsBack) {
    auto services = std::make_unique<services_test::EmulatorFixture>();
    engine::test::TempFolder data;
    Game run(data.Path());
    ASSERT_TRUE(run.StageReady());
    ASSERT_TRUE(run.PlayUntil(10 * 60, [] { return game::Analytics::instance->launchEventsSent(); }));
    // The restart below takes this port again, so the game finds the emulator at the address it
    // had before.
    const int port = services->emulator->port();
    services->emulator->Stop();

    for (int marker = 1; marker <= 5; ++marker) {
        game::FirebaseManager::LogEvent("Marker", {{"N", marker}});
        // Four seconds after each marker spread the five over 20 simulated seconds of outage
        // instead of one burst.
        run.host.StepSeconds(4);
    }
    // At least five, not exactly five: the running game may have queued events of its own besides
    // the markers.
    EXPECT_GE(sdk::EventAnalytics::Get().queue().PendingCount(), 5u);

    auto again = StartEmulator(services->dataFolder, services->configFile, port);
    ASSERT_TRUE(services_test::StepUntilWithin(
        run.host, [] { return sdk::EventAnalytics::Get().queue().PendingCount() == 0; }, 60));
    // The queue is already empty here. The further 20 seconds give a late second delivery time to
    // reach the file before the records are counted.
    run.host.StepSeconds(20);
    const std::vector<std::string> stored = Describe(StoredEvents(services->dataFolder));
    for (int marker = 1; marker <= 5; ++marker) {
        EXPECT_EQ(CountOf(stored, fmt::format(R"(event_analytics Marker {{"N":{}}})", marker)), 1u) << marker;
    }
    EXPECT_EQ(CountOf(stored, R"(event_analytics GameLaunched {"FirstLaunch":"True"})"), 1u);
    again->Stop();
}

/// The child of the kill test: plays, logging one numbered event each frame, and is killed after `ticks`.
[[noreturn]] void PlayAndGetKilled(const std::string& dataFolder, const std::string& servicesFolder,
                                   const std::string& config, int ticks) {
    // The emulator runs in this process too, so the kill ends the game and its services together,
    // and the parent finds only what had reached the files by then.
    auto emulator = StartEmulator(servicesFolder, config);
    Game run(dataFolder);
    if (!run.StageReady() ||
        !run.PlayUntil(10 * 60, [] { return game::Analytics::instance->launchEventsSent(); })) {
        // _exit leaves without exit handlers or static destructors, which belong to the test
        // process this child was forked from. Code 3 tells the parent that play never began.
        _exit(3);
    }
    for (int tick = 1; tick <= ticks; ++tick) {
        // The event is logged before the step, so tick N is queued before the frame that follows
        // it runs.
        game::FirebaseManager::LogEvent("Tick", {{"Frame", tick}});
        run.host.Step();
        run.bot->AfterFrame();
    }
    // Batches are under way at this moment: some stored by the emulator, not yet acknowledged here.
    std::raise(SIGKILL);
    // Reached only if raise fails, since SIGKILL cannot be caught; it keeps the promise of
    // [[noreturn]].
    _exit(4);
}

// A forked child plays and kills itself while events are being sent; the parent then starts
// emulator and game on the same folders and lets the queue drain. The file must hold the events of
// both runs, without duplicates and with a gap of at most the child's last 60 ticks.
TEST(AnalyticsRun, AKilledGameLosesAtMostItsLastSecondOfEventsAndSendsNoneTwice) {
    // One tick a frame, so 300 ticks are five seconds of play.
    constexpr int TICKS = 300;
    engine::test::TempFolder folder;
    const std::string dataFolder = folder / "data";
    const std::string servicesFolder = folder / "services";
    const std::string config = folder / "remote_config.json";
    services_test::WriteFile(config, "{}");
    services_test::ServicesConfigGuard guard;

    // This test has started no emulator or game yet. That order matters, because fork carries only
    // the calling thread into the child and threads started earlier would be absent there.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Does not return, so the child cannot run on into the parent's half of the test.
        PlayAndGetKilled(dataFolder, servicesFolder, config, TICKS);
    }
    int status = 0;
    // Blocks until the child is gone, so the second emulator and game never share the folders with
    // the first.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Only death by SIGKILL counts as a proper first run. The message shows the child's exit code,
    // or -1 when another signal ended it.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the first run did not get to play (exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
        << ")";

    auto emulator = StartEmulator(servicesFolder, config);
    Game run(dataFolder);
    ASSERT_TRUE(run.StageReady());
    ASSERT_TRUE(services_test::StepUntilWithin(
        run.host,
        [] {
            // Both conditions are needed: an empty queue alone could be seen before this run has
            // logged its launch events.
            return game::Analytics::instance->launchEventsSent() &&
                   sdk::EventAnalytics::Get().queue().PendingCount() == 0;
        },
        60));

    const std::vector<ordered_json> events = StoredEvents(servicesFolder);
    std::set<std::string> ids;
    std::map<int, int> ticks;
    for (const ordered_json& event : events) {
        // The key joins SDK and id, so equal ids from two SDKs do not count as a repeat; insert
        // reports false when the key is already there.
        EXPECT_TRUE(
            ids.insert(event.at("sdk").get<std::string>() + "/" + event.at("id").get<std::string>()).second)
            << "stored twice: " << event.dump();
        if (event.at("name") == "Tick") {
            ++ticks[event.at("parameters").at("Frame").get<int>()];
        }
    }
    // Ticks 1 to 240 must all be there; 241 to 300 are the last second and may be lost. Indexing
    // the map gives 0 for a tick that was not stored, which fails the check.
    for (int tick = 1; tick <= TICKS - 60; ++tick) {
        EXPECT_EQ(ticks[tick], 1) << "tick " << tick;
    }
    // Goes over the stored ticks, those of the last second included: one that was lost has no
    // entry and passes, one that was stored twice fails.
    for (const auto& [tick, count] : ticks) {
        EXPECT_EQ(count, 1) << "tick " << tick;
    }
    const std::vector<std::string> stored = Describe(events);
    // True comes from the killed run and False from this one, so the note of the first launch
    // outlived the kill as well.
    EXPECT_EQ(CountOf(stored, R"(event_analytics GameLaunched {"FirstLaunch":"True"})"), 1u);
    EXPECT_EQ(CountOf(stored, R"(event_analytics GameLaunched {"FirstLaunch":"False"})"), 1u);
    EXPECT_EQ(CountOf(stored, "design_analytics GameLaunched:Regular"), 1u);
}

// For each answer the game starts twice on one data folder. The first start taps a button of the
// dialog; the second must act on the stored answer without showing it.
TEST(AnalyticsRun, ThePermissionIsAskedOnceAndItsAnswerRememberedForEveryLaterStart) {
    struct Case {
        const char* tap;
        // The value of permission_state after the tap: 1 for Allow, 2 for Don't Allow.
        int stored;
        bool messaging;
    };
    for (const Case c : {Case{"AllowButton", 1, true}, Case{"DontAllowButton", 2, false}}) {
        services_test::EmulatorFixture services;
        engine::test::TempFolder data;
        {
            // The inner scope ends this game before the next one opens the same folder, so the
            // later start can know the answer only from what was stored there.
            Game first(data.Path(), sdk::PermissionAnswer::Ask);
            ASSERT_TRUE(first.host.StepUntil(
                [] { return sdk::NotificationPermission::DialogButton(true) != nullptr; }, 20 * 60))
                << c.tap;
            // The first letter picks the button: AllowButton gives true, DontAllowButton gives
            // false.
            engine::Button* button = sdk::NotificationPermission::DialogButton(c.tap[0] == 'A');
            ASSERT_NE(button, nullptr);
            button->onClick.Invoke();
            // The answer is stored and the dialog closed within three frames of the click.
            first.host.StepFrames(3);
            EXPECT_EQ(engine::Engine::Current().settings().GetInt("permission_state"), c.stored) << c.tap;
            EXPECT_EQ(sdk::NotificationPermission::DialogButton(true), nullptr)
                << "the tap closed the dialog";
        }
        // Capturing begins before the second game is built, so the messages of its start-up are
        // included.
        engine::LogCapture log;
        Game later(data.Path(), sdk::PermissionAnswer::Ask);
        ASSERT_TRUE(later.host.StepUntil(
            [&] {
                // The instance is tested first because it is null until the scene has created it.
                return game::FirebaseManager::instance &&
                       !game::NotificationPermissionRequester::instance->requestPending() &&
                       log.Contains("Received notification request result");
            },
            20 * 60))
            << c.tap;
        // Ten more frames give a dialog that should not come the chance to show itself before the
        // count is checked.
        later.host.StepFrames(10);
        EXPECT_EQ(sdk::NotificationPermission::Get().dialogsShown(), 0) << c.tap;
        EXPECT_TRUE(log.Contains(fmt::format("Permission was asked previously, which was {}. Ignoring.",
                                             c.messaging ? "Granted" : "Denied")))
            << c.tap;
        // The remembered answer also decides about messaging: a token after Allow, none after
        // Don't Allow.
        EXPECT_EQ(sdk::Messaging::Get().HasToken(), c.messaging) << c.tap;
    }
}

} // namespace
