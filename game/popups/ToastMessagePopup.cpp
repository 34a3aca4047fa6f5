/*
 * Shows a message for a set time; a new message stops the running countdown, whose Hide would
 * otherwise cut the new one short.
 */
#include "game/popups/ToastMessagePopup.h"

namespace game {

void ToastMessagePopup::ShowAnimated(const std::string& text, float duration) {
    if (engine::Text* label = messageLabel.Get()) {
        label->SetText(text);
    }
    if (routine) {
        StopRoutine(routine);
        routine = {};
    }
    routine = StartRoutine(ShowFor(duration));
}

engine::Routine ToastMessagePopup::ShowFor(float duration) {
    Show();
    co_await engine::WaitSeconds(duration);
    Hide();
    routine = {};
}

} // namespace game
