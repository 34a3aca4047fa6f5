#pragma once

#include "engine/core/Engine.h"
#include "engine/events/Event.h"

#include <cstdint>
#include <functional>

namespace game {

/// Where the car meets the parts of the game that sell upgrades and show the merge rewards. The upgrade
/// buttons and the rewarded offers raise the relay events below (their own UpgradePerformedEvent and
/// MergePopUpCarClaimedEvent forwarded here), which the car registers on when it starts; the car reaches
/// the merge popups through the outlets, which do nothing until their owner fills them in. One per engine
/// context, so each test gets fresh links.
class CarLinks : public engine::EngineModule {
public:
    /// The current context's links.
    static CarLinks& Current() { return engine::Engine::Current().GetOrAddModule<CarLinks>(); }

    // --- Relays into the car ---

    /// AddButtonManager::UpgradePerformedEvent: the car adds a part at its own level.
    engine::Event<> addUpgradePerformedEvent;
    /// MergeButtonManager::UpgradePerformedEvent: the car merges its highest equal pair.
    engine::Event<> mergeUpgradePerformedEvent;
    /// SpeedButtonManager::UpgradePerformedEvent: the car gains one speed upgrade.
    engine::Event<> speedUpgradePerformedEvent;
    /// RewardedManager::MergePopUpCarClaimedEvent: the car adds its rewarded parts.
    engine::Event<> mergePopUpCarClaimedEvent;

    // --- Outlets from the car ---

    /// MergePopUp::ShowPanel(level, beforeDamage, currentDamage).
    std::function<void(int32_t level, float beforeDamage, float currentDamage)> showMergePanel;
    /// FreeVehiclePopup::DecreaseMergeLevel().
    std::function<void()> decreaseFreeVehicleMergeLevel;

    void ShowMergePanel(int32_t level, float beforeDamage, float currentDamage) const {
        if (showMergePanel) {
            showMergePanel(level, beforeDamage, currentDamage);
        }
    }
    void DecreaseFreeVehicleMergeLevel() const {
        if (decreaseFreeVehicleMergeLevel) {
            decreaseFreeVehicleMergeLevel();
        }
    }
};

} // namespace game
