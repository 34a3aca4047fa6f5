/*
 * Forwards each press and release to the current InputManager, reduced to its finger id; while
 * there is no manager the event is dropped and nothing is kept for later.
 */
#include "game/presentation/TouchSurface.h"

#include "game/presentation/InputManager.h"

namespace game {

void TouchSurface::OnPointerDown(const engine::PointerEventData& eventData) {
    if (InputManager* manager = InputManager::instance.Get()) {
        manager->OnPointerDown(eventData.fingerId);
    }
}

void TouchSurface::OnPointerUp(const engine::PointerEventData& eventData) {
    if (InputManager* manager = InputManager::instance.Get()) {
        manager->OnPointerUp(eventData.fingerId);
    }
}

} // namespace game
