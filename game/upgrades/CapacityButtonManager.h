#pragma once

#include "engine/events/Event.h"
#include "engine/routines/Routine.h"
#include "game/upgrades/BaseUpgradeButton.h"

namespace game {

/// The button that buys the car's pile more capacity; each level also pulses the HUD's capacity bar.
class CapacityButtonManager : public BaseUpgradeButton<CapacityButtonManager> {
public:
    /// Hides the capacity bar's unlimited sign unless the capacity buff runs, then the base update.
    void UpdateVisualState() override;

protected:
    /// The pile on the car grows on every level, and the capacity bar pulses.
    void ConnectUpgradeEffect() override;
    /// The base start-up to its end, then one more state update.
    engine::Routine StartUp() override;
};

} // namespace game
