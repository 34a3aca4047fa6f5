#pragma once

#include "game/toolkit/SingletonComponent.h"

namespace game {

/// A level-based progression record that a stage scene may carry beside the stage flow of GameManager:
/// it keeps its own keys and loads nothing itself.
class LevelBasedProgressionManager : public SingletonComponent<LevelBasedProgressionManager> {
public:
    static constexpr const char* lastPlayedLevelKey = "n_lastPlayedLevel";
    static constexpr const char* totalLevelsPlayedKey = "n_totalLevelsPlayed";
    static constexpr const char* levelsAreRandomizedKey = "n_levelsAreRandomized";
    static constexpr const char* firstLevelIndexKey = "n_firstLevelIndex";

    void OnLevelSuccess();

    /// The next level's build index: the following scene, or a random one once the build is played through.
    static int GetNextLevelIndex();
    static int GetTotalLevelsPlayed();
    /// Uniform from "n_firstLevelIndex" inclusive to the number of scenes exclusive.
    static int GetRandomizedLevelIndex();
    static bool AreLevelsRandomized();

protected:
    void Start() override;
};

} // namespace game
