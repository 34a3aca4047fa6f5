// The game's own entry scene against a services emulator on the loopback interface: the start chain, a
// network lost and found during play, and remote values that change the game.

#include "engine/backend/HeadlessHost.h"
#include "engine/core/SceneObject.h"
#include "engine/net/HttpModule.h"
#include "engine/net/curl/CurlHttpClient.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "game/flow/GameManager.h"
#include "game/roads/RoadManager.h"
#include "game/scenes/GameBuild.h"
#include "game/services/FirebaseManager.h"
#include "game/services/InternetReachabilityManager.h"
#include "game/services/RemoteConstants.h"
#include "game/upgrades/AddButtonManager.h"
#include "tests/game/scenes/StageFixtures.h"
#include "tests/sdk/ServicesTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

namespace SceneManager = engine::SceneManager;

/// The shipped remote configuration with `key` set to `jsonValue`.
std::string ShippedConfigWith(const std::string& key, const std::string& jsonValue) {
    std::ifstream in(game::test::ContentFolder() / "remote_config.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::ordered_json config = nlohmann::ordered_json::parse(text.str());
    // The value is parsed as JSON, so a string needs its own quotes inside the argument, while
    // 90.0 is passed as it is. A key already present is replaced.
    config[key] = nlohmann::ordered_json::parse(jsonValue);
    return config.dump();
}

/// The game's build list in a headless context whose requests go to the emulator in lockstep.
struct GameAgainstEmulator {
    // Declared before the host, whose initialiser reads its path, and destroyed after it, so the
    // folder outlasts the engine that uses it.
    engine::test::TempFolder data;
    engine::HeadlessHost host{{.seed = 3, .dataFolder = data.Path()}};
    game::GameBuild build = game::MakeGameBuild(game::DefaultContentFolder());

    GameAgainstEmulator() {
        // Lockstep is set before the entry scene loads, so that it covers the first probe too.
        engine::Http::Install(host.engine(), std::make_unique<engine::CurlHttpClient>()).SetLockstep(true);
        SceneManager::SetBuildList(build.scenes);
        SceneManager::LoadScene(0);
    }

    static int Active() { return SceneManager::GetActiveScene().buildIndex(); }
    static bool PromptShown() {
        // The probe object does not exist until the entry scene has made it; until then the prompt
        // counts as not shown.
        const game::InternetReachabilityManager* probe = game::InternetReachabilityManager::instance.Get();
        return probe != nullptr && probe->canvas && probe->canvas->activeSelf();
    }
};

// Holds the probe down for ten seconds, in which the entry scene must stay and show its prompt,
// then lets it succeed and expects stage 1 within five seconds.
TEST(ServicesRun, TheStageOpensOnlyAfterTheFirstGoodProbe) {
    services_test::EmulatorFixture services(ShippedConfigWith("interstitial_delay", "90.0"));
    services.emulator->SetProbeDown(true);
    GameAgainstEmulator game;

    game.host.StepSeconds(10);
    EXPECT_EQ(game.Active(), 0) << "no network, no stage";
    EXPECT_TRUE(game.PromptShown()) << "the prompt comes with the fourth failed probe";
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << "nothing to pause in the entry scene";

    services.emulator->SetProbeDown(false);
    ASSERT_TRUE(game.host.StepUntil([] { return GameAgainstEmulator::Active() == 1; }, 5 * 60));
    EXPECT_FALSE(game.PromptShown());
}

// Stops the emulator in the middle of a stage and starts another in its place: the prompt and a
// time scale of 0 must come with the loss and go with the return, without leaving the stage.
TEST(ServicesRun, AnEmulatorStoppedDuringPlayPausesTheGameAndOneStartedAgainResumesIt) {
    auto services = std::make_unique<services_test::EmulatorFixture>();
    GameAgainstEmulator game;
    ASSERT_TRUE(game.host.StepUntil([] { return game::RoadManager::IsStageReady(); }, 10 * 60));
    game::GameManager::instance->StartGame();
    const int port = services->emulator->port();

    // The wait below allows 25 x 60 frames, 25 seconds, for the 18 or so that the pause can take.
    services->emulator->Stop();
    // The next probe comes within 15 s; the fourth failure in a row, about 3 s later, pauses the game.
    ASSERT_TRUE(game.host.StepUntil([] { return GameAgainstEmulator::PromptShown(); }, 25 * 60));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    const double paused = engine::Time::time();
    // The host goes on stepping at time scale 0. The probe has to keep running in that state, or
    // the game could never notice that the network is back.
    game.host.StepSeconds(3);
    EXPECT_DOUBLE_EQ(engine::Time::time(), paused) << "game time stands still";

    // Must have the old port: the services still point at the first emulator's URL and nothing
    // here sets a new one.
    sdk::ServicesEmulator again(
        {.port = port, .configFile = services->configFile, .dataFolder = services->dataFolder});
    std::string error;
    ASSERT_TRUE(again.Start(&error)) << error;
    ASSERT_TRUE(game.host.StepUntil([] { return !GameAgainstEmulator::PromptShown(); }, 5 * 60));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(game.Active(), 1) << "play goes on where it stopped";
    again.Stop();
}

// Follows two values from the emulator's configuration into the game: a plain number read by key,
// and an economy table that arrives as JSON text inside a JSON string and has to be parsed a
// second time.
TEST(ServicesRun, RemoteValuesAndTheEconomyPayloadOfTheEmulatorReachTheGame) {
    nlohmann::ordered_json config = nlohmann::ordered_json::parse(ShippedConfigWith(
        "economy_config", R"("{\"data\": [{\"name\": \"AddEconomy\", \"cost\": 77, \"multiplier\": 1}]}")"));
    config["interstitial_delay"] = 45.0;
    services_test::EmulatorFixture services(config.dump());
    GameAgainstEmulator game;
    // The button manager and the stage must both exist before their values can be read.
    ASSERT_TRUE(game.host.StepUntil(
        [] { return game::AddButtonManager::instance && game::RoadManager::IsStageReady(); }, 10 * 60));
    game.host.StepFrames(5);

    ASSERT_TRUE(game::FirebaseManager::instance && game::FirebaseManager::instance->remoteValuesFetched);
    EXPECT_DOUBLE_EQ(
        game::FirebaseManager::GetRemoteValue(game::RemoteConstants::INTER_DELAY_KEY).DoubleValue(), 45.0);
    // The _remote ending tells the table built from the payload from the shipped one.
    EXPECT_EQ(game::AddButtonManager::instance->economyDataSO.name, "AddEconomy_remote");
    // With the payload's cost of 77 the price is 154.
    EXPECT_EQ(game::AddButtonManager::instance->CurrentPrice(), 77 * 2)
        << "the remote table prices the button";
}

} // namespace
