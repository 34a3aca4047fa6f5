#pragma once

#include "engine/events/Event.h"
#include "engine/routines/Routine.h"
#include "game/upgrades/BaseUpgradeButton.h"

namespace game {

/// The button that buys the car's pile more capacity. Each state update first hides the capacity bar's
/// max marker unless a capacity buff runs (the bar shows it for the buff), through UpgradeLinks.
class CapacityButtonManager : public BaseUpgradeButton<CapacityButtonManager> {
public:
    /// Hides the bar's max marker unless a capacity buff runs, then the base update.
    void UpdateVisualState() override;

    /// CollectLinks' relay the pile grows on.
    static engine::Event<>& UpgradeRelay();

protected:
    /// The base start-up to its end, then one more state update.
    engine::Routine StartUp() override;
};

} // namespace game
