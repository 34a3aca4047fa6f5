#pragma once

#include "engine/core/Engine.h"
#include "engine/events/Event.h"

#include <cstdint>
#include <functional>

namespace game {

/// Where the car's pile meets the parts of the game that sell capacity and show it. The capacity upgrade
/// button forwards its UpgradePerformedEvent to the relay below, which the pile's handler registers on when
/// it starts; the pile reaches the capacity bar through the outlets, which do nothing until their owner
/// fills them in. One per engine context, so each test gets fresh links.
class CollectLinks : public engine::EngineModule {
public:
    /// The current context's links.
    static CollectLinks& Current() { return engine::Engine::Current().GetOrAddModule<CollectLinks>(); }

    // --- Relays into the pile ---

    /// CapacityButtonManager::UpgradePerformedEvent: the pile raises its capacity.
    engine::Event<> capacityUpgradePerformedEvent;

    // --- Outlets from the pile ---

    /// CapacityBarManager::SetCurrentCapacityText(count).
    std::function<void(int32_t count)> setCurrentCapacityText;
    /// CapacityBarManager::SetTotalCapacityText(capacity).
    std::function<void(int32_t capacity)> setTotalCapacityText;

    void SetCurrentCapacityText(int32_t count) const {
        if (setCurrentCapacityText) {
            setCurrentCapacityText(count);
        }
    }
    void SetTotalCapacityText(int32_t capacity) const {
        if (setTotalCapacityText) {
            setTotalCapacityText(capacity);
        }
    }
};

} // namespace game
