/*
 * Counts merges in a saved record and opens an offer once the count reaches requiredMergeLevel.
 * Start loads the record, then connects the car's merge event to UpdateMergeLevel and the buttons
 * to Claim and Hide. A successful claim ends in Reward, which raises the offer event and hides the
 * popup. Hide is where the count returns to 0, so overrides or new exits must go through it.
 */
#include "game/popups/FreeVehiclePopup.h"

#include "game/car/CarController.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/popups/RewardClaim.h"
#include "game/rewarded/RewardedManager.h"
#include "game/services/Logger.h"

#include <algorithm>
#include <limits>

namespace game {

FreeVehiclePopup::FreeVehiclePopup(const Parts& parts, std::vector<std::string> wagonSprites,
                                   int32_t requiredMerges)
    : addButton(parts.addButton), closeButton(parts.closeButton), wagonBG(parts.wagonBG),
      levelText(parts.levelText), adsIcon(parts.adsIcon), shiny(parts.shiny),
      wagonSprite(std::move(wagonSprites)), requiredMergeLevel(std::max(1, requiredMerges)) {}

void FreeVehiclePopup::Start() {
    BasePopup::Start();
    const LevelProgressSaver* saver = LevelProgressSaver::instance.Get();
    std::optional<FreeVehicleData> saved =
        saver != nullptr ? saver->LoadLevelData<FreeVehicleData>(SAVE_NAME) : std::nullopt;
    // Without a saver or a saved record the count starts from the default record.
    saveData = saved.value_or(FreeVehicleData{});
    if (saveData.mergeLevel < 0 || saveData.mergeLevel > requiredMergeLevel) {
        // A damaged count: below 0 it could never open, far above it would open at every merge.
        NamedLogger("FreeVehiclePopup")
            .LogWarning("saved merge count " + std::to_string(saveData.mergeLevel) +
                        " out of range; clamped to [0, " + std::to_string(requiredMergeLevel) + "]");
        saveData.mergeLevel = std::clamp(saveData.mergeLevel, 0, requiredMergeLevel);
    }
    // Subscribing after the load and clamp means a merge cannot raise a count that is about to be
    // replaced.
    if (CarController* car = CarController::instance.Get()) {
        car->CarPartsMergedEvent.Subscribe(this, &FreeVehiclePopup::UpdateMergeLevel);
    }
    if (engine::Button* button = addButton.Get()) {
        button->onClick.Subscribe(this, [this] { Claim(); });
    }
    if (engine::Button* button = closeButton.Get()) {
        button->onClick.Subscribe(this, [this] { Hide(); });
    }
}

void FreeVehiclePopup::SaveRecord() {
    if (LevelProgressSaver* saver = LevelProgressSaver::instance.Get()) {
        saver->SaveLevelData(saveData, SAVE_NAME);
    }
}

void FreeVehiclePopup::UpdateMergeLevel() {
    // Stops at the largest int32_t, since signed overflow is undefined.
    if (saveData.mergeLevel < std::numeric_limits<int32_t>::max()) {
        ++saveData.mergeLevel;
    }
    SaveRecord();
    // The count stays at the limit until Hide, so a further merge while the popup is open runs
    // Show again.
    if (saveData.mergeLevel >= requiredMergeLevel) {
        Show();
    }
}

// Cancels the step that the following merged event adds: a count of 3 drops to 2 here and
// UpdateMergeLevel brings it back to 3. At 0 there is nothing to take, so that merge counts.
void FreeVehiclePopup::DecreaseMergeLevel() {
    if (saveData.mergeLevel > 0) {
        --saveData.mergeLevel;
        SaveRecord();
    }
}

void FreeVehiclePopup::Show() {
    BasePopup::Show();
    if (ShineEffect* shine = shiny.Get()) {
        shine->Play();
    }
    const int32_t lowest = CarController::instance ? CarController::instance->lowestLevel : 0;
    if (engine::Text* text = levelText.Get()) {
        // Levels start at 0 in the code and at 1 on screen.
        text->SetText(std::to_string(lowest + 1));
    }
    if (engine::Image* wagon = wagonBG.Get(); wagon != nullptr && !wagonSprite.empty()) {
        const auto count = static_cast<int32_t>(wagonSprite.size());
        // Wraps the level around the sprite list, and the second modulo keeps the index from going
        // negative: with 4 sprites, level 5 gives 1 and level -1 gives 3.
        wagon->sprite = wagonSprite[static_cast<size_t>((lowest % count + count) % count)];
    }
    if (engine::Image* badge = adsIcon.Get()) {
        badge->sprite = ClaimBadgeSprite();
    }
}

void FreeVehiclePopup::Hide() {
    BasePopup::Hide();
    if (ShineEffect* shine = shiny.Get()) {
        shine->Stop();
    }
    // BasePopup::Start also ties Hide to the manager's all-hidden event, so that path resets the
    // count too.
    saveData.mergeLevel = 0;
    SaveRecord();
}

void FreeVehiclePopup::Claim() {
    if (!isShown) {
        return;
    }
    ClaimOnceWithTicketOrAd(this, &FreeVehiclePopup::claiming_, PLACEMENT, FAIL_TOAST,
                            &FreeVehiclePopup::Reward);
}

void FreeVehiclePopup::Reward() {
    // The car adds its rewarded parts on the rewarded offers' MergePopUpCarClaimedEvent.
    if (RewardedManager* offers = RewardedManager::instance.Get()) {
        offers->TriggerFreeVehiclePopUpEvent();
    }
    // Runs even without a RewardedManager, so the count restarts either way.
    Hide();
}

} // namespace game
