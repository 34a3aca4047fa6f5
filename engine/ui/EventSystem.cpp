/*
 * Keeps a list of enabled event systems for the current engine context, appended to on enable and
 * erased from on disable. Both queries prune dead references first, so the front entry is the
 * current system.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

/// The enabled event systems of one engine context, in the order they were enabled.
struct EventSystemRegistry : EngineModule {
    std::vector<Ref<EventSystem>> enabled;

    // Drops references whose system is gone; the survivors keep their order, so the next oldest
    // becomes current.
    void Prune() {
        std::erase_if(enabled, [](const Ref<EventSystem>& system) { return system.Get() == nullptr; });
    }
};

EventSystemRegistry& Registry() {
    return Engine::Current().GetOrAddModule<EventSystemRegistry>();
}

} // namespace

size_t EventSystem::ActiveCount() {
    EventSystemRegistry& registry = Registry();
    registry.Prune();
    return registry.enabled.size();
}

EventSystem* EventSystem::current() {
    EventSystemRegistry& registry = Registry();
    registry.Prune();
    return registry.enabled.empty() ? nullptr : registry.enabled.front().Get();
}

void EventSystem::OnEnable() {
    Registry().enabled.emplace_back(this);
}

// A system enabled again later goes to the back of the list, behind those that stayed enabled.
void EventSystem::OnDisable() {
    EventSystemRegistry& registry = Registry();
    std::erase_if(registry.enabled, [this](const Ref<EventSystem>& system) {
        return system.Get() == nullptr || system.Get() == this;
    });
}

} // namespace engine
