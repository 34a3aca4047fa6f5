#pragma once

#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "engine/routines/Routine.h"
#include "game/services/Logger.h"
#include "game/toolkit/SingletonComponent.h"

#include <cstdint>
#include <vector>

namespace game {

class RewardedBuffButton;

/// Schedules the buff offers of a stage: after the tutorial, it shows one hidden offer picked at random
/// each time fewer than `maxVisibleBuffs` are on screen and the wait has passed (`initialAppearDelay` for
/// the first offers, `recurringAppearDelay` afterwards). The extra-car-part offer leaves the choice once
/// claimed. It also connects the offers' claims to the scene's BuffManager, and the free-vehicle reward
/// (MergePopUpCarClaimedEvent) to the car. Nothing is saved: a scene load starts the schedule afresh.
class RewardedManager : public SingletonComponent<RewardedManager> {
public:
    /// Raised when the free-vehicle popup's reward is claimed: the car adds its rewarded parts.
    engine::Event<> MergePopUpCarClaimedEvent;

    // --- Designer values ---

    /// Most offers on screen at once.
    int32_t maxVisibleBuffs = 2;
    /// Wait before an offer while no more than maxVisibleBuffs offers have been shown, seconds.
    float initialAppearDelay = 60;
    /// Wait before each later offer, seconds; "rw_buff_appear_delay".
    float recurringAppearDelay = 60;
    engine::Ref<RewardedBuffButton> speedBuffButton;
    engine::Ref<RewardedBuffButton> damageBuffButton;
    engine::Ref<RewardedBuffButton> incomeBuffButton;
    engine::Ref<RewardedBuffButton> massBuffButton;
    engine::Ref<RewardedBuffButton> addCarBuffButton;

    // --- State ---

    int32_t totalShownBuffs() const { return totalShownBuffs_; }
    /// The offers now on screen, in the order they were shown.
    const std::vector<engine::Ref<RewardedBuffButton>>& activeButtons() const { return activeButtons_; }
    /// The offers that may still be chosen.
    const std::vector<engine::Ref<RewardedBuffButton>>& allButtons() const { return allButtons_; }
    /// The wait before the next offer.
    float GetWaitTime() const;

    /// Raises MergePopUpCarClaimedEvent (the free-vehicle popup's reward).
    void TriggerFreeVehiclePopUpEvent();

protected:
    /// Registers, lists the five offers and reads the remote delay's default, registering for the fetched
    /// one.
    void Awake() override;
    /// Connects the claims to the BuffManager and the free-vehicle reward to the car, and starts the
    /// schedule.
    void Start() override;

private:
    void ReadAppearDelay(bool remote);
    engine::Routine AppearanceRoutine();
    void OnBuffHidden(RewardedBuffButton* buff);
    void OnCarBuffTaken(RewardedBuffButton* buff);
    void ConnectBuffs();

    NamedLogger log_{"RewardedManager"};
    int32_t totalShownBuffs_ = 0;
    std::vector<engine::Ref<RewardedBuffButton>> activeButtons_;
    std::vector<engine::Ref<RewardedBuffButton>> allButtons_;
    std::vector<engine::Ref<RewardedBuffButton>> tempList_;
};

} // namespace game
