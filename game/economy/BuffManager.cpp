#include "game/economy/BuffManager.h"

#include "game/services/Logger.h"

#include <cmath>
#include <string>

namespace game {

namespace {

const NamedLogger& Log() {
    static const NamedLogger LOGGER("BuffManager");
    return LOGGER;
}

/// The duration a routine can wait for. A remote or designer value that is not a number would make the
/// wait never end and the buff permanent, so it is taken as 0 (the buff ends on the next frame).
float UsableDuration(float buffDuration) {
    if (std::isfinite(buffDuration)) {
        return buffDuration;
    }
    Log().LogWarning("buff duration " + std::to_string(buffDuration) +
                     " is not a number of seconds; using 0");
    return 0;
}

} // namespace

void BuffManager::Awake() {
    SingletonComponent<BuffManager>::Awake();
    if (IsStray()) {
        return;
    }
    isCapacityBuffActive = false;
    carSpeedBuffMultiplier = 1;
    damageBuffMultiplier = 1;
    incomeBuffMuliplier = 1;
}

// --- Claims ---

void BuffManager::OnSpeedClaimed(float buffDuration) {
    StartRoutine(MultiplierBuff(carSpeedBuffMultiplier, SPEED_BUFF_STEP, UsableDuration(buffDuration)));
}

void BuffManager::OnDamageClaimed(float buffDuration) {
    StartRoutine(MultiplierBuff(damageBuffMultiplier, DAMAGE_BUFF_STEP, UsableDuration(buffDuration)));
}

void BuffManager::OnIncomeClaimed(float buffDuration) {
    StartRoutine(MultiplierBuff(incomeBuffMuliplier, INCOME_BUFF_STEP, UsableDuration(buffDuration)));
}

void BuffManager::OnMassClaimed(float buffDuration) {
    StartRoutine(CapacityBuff(UsableDuration(buffDuration)));
}

void BuffManager::OnCarPartClaimed() {
    if (CarPartBuffClaimedEvent.Count() == 0) {
        Log().LogError("a car-part buff was claimed but no car listens; no part added");
        return;
    }
    for (int32_t i = 0; i < carPartAddAmount; ++i) {
        CarPartBuffClaimedEvent.Invoke();
    }
}

engine::Routine BuffManager::MultiplierBuff(float& multiplier, float step, float buffDuration) {
    // Additive on and off, so overlapping claims stack and each takes back only its own share.
    multiplier += step;
    co_await engine::WaitSeconds(buffDuration);
    multiplier -= step;
}

engine::Routine BuffManager::CapacityBuff(float buffDuration) {
    // A switch, not a count: the one capacity offer cannot be claimed again while its buff runs (the
    // offer stays on screen with its countdown until the buff is over).
    isCapacityBuffActive = true;
    co_await engine::WaitSeconds(buffDuration);
    isCapacityBuffActive = false;
}

} // namespace game
