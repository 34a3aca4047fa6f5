#pragma once

#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "engine/routines/Routine.h"
#include "game/toolkit/SingletonComponent.h"

#include <string_view>

namespace game {

class GameServicesManager;

/// The analytics front of the game: every reporting operation of the game goes through here, and the
/// entry scene waits for its launched event before it opens a stage.
///
/// Its start chain waits until the services core has started and the network has been reached once,
/// then raises `SDKInitLaunchedEvent`: without the network the game stays in the entry scene behind the
/// no-connection prompt. Events are reported as "(Analytics) " log lines until the measurement back-ends
/// that receive them are started in that chain.
class Analytics : public SingletonComponent<Analytics> {
public:
    /// Raised once the measurement services have been started; the entry scene then loads the game.
    engine::Event<> SDKInitLaunchedEvent;
    /// Designer-set: the services core the chain waits for.
    engine::Ref<GameServicesManager> gameServices;

    /// Writes "(Analytics) " + message to the log.
    static void Log(std::string_view message);
    /// Reports a free-form design event; logged, then sent to the back-ends that are up.
    static void LogGenericEvent(std::string_view eventName);
    /// Reports a completed stage with its 1-based number across the player's history.
    static void LogLevelCompleted(int levelIndex);

    bool launched() const { return launched_; }

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine StartChain();

    bool launched_ = false;
};

} // namespace game
