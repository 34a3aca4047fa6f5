#pragma once

#include "engine/events/Event.h"
#include "engine/routines/Routine.h"
#include "game/upgrades/BaseUpgradeButton.h"

namespace game {

/// The button that buys the car's pile more capacity.
class CapacityButtonManager : public BaseUpgradeButton<CapacityButtonManager> {
protected:
    /// The pile on the car grows on every level.
    void ConnectUpgradeEffect() override;
    /// The base start-up to its end, then one more state update.
    engine::Routine StartUp() override;
};

} // namespace game
