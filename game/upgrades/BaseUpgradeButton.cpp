/*
 * Implements the life of an upgrade button, from restoring its two saved levels to reacting to
 * gold, presses and claimed offers. StartUp loads the levels and subscribes, and from then on a
 * change of gold, price table or level leads to UpdateVisualState, which sets the availability
 * that OnClickedButton later checks. A paid press raises costLevel and goes through GainLevel,
 * while free claims enter GainLevel directly, so visibleLevel can run ahead of costLevel. StartUp
 * connects the concrete button's effect before it computes its own first state.
 */
#include "game/upgrades/BaseUpgradeButton.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/presentation/AudioManager.h"
#include "game/rewarded/BonusUpgradeButton.h"
#include "game/rewarded/RewardedUpgradeButton.h"
#include "game/roads/RoadManager.h"
#include "game/services/Logger.h"
#include "game/tutorial/TutorialManager.h"
#include "game/upgrades/AddButtonManager.h"
#include "game/upgrades/CapacityButtonManager.h"
#include "game/upgrades/MergeButtonManager.h"
#include "game/upgrades/RemoteEconomyDataFetcher.h"
#include "game/upgrades/SpeedButtonManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace game {

namespace {

const NamedLogger LOG("BaseUpgradeButton");

// Without an AudioManager in the stage the press simply stays silent.
void PlaySound(AudioManager::SoundEffectType sound) {
    if (AudioManager* audio = AudioManager::instance.Get()) {
        audio->PlaySound(sound, false);
    }
}

} // namespace

// The key depends on the object's name, so renaming the object in the stage makes its saved levels
// unreachable, and two buttons of the same name would share one record.
template <class T> std::string BaseUpgradeButton<T>::SaveKey() const {
    return std::string(SAVE_NAME) + this->sceneObject().name();
}

// --- Lifecycle ---

template <class T> void BaseUpgradeButton<T>::Awake() {
    SingletonComponent<T>::Awake();
    // A stray leaves before any component is looked up or the click is bound, so its references
    // stay null.
    if (this->IsStray()) {
        return;
    }
    buttonRect_ = this->template GetComponent<engine::RectTransform>();
    buttonImage_ = this->template GetComponent<engine::Image>();
    upgradeButton_ = this->template GetComponent<engine::Button>();
    rewardedUpgradeButton_ = this->template GetComponentInChildren<RewardedUpgradeButton>(true);
    if (buttonImage_.Get() == nullptr || upgradeButton_.Get() == nullptr) {
        LOG.LogError(fmt::format("'{}' needs an Image and a Button on its own object; it cannot show its "
                                 "state or be pressed without them",
                                 this->sceneObject().name()));
    }
    if (engine::Button* button = upgradeButton_.Get()) {
        // Bound through the virtual call, so a kind's own press (add, merge) runs.
        button->onClick.Subscribe(this, [this] { OnClickedButton(); });
    }
}

template <class T> void BaseUpgradeButton<T>::Start() {
    this->StartRoutine(StartUp());
}

