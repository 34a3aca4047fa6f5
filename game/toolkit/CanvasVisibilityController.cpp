#include "game/toolkit/CanvasVisibilityController.h"

#include "game/services/Logger.h"

#include <cmath>

namespace game {

namespace {

/// Opacity above which the panel takes touches: a fading-in panel must not catch a tap meant for what
/// is still visible beneath it.
constexpr float BLOCKING_ALPHA = 0.99f;
/// Closer than this the fade snaps to its end, so a hidden panel really reaches 0.
constexpr float SNAP_DISTANCE = 0.01f;

} // namespace

BlendableFloat CanvasVisibilityController::DefaultAlpha() {
    BlendableFloat fade;
    fade.smoothing = 15;
    return fade;
}

void CanvasVisibilityController::Show() {
    alpha.targetValue = 1;
}

void CanvasVisibilityController::Hide() {
    alpha.targetValue = 0;
}

void CanvasVisibilityController::Toggle() {
    alpha.targetValue = alpha.targetValue < 0.5f ? 1.0f : 0.0f;
}

void CanvasVisibilityController::Awake() {
    canvas = GetComponentInChildren<engine::CanvasGroup>(true);
    if (canvas == nullptr) {
        NamedLogger("CanvasVisibilityController")
            .LogWarning(sceneObject().name() + " has no canvas group to fade; it stays as it is");
    }
    const float start = startHidden ? 0.0f : 1.0f;
    alpha.currentValue = start;
    alpha.targetValue = start;
    ApplyToGroup();
}

void CanvasVisibilityController::LateUpdate() {
    alpha.Blend(1);
    if (std::fabs(alpha.currentValue - alpha.targetValue) < SNAP_DISTANCE) {
        alpha.currentValue = alpha.targetValue;
    }
    ApplyToGroup();
}

void CanvasVisibilityController::ApplyToGroup() {
    if (engine::CanvasGroup* group = canvas.Get()) {
        group->SetAlpha(alpha.currentValue);
        group->SetBlocksRaycasts(alpha.currentValue > BLOCKING_ALPHA);
    }
}

} // namespace game
