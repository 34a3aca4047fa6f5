#pragma once

#include "engine/events/Event.h"
#include "game/upgrades/BaseUpgradeButton.h"

namespace game {

/// The button that buys the car one speed upgrade.
class SpeedButtonManager : public BaseUpgradeButton<SpeedButtonManager> {
public:
    /// CarLinks' relay the car gains speed on.
    static engine::Event<>& UpgradeRelay();
};

} // namespace game
