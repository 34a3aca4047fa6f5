#include "game/flow/SceneLoaders.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/settings/StoredSettings.h"
#include "game/flow/EntrySceneHandler.h"
#include "game/flow/GameManager.h"

namespace game {

namespace {

engine::StoredSettings& Settings() {
    return engine::Engine::Current().settings();
}

template <class Loader> void ListenForStartDelay(Loader* loader) {
    auto* handler = loader->template GetComponent<EntrySceneHandler>();
    if (handler == nullptr) {
        engine::Log::Error("{} needs an EntrySceneHandler on '{}'", engine::TypeNameOf(*loader),
                           loader->name());
        return;
    }
    handler->StartDelayFinishedEvent.Subscribe(loader, &Loader::OnLoadingFinished);
}

/// Loads a stored stage index. An index the build no longer has (a stage removed in an update, a
/// tampered settings file) would leave the player in the entry scene for ever, so it falls back to the
/// first stage with an error line.
void LoadStoredIndex(int index, const char* key) {
    const int count = engine::SceneManager::sceneCountInBuildSettings();
    if (index < 1 || index >= count) {
        engine::Log::Error("Stored {} = {} is not a stage of this build (1..{}); opening stage 1", key, index,
                           count - 1);
        index = 1;
    }
    engine::SceneManager::LoadScene(index);
}

} // namespace

// --- TargetSceneLoader ---

void TargetSceneLoader::Awake() {
    targetIndex = Settings().GetInt(GameManager::lastPlayedStageKey,
                                    engine::SceneManager::GetActiveScene().buildIndex() + 1);
    ListenForStartDelay(this);
}

void TargetSceneLoader::OnLoadingFinished() {
    LoadStoredIndex(targetIndex, GameManager::lastPlayedStageKey);
}

// --- LevelBasedProgressionLoader ---

void LevelBasedProgressionLoader::Awake() {
    Settings().SetInt("n_firstLevelIndex", firstSceneIndex);
    ListenForStartDelay(this);
}

void LevelBasedProgressionLoader::OnLoadingFinished() {
    LoadStoredIndex(Settings().GetInt("n_lastPlayedLevel", firstSceneIndex), "n_lastPlayedLevel");
}

// --- TutorialSceneLoader ---

void TutorialSceneLoader::Awake() {
    ListenForStartDelay(this);
}

void TutorialSceneLoader::OnLoadingFinished() {
    engine::SceneManager::LoadScene(Settings().GetInt(tutorialCompletedKey, 0) == 1 ? menuIndex
                                                                                    : tutorialIndex);
}

void TutorialSceneLoader::MarkTutorialDone() {
    Settings().SetInt(tutorialCompletedKey, 1);
}

} // namespace game
