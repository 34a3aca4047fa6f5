#pragma once

#include "game/toolkit/SingletonComponent.h"

#include <cstdint>

namespace game {

/// The gameplay values that temporary buffs change; the values are stable.
enum class StatType : int32_t {
    SpeedStat = 0,
    DamageStat = 1,
    IncomeStat = 2,
};

/// The one place where gameplay code turns a base value (car speed, hammer damage, income) into the value
/// in effect now. Readers ask on every use, so a buff counts from the next frame and ends by itself. It has
/// no state of its own: it reads the scene's `BuffManager`.
class StatManager : public SingletonComponent<StatManager> {
public:
    /// `baseValue` times the running multiplier of `type` (speed, damage or income); `baseValue` itself
    /// for any other type or while the scene has no buff manager.
    float GetStat(float baseValue, StatType type) const;
    /// True while a capacity buff runs: the car's pile then takes pieces beyond its capacity.
    bool GetInfiniteMassStat() const;
};

} // namespace game
