#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "game/scenes/StageScene.h"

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
/// The HUD's canvas object, built by the HUD installer; the end panel fades it out.
inline constexpr std::string_view HUD_CANVAS = "HudCanvas";
} // namespace EndingNames

/// Drawing order of the end panel's canvas: above the HUD and the play area.
inline constexpr int ENDING_SORTING_ORDER = 50;

/// Gives the stage's HUD its fade when the stage starts: finds the object named "HudCanvas" in its
/// own scene and puts a CanvasGroup (on the object itself), a CanvasVisibilityController and the
/// GameCanvasManager there, reusing any it already has. Without a HUD it does nothing.
class HudCanvasBinder : public engine::Component {
public:
    /// The HUD object found at start, or none.
    engine::Ref<engine::SceneObject> hud;

protected:
    void Start() override;
};

/// Stage installer: builds the end panel as its own canvas above the HUD (sorting order 50, hidden
/// until the level ends) with its EndingController, LevelPassedAnimation and effects: a title, the
/// time, the destroyed breakables, a new-city notice and the "Next city" button "NextLevelButton".
/// Expects the stage's GameManager, LevelProgressSaver and GridManager (any install order); a HUD
/// object named "HudCanvas" is optional and found when the stage starts.
void InstallEnding(engine::Scene& scene, const StageDef& stage, const StageSceneObjects& objects);

} // namespace game
