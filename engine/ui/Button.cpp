#include "engine/ui/Button.h"

#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled() && GroupsInteractable();
}

bool Button::GroupsInteractable() const {
    // Every button asks this each frame for its tint, and the answer walks every object above it.
    const uint64_t version = CanvasGroup::interactionVersion();
    const uint32_t placed = transform().worldVersion();
    if (groupsVersion_ != version || groupsTransformVersion_ != placed) {
        groupsInteractable_ = CanvasGroup::At(sceneObject()).interactable;
        groupsVersion_ = version;
        groupsTransformVersion_ = placed;
    }
    return groupsInteractable_;
}

Button::State Button::state() const {
    if (!IsInteractable()) {
        return State::Disabled;
    }
    return pressed_ ? State::Pressed : State::Normal;
}

void Button::OnPointerDown(const PointerEventData& eventData) {
    if (!IsInteractable() || pressed_) {
        return; // a second finger on a held button changes nothing
    }
    pressed_ = true;
    pressingFinger_ = eventData.fingerId;
    ApplyTint();
}

void Button::OnPointerUp(const PointerEventData& eventData) {
    if (pressed_ && eventData.fingerId == pressingFinger_) {
        pressed_ = false;
        ApplyTint();
    }
}

void Button::OnPointerClick(const PointerEventData& /*eventData*/) {
    // Checked again at the release: the button or a group above may have been switched off meanwhile.
    if (IsInteractable()) {
        onClick.Invoke();
    }
}

void Button::Awake() {
    if (targetGraphic == nullptr) {
        targetGraphic = GetComponent<Graphic>();
    }
    ApplyTint();
}

void Button::OnDisable() {
    // A deactivated button hears no release, so it would stay pressed.
    pressed_ = false;
    ApplyTint();
}

void Button::LateUpdate() {
    // Groups above can change interactability at any time without telling the button; polling once a
    // frame before drawing keeps the tint current.
    ApplyTint();
}

void Button::ApplyTint() {
    Graphic* graphic = targetGraphic.Get();
    if (graphic == nullptr) {
        return;
    }
    switch (state()) {
    case State::Normal:
        graphic->SetStateTint(colors.normalColor);
        break;
    case State::Pressed:
        graphic->SetStateTint(colors.pressedColor);
        break;
    case State::Disabled:
        graphic->SetStateTint(colors.disabledColor);
        break;
    }
}

} // namespace engine
