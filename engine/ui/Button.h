#pragma once

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/input/PointerEvents.h"
#include "engine/math/Color.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// A pressable control. A click (release over the button that took the press) raises `onClick` once,
/// only while the button is interactable; the state tints its target graphic.
class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
public:
    enum class State { Normal, Pressed, Disabled };
    /// Tints of the target graphic by state.
    struct ColorBlock {
        Color normalColor = Color::White();
        Color pressedColor{0.78f, 0.78f, 0.78f, 1};
        Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    };

    /// Off: presses are caught (nothing below sees them) but ignored.
    bool interactable = true;
    ColorBlock colors;
    /// The graphic it tints; on Awake, a graphic on its own object when none is set.
    Ref<Graphic> targetGraphic;
    /// Raised once per click.
    Event<> onClick;

    /// Its own switch, enabled and active, and every canvas group above lets controls react.
    bool IsInteractable() const;
    /// Held down by a pointer that pressed it, until the release.
    bool isPressed() const { return pressed_; }
    State state() const;

    /// Becomes pressed when interactable and not already held by another finger.
    void OnPointerDown(const PointerEventData& eventData) override;
    /// Lets go when the finger that pressed it lifts.
    void OnPointerUp(const PointerEventData& eventData) override;
    /// Raises onClick when still interactable.
    void OnPointerClick(const PointerEventData& eventData) override;

protected:
    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void ApplyTint();
    /// What the canvas groups above say, kept until a group changes or the button moves in the hierarchy.
    bool GroupsInteractable() const;

    bool pressed_ = false;
    int pressingFinger_ = 0;
    mutable bool groupsInteractable_ = true;
    mutable uint64_t groupsVersion_ = 0; // 0: not asked yet
    mutable uint32_t groupsTransformVersion_ = 0;
};

} // namespace engine
