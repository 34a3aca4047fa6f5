/*
 * Turns the popup's canvas off and on as its group's opacity crosses CULL_ALPHA, calling
 * SetEnabled only on a change because `culled` remembers the last state.
 */
#include "game/popups/PopupRenderOptimizer.h"

namespace game {

void PopupRenderOptimizer::Awake() {
    canvas = GetComponent<engine::Canvas>();
    canvasGroup = GetComponent<engine::CanvasGroup>();
}

void PopupRenderOptimizer::LateUpdate() {
    engine::Canvas* ownCanvas = canvas.Get();
    const engine::CanvasGroup* group = canvasGroup.Get();
    // Without both components the canvas keeps its state.
    if (ownCanvas == nullptr || group == nullptr) {
        return;
    }
    if (!culled && group->alpha() < CULL_ALPHA) {
        culled = true;
        ownCanvas->SetEnabled(false);
    } else if (culled && group->alpha() > CULL_ALPHA) {
        culled = false;
        ownCanvas->SetEnabled(true);
    }
}

} // namespace game
