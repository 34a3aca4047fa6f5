#pragma once

#include "engine/core/Ref.h"
#include "engine/routines/Routine.h"
#include "engine/ui/Text.h"
#include "game/popups/BasePopup.h"

#include <string>

namespace game {

/// A one-line message that closes itself: shown, then hidden `duration` seconds of game time later. A
/// new message replaces the one shown at once and restarts the wait with its own duration.
class ToastMessagePopup : public BasePopup<ToastMessagePopup> {
public:
    explicit ToastMessagePopup(engine::Text* label) : messageLabel(label) {}

    engine::Ref<engine::Text> messageLabel;
    /// The running show-wait-hide routine, or none.
    engine::RoutineHandle routine{};

    void ShowAnimated(const std::string& text, float duration);

private:
    engine::Routine ShowFor(float duration);
};

} // namespace game
