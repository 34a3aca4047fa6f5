#pragma once

#include "engine/core/Engine.h"

#include <functional>

namespace game {

/// Where the upgrade buttons meet the parts of the game that are not built yet: the tutorial, which
/// decides when rewarded offers may be asked for, and the capacity bar, whose max marker the capacity
/// button hides. Each slot is filled by its owner when it starts; an empty slot answers as the game does
/// without that owner. One per engine context, so each test gets fresh links.
class UpgradeLinks : public engine::EngineModule {
public:
    /// The current context's links.
    static UpgradeLinks& Current() { return engine::Engine::Current().GetOrAddModule<UpgradeLinks>(); }

    // --- Slots ---

    /// TutorialManager::IsTutorialEnded().
    std::function<bool()> isTutorialEnded;
    /// CapacityBarManager::rewardedBuffActive: a capacity buff is running.
    std::function<bool()> capacityBuffActive;
    /// Hides the capacity bar's max marker.
    std::function<void()> hideCapacityMaxHolder;

    /// Whether the tutorial has ended. Without a tutorial in the scene it has (that is what its own
    /// answer is once it has removed itself, or when it was never placed).
    bool IsTutorialEnded() const { return isTutorialEnded ? isTutorialEnded() : true; }
    /// Whether the capacity bar reports a running capacity buff; false without a bar.
    bool CapacityBuffActive() const { return capacityBuffActive ? capacityBuffActive() : false; }
    /// Hides the capacity bar's max marker; nothing without a bar.
    void HideCapacityMaxHolder() const {
        if (hideCapacityMaxHolder) {
            hideCapacityMaxHolder();
        }
    }
};

} // namespace game
