#pragma once

#include "engine/core/Component.h"
#include "engine/input/PointerEvents.h"

namespace game {

/// Sits on the full-screen interface element behind every button (the play area) and hands its presses
/// and releases to the `InputManager`, so that only touches no button took can drive the car. Needs a
/// raycast-target graphic on its object (a transparent image serves).
class TouchSurface : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler {
public:
    /// Starts following the pressing finger (InputManager::OnPointerDown); nothing without a manager.
    void OnPointerDown(const engine::PointerEventData& eventData) override;
    /// Ends the touch if it was the followed finger (InputManager::OnPointerUp); also on a cancel.
    void OnPointerUp(const engine::PointerEventData& eventData) override;
};

} // namespace game