template <class T> engine::Routine BaseUpgradeButton<T>::StartUp() {
    const engine::Ref<BaseUpgradeButton> self(this);
    RemoteEconomyDataFetcher::RegisterFetchCallback(
        [self](RemoteEconomyDataFetcher& fetcher) {
            // The fetcher outlives the stage; a callback for a button already gone does nothing.
            if (BaseUpgradeButton* button = self.Get()) {
                button->OnRemoteValuesFetched(fetcher);
            }
        },
        this);

    // The defaults stay in place when there is no saver or no record under the key.
    data_ = UpgradeButtonData{};
    if (const LevelProgressSaver* saver = LevelProgressSaver::instance.Get()) {
        if (std::optional<UpgradeButtonData> saved = saver->LoadLevelData<UpgradeButtonData>(SaveKey())) {
            data_ = *saved;
        }
    } else {
        LOG.LogWarning(
            fmt::format("no LevelProgressSaver in the stage: '{}' starts at level 1 and is not saved",
                        this->sceneObject().name()));
    }
    // Levels start at 1 and only grow; anything lower comes from a damaged file and would price the next
    // upgrade below the first one.
    if (data_.visibleLevel < 1 || data_.costLevel < 1) {
        LOG.LogWarning(fmt::format("'{}' record has levels {} / {} below 1; repaired", SaveKey(),
                                   data_.visibleLevel, data_.costLevel));
        // Each level is raised on its own, so a record of 0 / 5 becomes 1 / 5 and the valid one is
        // kept.
        data_.visibleLevel = std::max(data_.visibleLevel, 1);
        data_.costLevel = std::max(data_.costLevel, 1);
    }

    if (ResourceManager* resources = ResourceManager::instance.Get()) {
        goldResource_ = resources->GetResource(ResourceType::Gold);
    }
    if (ResourceController* gold = goldResource_.Get()) {
        // Without this controller CalculateVisualState returns false, so presses end in the
        // refusal feedback.
        gold->ResourceChangedEvent.Subscribe(this, &BaseUpgradeButton::OnResourceChange);
    } else {
        LOG.LogError(
            fmt::format("'{}' finds no Gold controller: it stays passive", this->sceneObject().name()));
    }

    if (RewardedUpgradeButton* rewarded = rewardedUpgradeButton_.Get()) {
        rewarded->ClaimedEvent.Subscribe(this, [this](RewardedUpgradeButton*) { AfterRewarded(); });
        rewarded->TimerEndedEvent.Subscribe(this, [this](RewardedUpgradeButton*) { EndedRewarded(); });
    }
    if (BonusUpgradeButton* bonus = bonusUpgradeButton.Get()) {
        bonus->ClaimedEvent.Subscribe(
            this, [this](BonusUpgradeButton* claimed) { BonusClaimedEvent(claimed->bonusCount); });
    }

    // Written before the wait, so the labels already show the restored levels while the stage is
    // still being prepared.
    UpdateCostText();
    UpdateLevelText();

    // The first state waits for the stage: the car (which add and merge ask) has no parts placed before.
    co_await engine::WaitUntil(&RoadManager::IsStageReady);
    co_await engine::WaitFrames(1);
    // Connected before the state below is computed, so a level bought from that state reaches the
    // component that applies it.
    ConnectUpgradeEffect();
    // The argument may be null here; OnResourceChange ignores it and reads goldResource_ through
    // CalculateVisualState instead.
    OnResourceChange(goldResource_.Get());
    startedUp_ = true;
}

// --- State ---

template <class T> void BaseUpgradeButton<T>::UpdateVisualState() {
    // A forced button stays passive whatever the gold says, also through the per-step recomputes.
    SetVisualState(!forced_ && CalculateVisualState());
    // Must follow SetVisualState, because CalculateAdsState reads the buttonIsAvailable_ it has
    // just written; the other way round the offers would get an answer based on the previous
    // state.
    adsState_ = CalculateAdsState();
    if (RewardedUpgradeButton* rewarded = rewardedUpgradeButton_.Get()) {
        rewarded->SetButtonState(adsState_);
    }
    if (BonusUpgradeButton* bonus = bonusUpgradeButton.Get()) {
        // The bonus offer gets the ads state filtered through its own EnoughMoney, whereas the
        // rewarded offer above takes it unchanged.
        bonus->ButtonState(bonus->EnoughMoney(adsState_));
    }
}

template <class T> bool BaseUpgradeButton<T>::CalculateAdsState() {
    // The tutorial teaches paying with gold: no offer before it is over, nor on a button it holds.
    return TutorialManager::IsTutorialEnded() && !forced_ && !buttonIsAvailable_;
}

template <class T> bool BaseUpgradeButton<T>::CalculateVisualState() {
    const ResourceController* gold = goldResource_.Get();
    // Gold equal to the price is enough: at a price of 36, 36 gold makes the button available and
    // 35 does not.
    return gold != nullptr && gold->GetResource() >= CurrentPrice();
}

