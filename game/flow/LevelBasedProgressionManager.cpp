/*
 * Records the player's progress under its own stored keys each time GameManager reports a success.
 * It only works out and stores the next level's index and the running total; it loads no scene
 * itself.
 */
#include "game/flow/LevelBasedProgressionManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneManager.h"
#include "engine/settings/StoredSettings.h"
#include "game/flow/GameManager.h"

namespace game {

namespace {
engine::StoredSettings& Settings() {
    return engine::Engine::Current().settings();
}
} // namespace

void LevelBasedProgressionManager::Start() {
    if (GameManager::instance) {
        GameManager::instance->LevelSuccessEvent.Subscribe(this,
                                                           &LevelBasedProgressionManager::OnLevelSuccess);
    }
}

void LevelBasedProgressionManager::OnLevelSuccess() {
    Settings().SetInt(lastPlayedLevelKey, GetNextLevelIndex());
    // The total starts from 1 when nothing is stored, so the first success writes 2.
    Settings().SetInt(totalLevelsPlayedKey, Settings().GetInt(totalLevelsPlayedKey, 1) + 1);
}

int LevelBasedProgressionManager::GetNextLevelIndex() {
    if (!AreLevelsRandomized()) {
        // With 5 scenes, index 3 gives 4. Index 4 gives 5, which is out of range, so the flag is
        // stored and this call already falls through to a random level.
        const int next = engine::SceneManager::GetActiveScene().buildIndex() + 1;
        if (next < engine::SceneManager::sceneCountInBuildSettings()) {
            return next;
        }
        Settings().SetInt(levelsAreRandomizedKey, 1);
    }
    return GetRandomizedLevelIndex();
}

int LevelBasedProgressionManager::GetTotalLevelsPlayed() {
    return Settings().GetInt(totalLevelsPlayedKey, 1);
}

int LevelBasedProgressionManager::GetRandomizedLevelIndex() {
    // The stored first index keeps earlier scenes out of the draw; the upper bound is exclusive.
    return engine::Random::Range(Settings().GetInt(firstLevelIndexKey, 1),
                                 engine::SceneManager::sceneCountInBuildSettings());
}

bool LevelBasedProgressionManager::AreLevelsRandomized() {
    return Settings().GetInt(levelsAreRandomizedKey, 0) == 1;
}

} // namespace game
