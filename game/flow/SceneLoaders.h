#pragma once

#include "engine/core/Component.h"

namespace game {

/// Opens the stage the player last played ("n_lastPlayedStage") once the entry scene's start-up delay
/// is over. Sits beside EntrySceneHandler.
class TargetSceneLoader : public engine::Component {
public:
    int targetIndex = 0;

    void OnLoadingFinished();

protected:
    void Awake() override;
};

/// Opens the next level of the level-based progression ("n_lastPlayedLevel").
class LevelBasedProgressionLoader : public engine::Component {
public:
    explicit LevelBasedProgressionLoader(int firstSceneIndex = 1) : firstSceneIndex(firstSceneIndex) {}

    int firstSceneIndex;

    void OnLoadingFinished();

protected:
    void Awake() override;
};

/// Opens the tutorial scene until the tutorial has been marked done, then the menu scene.
class TutorialSceneLoader : public engine::Component {
public:
    TutorialSceneLoader(int tutorialIndex = 1, int menuIndex = 2)
        : tutorialIndex(tutorialIndex), menuIndex(menuIndex) {}

    static constexpr const char* tutorialCompletedKey = "n_isTutorialCompleted";

    int tutorialIndex;
    int menuIndex;

    void OnLoadingFinished();
    /// Records that the tutorial is done: later starts open the menu scene.
    static void MarkTutorialDone();

protected:
    void Awake() override;
};

} // namespace game
