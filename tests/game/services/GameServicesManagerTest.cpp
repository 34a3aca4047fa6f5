/*
 * Checks that starting the online services reports its result once through the completion event,
 * and that the debug switch picks the environment. A shared helper creates the manager, configures
 * it and steps a few frames, and the tests then read the collected results. Each test sets the
 * services configuration before its host is built.
 */
#include "game/services/GameServicesManager.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "sdk/ServicesTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using game::GameServicesManager;

namespace {

// One entry per report received, so the length of the list shows how often the event fired. The
// manager pointer does not own the component.
struct Outcome {
    std::vector<bool> events;
    GameServicesManager* manager = nullptr;
};

Outcome StartServices(HeadlessHost& host, bool debugMode) {
    Outcome outcome;
    outcome.manager = SceneObject::Create("Services")->AddComponent<GameServicesManager>();
    outcome.manager->debugMode = debugMode;
    outcome.manager->InitializationCompletedEvent.Subscribe(
        [&events = outcome.events](bool ok) { events.push_back(ok); });
    host.StepFrames(5);
    return outcome;
}

TEST(GameServicesManager, StartsOnceInTheEnvironmentItsModeSelects) {
    for (const bool debugMode : {false, true}) {
        services_test::ServicesConfigGuard guard;
        // No emulator is started here: a configured address is enough for the start to succeed.
        sdk::ServicesConfig::UseUrl("http://127.0.0.1:9");
        HeadlessHost host;
        const Outcome outcome = StartServices(host, debugMode);
        EXPECT_EQ(outcome.events, std::vector<bool>{true});
        EXPECT_TRUE(outcome.manager->initialized);
        EXPECT_EQ(outcome.manager->environment(), debugMode ? "sandbox" : "production");
    }
}

TEST(GameServicesManager, ACoreThatCannotStartIsReportedOnceAndStaysDown) {
    services_test::ServicesConfigGuard guard;
    // With the services off the start ends as Faulted, which is reported as false and logged as an
    // error, not thrown at the caller.
    sdk::ServicesConfig::TurnOff();
    HeadlessHost host;
    LogCapture log(LogLevel::Error);
    const Outcome outcome = StartServices(host, false);
    EXPECT_EQ(outcome.events, std::vector<bool>{false});
    EXPECT_FALSE(outcome.manager->initialized);
    EXPECT_TRUE(log.Contains("GameServicesManager | Online services could not start: Faulted"));
    host.StepFrames(5);
    EXPECT_EQ(outcome.events.size(), 1u);
}

} // namespace
