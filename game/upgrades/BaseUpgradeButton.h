#pragma once

#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "engine/math/Color.h"
#include "engine/routines/Routine.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/toolkit/SingletonComponent.h"
#include "game/upgrades/UpgradeButtonAnimationValueSO.h"
#include "game/upgrades/UpgradeButtonData.h"
#include "game/upgrades/UpgradeEconomyDataSO.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

class BonusUpgradeButton;
class RemoteEconomyDataFetcher;
class ResourceController;
class RewardedUpgradeButton;

// --- The button ---

/// The shared part of the four upgrade buttons, T being the concrete button (a scene-wide singleton).
/// It keeps the button's levels in the map's level progress under "Level" + the object's name, prices the
/// next paid level from its economy record, shows whether the player can pay (sprite and price colour),
/// plays the press feedback and raises UpgradePerformedEvent once per level gained, paid or free; the
/// concrete button connects that event to whoever applies the upgrade (ConnectUpgradeEffect). It also
/// computes its ads state (the upgrade is wanted but cannot be paid for) and hands it to its rewarded
/// upgrade offer (a RewardedUpgradeButton among its children) and its optional bonus offer, whose claims
/// give free levels.
///
/// The object carries an Image, a Button and a RectTransform; the designer values below are set before
/// the first frame. The explicit instantiations in BaseUpgradeButton.cpp list the buttons.
template <class T> class BaseUpgradeButton : public SingletonComponent<T> {
public:
    /// The level-progress key is SAVE_NAME + the object's name.
    static constexpr std::string_view SAVE_NAME = LevelProgressKeys::UPGRADE_LEVEL_PREFIX;
    /// Price colour when the player can pay, and when not.
    static constexpr engine::Color AVAILABLE_COST_COLOR{1, 1, 1, 1};
    static constexpr engine::Color UNAVAILABLE_COST_COLOR{1, 0, 0, 1};
    /// Seconds of the refusal shake's return to rest, and of the pause after it.
    static constexpr float SHAKE_RETURN_SECONDS = 0.1f;
    static constexpr float SHAKE_REST_SECONDS = 0.6f;

    /// Raised once per level gained, paid or free, before the level is counted.
    engine::Event<> UpgradePerformedEvent;

    // --- Designer values ---

    /// The price table; may be replaced by a remote record or a reloaded content file.
    UpgradeEconomyDataSO economyDataSO;
    /// The price label.
    engine::Ref<engine::Text> costText;
    /// The level label ("Lvl N"); optional.
    engine::Ref<engine::Text> levelText;
    /// Sprite names (SpriteCatalog) shown when the player can pay, and when not.
    std::string activeButtonSprite;
    std::string passiveButtonSprite;
    /// The press feedback.
    UpgradeButtonAnimationValueSO buttonValueSO;
    /// The bonus offer of several free levels; optional.
    engine::Ref<BonusUpgradeButton> bonusUpgradeButton;

    // --- State ---

    /// The price of the next paid level (costLevel's).
    int32_t CurrentPrice() const { return economyDataSO.GetUpgradeGoldCost(data_.costLevel); }
    /// The visual state last set: the player can buy now.
    bool buttonIsAvailable() const { return buttonIsAvailable_; }
    /// The ads state last computed: the upgrade is wanted but cannot be paid for (after the tutorial, and
    /// never while the button is forced).
    bool adsState() const { return adsState_; }
    /// ForceButtonState(true) holds the button (passive, not pressable).
    bool forced() const { return forced_; }
    /// The refusal shake is running.
    bool passiveAnimationPlaying() const { return passiveAnimationPlaying_; }
    /// The levels, as last loaded or changed.
    const UpgradeButtonData& data() const { return data_; }
    /// The clickable button on the same object, or null.
    engine::Button* upgradeButton() const { return upgradeButton_.Get(); }
    /// The rewarded offer found among the children when created, or null.
    RewardedUpgradeButton* rewardedUpgradeButton() const { return rewardedUpgradeButton_.Get(); }
    /// The Gold controller, once the start-up has found it.
    ResourceController* goldResource() const { return goldResource_.Get(); }
    /// True once the start-up has computed the first visual state (after the path exists).
    bool startedUp() const { return startedUp_; }
    /// "Level" + the object's name.
    std::string SaveKey() const;

    // --- Operations ---

    /// Computes and shows the visual state, then the ads state, which it hands to the rewarded and bonus
    /// offers.
    virtual void UpdateVisualState();
    /// The press: pays and gains a level when the player can, otherwise the refusal shake and sound.
    virtual void OnClickedButton();
    /// true: shows the button passive and makes it non-interactive; false: interactive again, and the
    /// state recomputed.
    void ForceButtonState(bool force);
    /// Replaces the price table and refreshes the price and the visual state.
    void SetEconomyData(UpgradeEconomyDataSO record);
    /// Takes the remote record of the current table's name, when the fetcher has one.
    void OnRemoteValuesFetched(RemoteEconomyDataFetcher& fetcher);

    // --- Free levels ---

    /// A claimed rewarded offer: one level, the price unchanged.
    void AfterRewarded();
    /// A claimed bonus offer: bonusCount levels one after the other, the price unchanged.
    void BonusClaimedEvent(int32_t bonusCount);
    /// The rewarded offer's cool-down ended: the state is recomputed.
    void EndedRewarded();

protected:
    /// Registers as the singleton, finds the image, button and rectangle and the rewarded offer, binds the
    /// click.
    void Awake() override;
    /// Starts StartUp.
    void Start() override;
    /// Registers for remote values, restores the levels, subscribes to gold and to the offers' claims,
    /// writes the texts, waits for the stage to be ready and one more frame, connects the upgrade's effect,
    /// then computes the first state.
    virtual engine::Routine StartUp();
    /// Subscribes the upgrade's effect (the car's or the pile's operation) to UpgradePerformedEvent, bound
    /// to the component that applies it. Runs once the stage's start-up has restored that component, and
    /// before the button can first be bought.
    virtual void ConnectUpgradeEffect() = 0;
    /// The player cannot pay, once the tutorial has ended.
    virtual bool CalculateAdsState();
    /// The gold covers the current price.
    virtual bool CalculateVisualState();
    /// Records the state and shows it: the sprite and the price colour.
    virtual void SetVisualState(bool state);

    /// Gold changed: the state is recomputed.
    void OnResourceChange(ResourceController* resource);
    /// UpgradePerformedEvent, one more visible level, saved, shown, state recomputed.
    void GainLevel();
    /// Writes the record under SaveKey now.
    void SaveLevel() const;
    void UpdateCostText() const;
    void UpdateLevelText() const;
    /// Scales up and back to 1.
    void PlaySuccessPulse();
    /// The squash and punch, then a pause; ignored while one runs.
    void PlayRefusalShake();

private:
    engine::Ref<engine::RectTransform> buttonRect_;
    engine::Ref<engine::Image> buttonImage_;
    engine::Ref<engine::Button> upgradeButton_;
    engine::Ref<RewardedUpgradeButton> rewardedUpgradeButton_;
    engine::Ref<ResourceController> goldResource_;
    UpgradeButtonData data_{};
    bool buttonIsAvailable_ = false;
    bool adsState_ = false;
    bool passiveAnimationPlaying_ = false;
    bool startedUp_ = false;
    bool forced_ = false;
    engine::TweenHandle pulse_;
    engine::TweenHandle shake_;
};

} // namespace game
