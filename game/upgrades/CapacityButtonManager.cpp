#include "game/upgrades/CapacityButtonManager.h"

#include "game/collect/CollectLinks.h"
#include "game/upgrades/UpgradeLinks.h"

namespace game {

engine::Event<>& CapacityButtonManager::UpgradeRelay() {
    return CollectLinks::Current().capacityUpgradePerformedEvent;
}

void CapacityButtonManager::UpdateVisualState() {
    // The bar's max marker belongs to a full pile; while a capacity buff runs the bar shows it for the
    // buff, and only the bar may take it away then.
    const UpgradeLinks& links = UpgradeLinks::Current();
    if (!links.CapacityBuffActive()) {
        links.HideCapacityMaxHolder();
    }
    BaseUpgradeButton::UpdateVisualState();
}

engine::Routine CapacityButtonManager::StartUp() {
    co_await BaseUpgradeButton::StartUp();
    UpdateVisualState();
}

} // namespace game
