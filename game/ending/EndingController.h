#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "game/persistence/SaveData.h"

#include <string_view>

namespace engine {
class Button;
class Text;
} // namespace engine

namespace game {

class CanvasVisibilityController;
class UiParticleEffect;

/// The end panel of a stage: counts the stage's playing time (scaled time while the level is active,
/// kept in the level progress store so that it survives a restart to within five seconds), shows the
/// time and the number of destroyed breakables when the level ends, hides the HUD, and starts the next
/// stage from its button. Sits on the end panel's object next to its CanvasVisibilityController.
class EndingController : public engine::Component {
public:
    /// The level-progress key of the elapsed-time record.
    static constexpr std::string_view saveKey = "elapsedTime";
    /// Scaled seconds between two saves of the elapsed time.
    static constexpr float SAVE_INTERVAL = 5.0f;
    /// Longest time the panel shows; anything at or above it shows as CLAMPED_TIME (no hour part).
    static constexpr float MAX_SHOWN_TIME = 3599.0f;
    static constexpr float CLAMPED_TIME = 3595.0f;

    /// The saved record: {"timer": seconds}.
    struct SaveTime : SaveData {
        float timer = 0;
        RECORD_FIELDS_WITH_BASE(SaveTime, SaveData, timer)
    };

    // --- Designer values ---

    engine::Ref<engine::Button> nextLevelButton;
    engine::Ref<engine::Text> timerText;
    /// Shows the number of destroyed breakables.
    engine::Ref<engine::Text> resourcesText;
    engine::Ref<UiParticleEffect> confeti;
    engine::Ref<UiParticleEffect> sparcle;

    // --- State ---

    /// Seconds of scaled game time spent in the stage while the level was active.
    float elapsedTime = 0;
    /// The end panel's fade; the controller on the same object, taken when first enabled.
    engine::Ref<CanvasVisibilityController> canvasVisibility;
    /// The record that is saved.
    SaveTime saveTime;
    /// Scaled seconds since the last save.
    float saveTimer = 0;

    /// Raised after the panel has been filled and shown, for the reveal animation.
    engine::Event<> PanelShownEvent;

    /// Writes the elapsed time as "MMmin SSs" into timerText (3599 s or more shows "59min 55s").
    void UpdateTimerUI();
    /// The stage has ended: fills in the destroyed breakables and the time, hides the HUD, shows the
    /// panel and plays the effects.
    void ShowPanel();
    /// Hides the panel and starts the next stage.
    void OnClickedButton();

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    void LoadElapsedTime();
    bool firstEnableDone_ = false;
};

} // namespace game
