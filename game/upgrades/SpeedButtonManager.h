#pragma once

#include "engine/events/Event.h"
#include "game/upgrades/BaseUpgradeButton.h"

namespace game {

/// The button that buys the car one speed upgrade.
class SpeedButtonManager : public BaseUpgradeButton<SpeedButtonManager> {
protected:
    /// The car gains one speed upgrade on every level.
    void ConnectUpgradeEffect() override;
};

} // namespace game
