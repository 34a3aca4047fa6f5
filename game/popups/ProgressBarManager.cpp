/*
 * Counts gold income towards the current target and opens the reward popup once it is reached.
 * Start restores and repairs the record, subscribes to the income events and draws; from then on
 * each income runs through GetGoldAmount, which adds, saves and calls Draw, and Draw decides about
 * the popup. UpdateTargetAmount moves to the next target and reuses that same path to save and
 * redraw. `saveData` is the state they all share.
 */
#include "game/popups/ProgressBarManager.h"

#include "game/collect/ExchangeManager.h"
#include "game/demolition/CoinBreakableObject.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/popups/ProgressRewardPopup.h"
#include "game/services/Logger.h"

#include <algorithm>
#include <limits>
#include <string>

namespace game {

ProgressBarManager::ProgressBarManager(engine::Image* fill, engine::Text* target,
                                       std::vector<ProgressPair> pairs)
    : fillImage(fill), targetText(target), progressPairs(std::move(pairs)) {
    // A list that is never empty keeps `last` at 0 or more, which the clamps and the indexing
    // elsewhere rely on.
    if (progressPairs.empty()) {
        progressPairs = BuiltInPopupsContent().progressPairs;
    }
}

const ProgressPair& ProgressBarManager::Current() const {
    const auto last = static_cast<int32_t>(progressPairs.size()) - 1;
    // Clamped here too because saveData is public and the getters can be called before Start
    // repairs it: with five pairs, level 7 reads index 4.
    return progressPairs[static_cast<size_t>(std::clamp(saveData.level, 0, last))];
}

int32_t ProgressBarManager::GetRewardAmount() const {
    return Current().rewardAmount;
}

int32_t ProgressBarManager::GetTargetAmount() const {
    return Current().targetAmount;
}

void ProgressBarManager::Start() {
    const LevelProgressSaver* saver = LevelProgressSaver::instance.Get();
    saveData = (saver != nullptr ? saver->LoadLevelData<ProgressBarData>(SAVE_NAME) : std::nullopt)
                   .value_or(ProgressBarData{});
    // A damaged record: a level past the table stays on the last target, and no count below 0 or above
    // the target is kept (one reward per target, whatever the file says).
    const auto last = static_cast<int32_t>(progressPairs.size()) - 1;
    if (saveData.level < 0 || saveData.level > last || saveData.receivedGold < 0) {
        NamedLogger("ProgressBarManager")
            .LogWarning("saved progress (level " + std::to_string(saveData.level) + ", gold " +
                        std::to_string(saveData.receivedGold) + ") out of range; clamped");
    }
    // The level goes first, since GetTargetAmount depends on it. With the built-in pairs, level 9
    // and gold 20000 become level 4 and gold 12000.
    saveData.level = std::clamp(saveData.level, 0, last);
    saveData.receivedGold = std::clamp(saveData.receivedGold, 0, GetTargetAmount());
    WriteTargetText();
    if (ExchangeManager* station = ExchangeManager::instance.Get()) {
        station->AddedResourceAmountEvent.Subscribe(this, &ProgressBarManager::GetGoldAmount);
    }
    // Static: it outlives this scene, so the subscription is bound to this component and dropped with it.
    CoinBreakableObject::AddedResourceAmountEvent.Subscribe(this, &ProgressBarManager::GetGoldAmount);
    // A record restored with its target already reached opens the popup here, without waiting for
    // new income.
    Draw();
}

void ProgressBarManager::OnDestroy() {
    CoinBreakableObject::AddedResourceAmountEvent.UnsubscribeAll(this);
}

void ProgressBarManager::GetGoldAmount(int32_t addedGold) {
    // Negative income counts as 0, and the sum is made in 64 bits so that it stops at the 32-bit
    // maximum instead of overflowing. It may pass the target: 250 plus 200 gives 450 of 300.
    const int64_t sum = static_cast<int64_t>(saveData.receivedGold) + std::max(0, addedGold);
    saveData.receivedGold = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
    if (LevelProgressSaver* saver = LevelProgressSaver::instance.Get()) {
        saver->SaveLevelData(saveData, SAVE_NAME);
    }
    Draw();
}

void ProgressBarManager::UpdateTargetAmount() {
    const auto last = static_cast<int32_t>(progressPairs.size()) - 1;
    saveData.level = std::min(saveData.level + 1, last);
    WriteTargetText();
    // Cleared before GetGoldAmount(0) saves and draws, or the old gold could reopen the popup
    // against the new target. Surplus is not carried over: 450 of 300 starts the next target at 0.
    saveData.receivedGold = 0;
    GetGoldAmount(0);
}

void ProgressBarManager::WriteTargetText() {
    if (engine::Text* text = targetText.Get()) {
        text->SetText("Target: " + std::to_string(GetTargetAmount()));
    }
}

void ProgressBarManager::Draw() {
    // At least 1, so a pair with target 0 given to the constructor cannot cause a division by
    // zero.
    const int32_t target = std::max(1, GetTargetAmount());
    if (engine::Image* fill = fillImage.Get()) {
        fill->SetFillAmount(static_cast<float>(saveData.receivedGold) / static_cast<float>(target));
    }
    // Without a popup the gold just goes on counting, and this test runs again at the next income.
    if (saveData.receivedGold >= target) {
        // Reopening a shown popup would only restart its entrance with every coin that arrives.
        if (ProgressRewardPopup* popup = ProgressRewardPopup::instance.Get();
            popup != nullptr && !popup->isShown) {
            popup->Show();
        }
    }
}

} // namespace game
