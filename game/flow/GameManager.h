#pragma once

#include "engine/events/Event.h"
#include "game/toolkit/SingletonComponent.h"

namespace game {

/// The level lifecycle of one stage scene: whether the level runs, the events that mark its start and
/// end, and the move to the next stage (which also keeps the stage counters in stored settings).
class GameManager : public SingletonComponent<GameManager> {
public:
    static constexpr const char* lastPlayedStageKey = "n_lastPlayedStage";
    static constexpr const char* randomizeStagesKey = "n_randomizeStages";
    static constexpr const char* cumulativeStagePlayedKey = "n_cumulativeStages";

    bool isLevelActive = false;
    bool isLevelSuccessful = false;

    engine::Event<> LevelStartedEvent;
    engine::Event<> LevelEndedEvent;
    engine::Event<> LevelSuccessEvent;
    engine::Event<> LevelFailedEvent;
    engine::Event<> LevelAboutToChangeEvent;

    /// Starts the level: `isLevelActive` true, then LevelStartedEvent.
    void StartGame();
    /// Ends the level: `isLevelActive` false, LevelEndedEvent, then LevelSuccessEvent or LevelFailedEvent.
    void EndGame(bool success);
    /// Counts the finished stage, reports it and loads the next one (random once the build has been
    /// played through).
    void NextStage();
    /// Loads the active stage again.
    void RestartStage();
    /// A uniformly random stage build index from 1 to the number of scenes - 1, both inclusive.
    int RandomStage() const;
    /// Erases the level-progress snapshot, raises LevelAboutToChangeEvent, then loads `targetScene`.
    void LoadScene(int targetScene);
    /// The 1-based number of the stage being played, across the player's history.
    static int GetTotalStagePlayed();

protected:
    void Awake() override;
    void Start() override;
};

} // namespace game
