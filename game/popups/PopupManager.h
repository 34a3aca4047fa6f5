#pragma once

#include "engine/events/Event.h"
#include "game/toolkit/SingletonComponent.h"

namespace game {

/// Closes every popup at once: each popup that woke while the manager existed subscribes to
/// `AllPopupsHiddenEvent` and hides itself on it.
class PopupManager : public SingletonComponent<PopupManager> {
public:
    engine::Event<> AllPopupsHiddenEvent;

    /// Raises AllPopupsHiddenEvent; for controls (a close-all button, the level's end).
    void HideAllPopups() { AllPopupsHiddenEvent.Invoke(); }
};

} // namespace game
