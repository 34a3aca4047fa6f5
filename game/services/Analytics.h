#pragma once

#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "engine/routines/Routine.h"
#include "game/toolkit/SingletonComponent.h"

#include <string>
#include <string_view>

namespace game {

class GameServicesManager;

/// The analytics front of the game: starts the measurement SDKs in a fixed order and offers the static
/// operations the game reports its milestones with. Lives in the entry scene, kept across scene loads.
///
/// Start chain: wait until the services core has started and the network has been reached once; then
/// (after the ad-mediation SDK's start) the design-analytics, attribution and social SDKs start and
/// `SDKInitLaunchedEvent` is raised, on which the entry scene opens the game; the launch events follow
/// once design analytics, the services platform and attribution are up.
class Analytics : public SingletonComponent<Analytics> {
public:
    /// The launch event every start sends to attribution.
    static constexpr std::string_view LAUNCH_TOKEN = "mc5tjo";

    /// Raised once the measurement services have been started; the entry scene then loads the game.
    engine::Event<> SDKInitLaunchedEvent;
    /// Designer-set: the attribution SDK's application token per platform (Android's is used here).
    std::string adjustAndroidToken;
    std::string adjustIOSToken;
    /// Designer-set: the services core the chain waits for.
    engine::Ref<GameServicesManager> gameServices;
    /// Development builds start attribution in its sandbox environment.
    bool developmentBuild = false;

    // --- Reporting ---

    /// Writes "(Analytics) " + message to the log, "(Analytics - Not Initialized) " + message without an
    /// instance.
    static void Log(std::string_view message);
    /// A design event and a social app event named eventName, to the SDKs that have started; only logged
    /// without an instance.
    static void LogGenericEvent(std::string_view eventName);
    /// A completed stage with its 1-based number across the player's history; nothing without an instance.
    static void LogLevelCompleted(int levelIndex);
    /// A completed layer of stage levelIndex; stage 2's first and twelfth layers send their attribution
    /// tokens even without an instance.
    static void LogLayerCompleted(int levelIndex, int layerIndex);
    /// One attribution event with token (logged; sent only with an instance).
    static void LogAdjustEvent(std::string_view token);

    /// Whether the chain has raised SDKInitLaunchedEvent.
    bool launched() const { return launched_; }
    /// Whether the launch events have been sent.
    bool launchEventsSent() const { return launchEventsSent_; }

protected:
    /// Registers the component; a duplicate says so and stops.
    void Awake() override;
    /// Runs the start chain.
    void Start() override;
    /// Back in the foreground: the social SDK hears of the activation.
    void OnApplicationPause(bool paused) override;

private:
    engine::Routine StartChain();
    /// Continues the chain once the ad-mediation SDK has finished starting, successfully or not.
    void AfterAppLovinInit();
    engine::Routine LaunchRoutine();

    bool launched_ = false;
    bool launchEventsSent_ = false;
};

} // namespace game
