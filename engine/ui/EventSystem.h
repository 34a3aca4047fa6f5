#pragma once

#include "engine/core/Component.h"

#include <cstddef>

namespace engine {

/// Marks the object that holds a scene's input event system: the one that routes pointer presses to the
/// interface. The interface module routes presses whether or not one exists; scenes carry one so that a
/// scene opened on its own (a test, a tool) behaves as in the game, and two loaded at once (a persistent
/// one and a scene's own) are a scene fault that EventSystemDeduplicator resolves.
class EventSystem : public Component {
public:
    /// The enabled event systems of the current engine context, across its loaded scenes.
    static size_t ActiveCount();
    /// The first one enabled that is still there, or null.
    static EventSystem* current();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
