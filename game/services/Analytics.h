#pragma once

#include "engine/events/Event.h"
#include "game/toolkit/SingletonComponent.h"

#include <string_view>

namespace game {

/// The analytics front of the game: every reporting operation of the game goes through here, and the
/// entry scene waits for its launched event before it opens a stage.
///
/// This is the first cut: it has no back-ends to start yet, so it raises `SDKInitLaunchedEvent` as soon
/// as it starts and reports events as "(Analytics) " log lines. The chain that starts the services and
/// the back-ends that receive the events replace the insides, not the operations.
class Analytics : public SingletonComponent<Analytics> {
public:
    /// Raised once the measurement services have been started; the entry scene then loads the game.
    engine::Event<> SDKInitLaunchedEvent;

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
    bool launched_ = false;
};

} // namespace game
