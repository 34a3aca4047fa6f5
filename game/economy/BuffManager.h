#pragma once

#include "engine/events/Event.h"
#include "engine/routines/Routine.h"
#include "game/toolkit/SingletonComponent.h"

#include <cstdint>

namespace game {

/// Turns claimed rewarded buffs into the scene's temporary multipliers. Each claim runs its own timed
/// routine on scaled game time: the effect starts at once and is taken back when its duration is over.
/// Multiplier effects add up, so overlapping claims of one kind stack and each ends on its own. Nothing is
/// saved: a new scene starts with every multiplier at 1 and no buff running.
///
/// The handlers take the claim's duration, read from the offer when the claim starts; the offers'
/// scheduler (RewardedManager), which sits above, connects them to the offers' BuffClaimedEvent, so this
/// side knows no offer.
class BuffManager : public SingletonComponent<BuffManager> {
public:
    /// Added to the speed multiplier per running speed buff (1 doubles the speed).
    static constexpr float SPEED_BUFF_STEP = 1;
    /// Added to the damage multiplier per running damage buff (2 triples the damage).
    static constexpr float DAMAGE_BUFF_STEP = 2;
    /// Added to the income multiplier per running income buff (2 triples the income).
    static constexpr float INCOME_BUFF_STEP = 2;

    /// Number of car parts one car-part claim adds (designer-set).
    int32_t carPartAddAmount = 1;
    /// A capacity buff (unlimited pile) is running.
    bool isCapacityBuffActive = false;
    float carSpeedBuffMultiplier = 1;
    float damageBuffMultiplier = 1;
    float incomeBuffMuliplier = 1;

    /// Raised once per part a car-part claim adds; the car adds a part at its default level on each. The
    /// car listens rather than being called: it reads the stats, so this side must not know it.
    engine::Event<> CarPartBuffClaimedEvent;

    BuffManager() = default;
    explicit BuffManager(int32_t carPartAddAmount) : carPartAddAmount(carPartAddAmount) {}

    // --- Claims ---
    /// Doubles the car's speed (one more step) for `buffDuration` seconds of game time.
    void OnSpeedClaimed(float buffDuration);
    /// Raises the damage multiplier by 2 for `buffDuration` seconds of game time.
    void OnDamageClaimed(float buffDuration);
    /// Raises the income multiplier by 2 for `buffDuration` seconds of game time.
    void OnIncomeClaimed(float buffDuration);
    /// Lets the pile take pieces beyond its capacity for `buffDuration` seconds of game time; the end of the
    /// buff switches it off.
    void OnMassClaimed(float buffDuration);
    /// Adds `carPartAddAmount` parts at the car's default level at once; starts no timer.
    void OnCarPartClaimed();

protected:
    void Awake() override;

private:
    engine::Routine MultiplierBuff(float& multiplier, float step, float buffDuration);
    engine::Routine CapacityBuff(float buffDuration);
};

} // namespace game
