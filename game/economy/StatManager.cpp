#include "game/economy/StatManager.h"

#include "game/economy/BuffManager.h"

namespace game {

float StatManager::GetStat(float baseValue, StatType type) const {
    const BuffManager* buffs = BuffManager::instance.Get();
    if (buffs == nullptr) {
        return baseValue; // a scene without buffs plays at base values
    }
    switch (type) {
    case StatType::SpeedStat:
        return baseValue * buffs->carSpeedBuffMultiplier;
    case StatType::DamageStat:
        return baseValue * buffs->damageBuffMultiplier;
    case StatType::IncomeStat:
        return baseValue * buffs->incomeBuffMuliplier;
    }
    return baseValue; // a stored or cast value outside the enumeration
}

bool StatManager::GetInfiniteMassStat() const {
    const BuffManager* buffs = BuffManager::instance.Get();
    return buffs != nullptr && buffs->isCapacityBuffActive;
}

} // namespace game
