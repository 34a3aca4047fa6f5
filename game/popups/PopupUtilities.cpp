/*
 * Starts the scale tweens that open and close a popup's content, and holds small helpers for
 * sibling order and child elements. Both animations kill the tweens on the rect's transform, set a
 * fixed starting scale and only then start their own, so either may interrupt the other. Unscaled
 * time keeps them moving while the game's time is stopped.
 */
#include "game/popups/PopupUtilities.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuild.h"

namespace game {

void PopupUtilities::BringToFront(engine::Transform& transform) {
    transform.SetAsLastSibling();
}

void PopupUtilities::AnimateAppear(engine::RectTransform& rect) {
    // A popup closed and reopened at once must not keep the shrinking tween running against this one.
    engine::Tween::KillTweensOf(&rect.transform());
    rect.transform().SetLocalScale({0, 0, 0});
    engine::Tween::Scale(rect, 1.0f, ANIMATION_SECONDS)
        .SetEase(engine::Ease::OutBack, OVERSHOOT)
        .SetUnscaled();
}

void PopupUtilities::AnimateDisappear(engine::RectTransform& rect) {
    engine::Tween::KillTweensOf(&rect.transform());
    // Closing during the entrance jumps to full size first, so the shrink always covers the same
    // range.
    rect.transform().SetLocalScale({1, 1, 1});
    engine::Tween::Scale(rect, HIDDEN_SCALE, ANIMATION_SECONDS)
        .SetEase(engine::Ease::InBack, OVERSHOOT)
        .SetUnscaled();
}

engine::RectTransform& PopupUtilities::CreateChild(const engine::Component& owner, std::string_view name,
                                                   const engine::Vector2& anchorMin,
                                                   const engine::Vector2& anchorMax,
                                                   const engine::Vector2& pivot,
                                                   const engine::Vector2& position,
                                                   const engine::Vector2& size) {
    // An object that belongs to no scene falls back to the overload that takes none.
    engine::Scene* scene = owner.sceneObject().scene();
    return scene != nullptr
               ? engine::CreateElement(*scene, name, owner.transform(), anchorMin, anchorMax, pivot, position,
                                       size)
               : engine::CreateElement(name, owner.transform(), anchorMin, anchorMax, pivot, position, size);
}

} // namespace game
