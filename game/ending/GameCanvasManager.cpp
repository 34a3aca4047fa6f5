/*
 * Passes requests to show or hide the HUD on to a fade component that is looked up once, on the
 * first enable; without one, both requests do nothing.
 */
#include "game/ending/GameCanvasManager.h"

#include "game/services/Logger.h"

namespace game {

void GameCanvasManager::OnEnable() {
    if (firstEnableDone_ || IsStray()) {
        return;
    }
    firstEnableDone_ = true;
    // A reference assigned before the first enable is kept; the lookup only fills an empty one.
    if (canvasVisibility == nullptr) {
        canvasVisibility = GetComponent<CanvasVisibilityController>();
    }
    if (canvasVisibility == nullptr) {
        NamedLogger("GameCanvasManager")
            .LogWarning(sceneObject().name() + " has no CanvasVisibilityController; the HUD will not fade");
    }
}

void GameCanvasManager::ShowPanel() {
    if (CanvasVisibilityController* fade = canvasVisibility.Get()) {
        fade->Show();
    }
}

void GameCanvasManager::HidePanel() {
    if (CanvasVisibilityController* fade = canvasVisibility.Get()) {
        fade->Hide();
    }
}

} // namespace game
