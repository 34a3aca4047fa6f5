#include "game/popups/PopupAnimator.h"

#include "game/popups/IPopupEventSignaller.h"
#include "game/popups/PopupUtilities.h"

namespace game {

void PopupAnimator::Awake() {
    rectTransform = &engine::RectTransform::Of(sceneObject());
    // The popup sits on this object or above it; the content may start inactive.
    if (IPopupEventSignaller* popup = GetComponentInParent<IPopupEventSignaller>(true)) {
        popup->AddPopupShownHandler(this, [this] { OnPopupShown(); });
        popup->AddPopupHiddenHandler(this, [this] { OnPopupHidden(); });
    }
}

void PopupAnimator::OnPopupShown() {
    if (engine::RectTransform* rect = rectTransform.Get()) {
        PopupUtilities::AnimateAppear(*rect);
    }
}

void PopupAnimator::OnPopupHidden() {
    if (engine::RectTransform* rect = rectTransform.Get()) {
        PopupUtilities::AnimateDisappear(*rect);
    }
}

} // namespace game
