#include "game/upgrades/SpeedButtonManager.h"

#include "game/car/CarLinks.h"

namespace game {

engine::Event<>& SpeedButtonManager::UpgradeRelay() {
    return CarLinks::Current().speedUpgradePerformedEvent;
}

} // namespace game
