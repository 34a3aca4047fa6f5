#pragma once

#include "engine/scene/Scene.h"

#include <string_view>

namespace engine {
class SceneObject;
} // namespace engine

namespace game {

/// Names of the end panel's objects, for tests and the autoplay bot.
namespace EndingNames {
inline constexpr std::string_view CANVAS = "EndingCanvas";
inline constexpr std::string_view NEXT_LEVEL_BUTTON = "NextLevelButton";
inline constexpr std::string_view TIMER_TEXT = "TimerText";
inline constexpr std::string_view DESTROYED_TEXT = "DestroyedText";
} // namespace EndingNames

/// Drawing order of the end panel's canvas: above the HUD and the play area.
inline constexpr int ENDING_SORTING_ORDER = 50;

class EndingController;

/// Gives the stage's HUD its fade, which the end panel uses to hide it: a CanvasGroup on the HUD object
/// itself, a CanvasVisibilityController and the GameCanvasManager, reusing any it already has. With a
/// GameCanvasManager elsewhere already it warns and adds none.
void BindHudFade(engine::SceneObject& hud);

/// Builds the end panel as its own canvas above the HUD (sorting order 50, hidden until the level ends)
/// with its EndingController, LevelPassedAnimation and effects: a title, the time, the destroyed
/// breakables, a new-city notice and the "Next city" button "NextLevelButton". Expects the stage's
/// GameManager, LevelProgressSaver and GridManager. Returns the controller.
EndingController* BuildEndingPanel(engine::Scene& scene);

} // namespace game
