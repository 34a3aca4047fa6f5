/*
 * Keeps the running and result flags of a level, announces its start and end through events, and
 * picks the next scene to load. Progress lives in stored settings, so the stage count and the
 * switch to random stages outlast the scene. Both NextStage() and RestartStage() go through
 * LoadScene(), but only the former changes the counters.
 */
#include "game/flow/GameManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneManager.h"
#include "engine/settings/StoredSettings.h"
#include "game/ads/AdsManager.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/services/Analytics.h"

namespace game {

namespace {
engine::StoredSettings& Settings() {
    return engine::Engine::Current().settings();
}
} // namespace

void GameManager::Awake() {
    SingletonComponent::Awake();
    // Only missing keys are seeded, so a returning player's progress is not reset when a stage
    // loads.
    if (!Settings().HasKey(cumulativeStagePlayedKey)) {
        Settings().SetInt(cumulativeStagePlayedKey, 1);
    }
    if (!Settings().HasKey(lastPlayedStageKey)) {
        Settings().SetInt(lastPlayedStageKey, engine::SceneManager::GetActiveScene().buildIndex());
    }
}

void GameManager::Start() {
    AdsIntegration::AdsManager::SetBanner(true);
}

void GameManager::StartGame() {
    isLevelActive = true;
    LevelStartedEvent.Invoke();
}

void GameManager::EndGame(bool success) {
    // Both flags are set before any event, so listeners can already read the result.
    isLevelActive = false;
    isLevelSuccessful = success;
    LevelEndedEvent.Invoke();
    if (success) {
        LevelSuccessEvent.Invoke();
    } else {
        LevelFailedEvent.Invoke();
    }
}

void GameManager::NextStage() {
    // Read before the increment: finishing stage 7 reports 7 and stores 8.
    const int count = GetTotalStagePlayed();
    Analytics::LogLevelCompleted(count);
    Settings().SetInt(cumulativeStagePlayedKey, count + 1);

    int target = 0;
    if (Settings().GetInt(randomizeStagesKey, 0) != 0) {
        target = RandomStage();
    } else {
        const int current = engine::SceneManager::GetActiveScene().buildIndex();
        // With 5 scenes, indices 0 to 4, finishing index 3 leads to 4. Finishing 4 gives 4 + 1 ==
        // 5, so a random stage is drawn and the stored flag makes later calls random too.
        if (current + 1 == engine::SceneManager::sceneCountInBuildSettings()) {
            target = RandomStage();
            Settings().SetInt(randomizeStagesKey, 1);
        } else {
            target = current + 1;
        }
    }
    Settings().SetInt(lastPlayedStageKey, target);
    LoadScene(target);
}

void GameManager::RestartStage() {
    LoadScene(engine::SceneManager::GetActiveScene().buildIndex());
}

int GameManager::RandomStage() const {
    // Integer range [1, count): the last build index included, the entry scene never.
    return engine::Random::Range(1, engine::SceneManager::sceneCountInBuildSettings());
}

void GameManager::LoadScene(int targetScene) {
    LevelProgressSaver::EraseLevelProgress();
    LevelAboutToChangeEvent.Invoke();
    engine::SceneManager::LoadScene(targetScene);
}

int GameManager::GetTotalStagePlayed() {
    return Settings().GetInt(cumulativeStagePlayedKey, 1);
}

} // namespace game