// Keeps the flag and the look together: OnClickedButton tests the same flag that picks the sprite
// and the price colour. The flag is set even when the image or the label is absent.
template <class T> void BaseUpgradeButton<T>::SetVisualState(bool state) {
    buttonIsAvailable_ = state;
    if (engine::Image* image = buttonImage_.Get()) {
        image->sprite = state ? activeButtonSprite : passiveButtonSprite;
    }
    if (engine::Text* text = costText.Get()) {
        text->SetColor(state ? AVAILABLE_COST_COLOR : UNAVAILABLE_COST_COLOR);
    }
}

template <class T> void BaseUpgradeButton<T>::OnResourceChange(ResourceController* /*resource*/) {
    UpdateVisualState();
}

template <class T> void BaseUpgradeButton<T>::ForceButtonState(bool force) {
    // Set before anything else, since UpdateVisualState and CalculateAdsState both read it; on
    // release the recompute below must already see false.
    forced_ = force;
    if (force) {
        SetVisualState(false);
        adsState_ = false;
        if (engine::Button* button = upgradeButton_.Get()) {
            button->interactable = false;
        }
        return;
    }
    if (engine::Button* button = upgradeButton_.Get()) {
        button->interactable = true;
    }
    UpdateVisualState();
}

// The levels are untouched, so the same costLevel is priced by the new table. The record has to be
// in place before the two refreshes, as both go through CurrentPrice.
template <class T> void BaseUpgradeButton<T>::SetEconomyData(UpgradeEconomyDataSO record) {
    economyDataSO = std::move(record);
    UpdateCostText();
    UpdateVisualState();
}

template <class T> void BaseUpgradeButton<T>::OnRemoteValuesFetched(RemoteEconomyDataFetcher& /*fetcher*/) {
    UpgradeEconomyDataSO remote;
    // The lookup uses the name of the table now held; when nothing is found, that table stays in
    // force.
    if (!RemoteEconomyDataFetcher::TryGetRemoteValue(economyDataSO.name, remote)) {
        return;
    }
    SetEconomyData(std::move(remote));
}

// --- Pressing ---

template <class T> void BaseUpgradeButton<T>::OnClickedButton() {
    ResourceController* gold = goldResource_.Get();
    // The price is read before paying: the spend raises the gold change, which recomputes the state.
    const int32_t price = CurrentPrice();
    // The flag comes first, so a forced button, or one its concrete kind reports as unavailable,
    // never reaches the spend even with enough gold. TrySpendResource has the last word, and a
    // failed spend falls through to the refusal.
    if (buttonIsAvailable_ && gold != nullptr && gold->TrySpendResource(price)) {
        PlaySuccessPulse();
        // Only a paid press raises this level. From levels 1 / 1 (visible / cost), a paid press
        // gives 2 / 2 and a rewarded claim after it gives 3 / 2, so the next price is still that
        // of cost level 2.
        data_.costLevel += 1;
        // Records the paid step before the upgrade's subscribers run; GainLevel saves again once
        // the visible level has grown too.
        SaveLevel();
        UpdateCostText();
        GainLevel();
        PlaySound(AudioManager::SoundEffectType::Upgrade);
        return;
    }
    PlayRefusalShake();
    PlaySound(AudioManager::SoundEffectType::InvalidUpgrade);
}

// The shared end of paid and free levels. Subscribers run first and still see the old visibleLevel
// in data(), though on a paid press costLevel has already grown. The state is recomputed last, so
// it compares the remaining gold with the new price.
template <class T> void BaseUpgradeButton<T>::GainLevel() {
    UpgradePerformedEvent.Invoke();
    data_.visibleLevel += 1;
    SaveLevel();
    UpdateLevelText();
    UpdateVisualState();
}

// --- Free levels ---

template <class T> void BaseUpgradeButton<T>::AfterRewarded() {
    GainLevel();
}

