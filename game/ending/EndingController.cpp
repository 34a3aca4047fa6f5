/*
 * Counts active play time during a stage and presents it on the end panel. The first enable
 * restores the stored time, start hooks up the level-ended event and the button, and each frame of
 * an active level adds to the count and saves it at intervals. When the level ends, the texts are
 * filled in before the panel fades in, and the button then asks the GameManager for the next
 * stage. The GameManager, saver, grid and HUD are looked up through their instances at the moment
 * of use, and each may be absent.
 */
#include "game/ending/EndingController.h"

#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ending/GameCanvasManager.h"
#include "game/ending/UiParticleEffect.h"
#include "game/flow/GameManager.h"
#include "game/grid/GridManager.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/services/Logger.h"
#include "game/toolkit/CanvasVisibilityController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

// The comparison is by characters at compile time, so changing the key on one side only stops the
// build.
static_assert(EndingController::saveKey == LevelProgressKeys::ELAPSED_TIME,
              "the end panel keeps its time under the level-progress key list's name");

namespace {
const NamedLogger LOG("EndingController");
} // namespace

void EndingController::OnEnable() {
    // A later enable must not load the stored time over the newer count in memory, nor stop
    // effects that are already playing.
    if (firstEnableDone_) {
        return;
    }
    firstEnableDone_ = true;
    LoadElapsedTime();
    // The effects are part of the reveal; nothing may sparkle behind the hidden panel during play.
    if (UiParticleEffect* effect = confeti.Get()) {
        effect->Stop();
    }
    if (UiParticleEffect* effect = sparcle.Get()) {
        effect->Stop();
    }
    canvasVisibility = GetComponent<CanvasVisibilityController>();
    if (canvasVisibility == nullptr) {
        LOG.LogError(sceneObject().name() + " has no CanvasVisibilityController: the end panel cannot show");
    }
}

// With no saver, no record or a rejected one, elapsedTime keeps the value it had, 0 by default;
// saveTime is brought in line with it in every case.
void EndingController::LoadElapsedTime() {
    LevelProgressSaver* saver = LevelProgressSaver::instance.Get();
    if (saver == nullptr) {
        LOG.LogWarning("no LevelProgressSaver in the stage: the elapsed time starts at 0 and is not kept");
    } else if (std::optional<SaveTime> stored = saver->LoadLevelData<SaveTime>(saveKey)) {
        // A hand-edited or damaged record must not show nonsense on the end panel.
        if (std::isfinite(stored->timer) && stored->timer >= 0) {
            elapsedTime = stored->timer;
        } else {
            LOG.LogError(
                fmt::format("the stored elapsed time {} is no duration; counting from 0", stored->timer));
        }
    }
    saveTime.timer = elapsedTime;
}

void EndingController::Start() {
    // Subscribed here rather than on enable: by now every manager of the stage is awake, whatever the
    // order the stage's objects were built in.
    if (GameManager* game = GameManager::instance.Get()) {
        game->LevelEndedEvent.Subscribe(this, &EndingController::ShowPanel);
    } else {
        LOG.LogError("no GameManager in the stage: the end panel never shows");
    }
    if (engine::Button* button = nextLevelButton.Get()) {
        button->onClick.Subscribe(this, &EndingController::OnClickedButton);
    } else {
        LOG.LogError("no next level button: the end panel cannot start the next stage");
    }
}

void EndingController::Update() {
    const GameManager* game = GameManager::instance.Get();
    // The count and the save timer both stand still while the level is inactive, so time spent on
    // the end panel is not added.
    if (game == nullptr || !game->isLevelActive) {
        return;
    }
    const float delta = engine::Time::deltaTime();
    elapsedTime += delta;
    saveTime.timer = elapsedTime;
    saveTimer += delta;
    if (saveTimer >= SAVE_INTERVAL) {
        // A failed write is reported by the save layer; the count goes on in memory.
        if (LevelProgressSaver* saver = LevelProgressSaver::instance.Get()) {
            saver->SaveLevelData(saveTime, saveKey);
        }
        // Reset even without a saver or after a failed write, so the next attempt comes a full
        // interval later instead of on the next frame.
        saveTimer = 0;
    }
}

void EndingController::UpdateTimerUI() {
    // The clamp changes elapsedTime itself and not just the text, so any further counting would go
    // on from 3595.
    if (elapsedTime >= MAX_SHOWN_TIME) {
        elapsedTime = CLAMPED_TIME;
    }
    const float shown = std::max(0.0f, elapsedTime);
    // Both parts are cut down, not rounded: 125.7 s gives 125.7 / 60 = 2.095, so 2 minutes, and a
    // remainder of 5.7, so 5 seconds, shown as "02min 05s".
    const int minutes = static_cast<int>(std::fmod(shown, 3600.0f) / 60.0f);
    const int seconds = static_cast<int>(std::fmod(shown, 60.0f));
    if (engine::Text* text = timerText.Get()) {
        text->SetText(fmt::format("{:02d}min {:02d}s", minutes, seconds));
    }
}

void EndingController::ShowPanel() {
    if (engine::Text* text = resourcesText.Get()) {
        const GridManager* grid = GridManager::instance.Get();
        if (grid == nullptr) {
            LOG.LogWarning("no GridManager in the stage: the destroyed breakables show as 0");
        }
        text->SetText(std::to_string(grid != nullptr ? grid->GetDestroyedBreakablesCount() : 0));
    }
    UpdateTimerUI();
    // A stage without a HUD simply has nothing to fade out.
    if (GameCanvasManager* hud = GameCanvasManager::instance.Get()) {
        hud->HidePanel();
    }
    // Without a fade the effects and the event below still run; the missing component was already
    // logged on the first enable.
    if (CanvasVisibilityController* panel = canvasVisibility.Get()) {
        panel->Show();
    }
    if (UiParticleEffect* effect = confeti.Get()) {
        effect->Play();
    }
    if (UiParticleEffect* effect = sparcle.Get()) {
        effect->Play();
    }
    PanelShownEvent.Invoke();
}

void EndingController::OnClickedButton() {
    // The panel hides whether or not there is a GameManager to load the next stage.
    if (CanvasVisibilityController* panel = canvasVisibility.Get()) {
        panel->Hide();
    }
    if (GameManager* game = GameManager::instance.Get()) {
        game->NextStage();
    } else {
        LOG.LogError("no GameManager in the stage: the next stage cannot be loaded");
    }
}

} // namespace game