template <class T> void BaseUpgradeButton<T>::BonusClaimedEvent(int32_t bonusCount) {
    // Each pass raises the event, so the effect is applied once per level: a bonus of 3 at visible
    // level 4 ends at 7 with costLevel unchanged. A count of 0 or less does nothing.
    for (int32_t i = 0; i < bonusCount; ++i) {
        GainLevel();
    }
}

template <class T> void BaseUpgradeButton<T>::EndedRewarded() {
    UpdateVisualState();
}

// --- Saving and texts ---

template <class T> void BaseUpgradeButton<T>::SaveLevel() const {
    // With no saver the levels live only as long as the button; StartUp has already logged that.
    if (LevelProgressSaver* saver = LevelProgressSaver::instance.Get()) {
        saver->SaveLevelData(data_, SaveKey());
    }
}

template <class T> void BaseUpgradeButton<T>::UpdateCostText() const {
    if (engine::Text* text = costText.Get()) {
        text->SetText(std::to_string(CurrentPrice()));
    }
}

template <class T> void BaseUpgradeButton<T>::UpdateLevelText() const {
    if (engine::Text* text = levelText.Get()) {
        text->SetText("Lvl " + std::to_string(data_.visibleLevel));
    }
}

// --- Feedback ---

template <class T> void BaseUpgradeButton<T>::PlaySuccessPulse() {
    namespace Tween = engine::Tween;
    // Quick paid presses restart the pulse from where it is instead of stacking scale tweens.
    pulse_.Kill();
    engine::Transform& target = this->transform();
    const float duration = buttonValueSO.activeButtonDuration;
    // The two steps take the same time, so the whole pulse lasts twice activeButtonDuration. The
    // second ends at scale 1 whatever scale an interrupted pulse started from.
    pulse_ =
        Tween::Sequence()
            .Append(
                Tween::Scale(target, buttonValueSO.activeButtonScale, duration).SetEase(engine::Ease::Linear))
            .Append(Tween::Scale(target, 1.0f, duration).SetEase(engine::Ease::Linear));
}

template <class T> void BaseUpgradeButton<T>::PlayRefusalShake() {
    namespace Tween = engine::Tween;
    // A shake killed from outside never reaches its last callback; its flag must not block the next one.
    if (passiveAnimationPlaying_ && shake_.IsActive()) {
        return;
    }
    passiveAnimationPlaying_ = true;
    engine::Transform& target = this->transform();
    const UpgradeButtonAnimationValueSO& values = buttonValueSO;
    // The callback may run after the button is gone, so it holds a Ref and checks it instead of
    // capturing this.
    const engine::Ref<BaseUpgradeButton> self(this);
    shake_ = Tween::Sequence()
                 .Append(Tween::Scale(target, values.scaleEndValue, values.scaleDuration)
                             .SetEase(engine::Ease::Linear))
                 .Join(Tween::PunchRotation(target, values.rotation, values.rotateDuration, values.vibrato,
                                            values.elasticity))
                 .Append(Tween::Scale(target, 1.0f, SHAKE_RETURN_SECONDS).SetEase(engine::Ease::Linear))
                 .Join(Tween::PunchRotation(target, engine::Vector3::Zero(), SHAKE_RETURN_SECONDS, 10, 1))
                 .AppendInterval(SHAKE_REST_SECONDS)
                 .AppendCallback([self] {
                     if (BaseUpgradeButton* button = self.Get()) {
                         button->passiveAnimationPlaying_ = false;
                     }
                 });
}

// The buttons of the game; a new kind is added here.
template class BaseUpgradeButton<AddButtonManager>;
// The method bodies are defined in this source file and not in the header, so a button type absent
// from this list would fail to link.
template class BaseUpgradeButton<MergeButtonManager>;
template class BaseUpgradeButton<SpeedButtonManager>;
template class BaseUpgradeButton<CapacityButtonManager>;

} // namespace game
