#include "game/economy/ResourceController.h"

#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/tween/UiTweens.h"
#include "game/flow/GameManager.h"
#include "game/persistence/SaveUtility.h"

namespace game {

namespace {
const engine::Color GAIN_COLOR{0, 1, 0, 1};
const engine::Color LOSS_COLOR{1, 0, 0, 1};
const engine::Color COUNTER_COLOR{1, 1, 1, 1};
} // namespace

ResourceController::ResourceController(ResourceType resourceType, engine::Text* countText,
                                       engine::RectTransform* icon)
    : resourceType_(resourceType), resourceCountText_(countText), resourceIcon_(icon) {}

void ResourceController::Awake() {
    saveName_ = "n_" + ResourceTypeName(resourceType_) + "_resc";
    // A missing or unreadable record (the latter logged by SaveUtility) starts the currency at zero.
    if (!SaveUtility::TryLoadFromDisk(saveName_, data_)) {
        data_ = ResourceData{};
    }
    // Written back at once so a fresh install has every currency's file from its first scene.
    SaveUtility::SaveToDisk(data_, saveName_);
    RefreshCounterText();
}

void ResourceController::OnEnable() {
    if (subscribedToLevelChange_) {
        return;
    }
    if (GameManager* gameManager = GameManager::instance.Get()) {
        // Owner-bound: the subscription goes with this component, the event with its scene.
        gameManager->LevelAboutToChangeEvent.Subscribe(this, &ResourceController::OnLevelAboutToChange);
        subscribedToLevelChange_ = true;
    }
}

void ResourceController::Update() {
    const float now = engine::Time::time();
    if (!needsSave_ || !(lastSaveTimestamp_ < now)) {
        return;
    }
    // One write per interval however often the count changes; the last change of a burst is written
    // by the first frame after the interval.
    needsSave_ = false;
    lastSaveTimestamp_ = now + SAVE_INTERVAL;
    SaveUtility::SaveToDisk(data_, saveName_);
    ResourceChangedDelayedEvent.Invoke(this);
}

void ResourceController::OnLevelAboutToChange() {
    // The scene is about to be replaced, so the counter and listeners are left alone; only the file
    // must be right before the next scene reads it.
    data_.ClearTransient();
    SaveUtility::SaveToDisk(data_, saveName_);
    needsSave_ = false;
}

int32_t ResourceController::GetResource() const {
    return data_.GetTotal();
}

void ResourceController::ModifyResource(int32_t amount) {
    if (amount == 0) {
        return;
    }
    if (amount > 0) {
        data_.AddTransient(amount);
    } else {
        // A payment the total does not cover leaves the counts as they are; listeners still hear of
        // the attempt, as they always have.
        data_.TrySpend(-amount);
    }
    RefreshCounterText();
    needsSave_ = true;
    ResourceChangedEvent.Invoke(this);
}

void ResourceController::AddResource(int32_t amount) {
    ModifyResource(amount);
    FlashCounter(amount > 0 ? GAIN_COLOR : LOSS_COLOR);
}

void ResourceController::AddPersistentResource(int32_t amount) {
    data_.AddPersistent(amount);
    RefreshCounterText();
    needsSave_ = true;
    ResourceChangedEvent.Invoke(this);
}

bool ResourceController::TrySpendResource(int32_t amount) {
    if (!data_.CanSpend(amount)) {
        return false;
    }
    ModifyResource(-amount);
    FlashCounter(LOSS_COLOR);
    return true;
}

void ResourceController::SaveCurrency() {
    needsSave_ = true;
}

void ResourceController::RefreshCounterText() {
    if (engine::Text* text = resourceCountText_.Get()) {
        text->SetText(std::to_string(data_.GetTotal()));
    }
}

void ResourceController::FlashCounter(const engine::Color& flashColor) {
    namespace Tween = engine::Tween;
    // The exchange station pays many times a second: a new flash replaces the running one rather
    // than fighting it, and starts from the flash colour at once.
    if (engine::Text* text = resourceCountText_.Get()) {
        Tween::KillTweensOf(text);
        text->SetColor(flashColor);
        Tween::Tint(*text, COUNTER_COLOR, FLASH_SECONDS);
    }
    if (engine::RectTransform* icon = resourceIcon_.Get()) {
        Tween::KillTweensOf(icon);
        Tween::KillTweensOf(&icon->transform());
        icon->transform().SetLocalScale({1, 1, 1});
        engine::Ref<engine::RectTransform> iconRef(icon);
        Tween::Scale(*icon, FLASH_ICON_SCALE, 0.05f).SetEase(engine::Ease::OutCubic).OnComplete([iconRef] {
            if (engine::RectTransform* pulsed = iconRef.Get()) {
                Tween::Scale(*pulsed, 1.0f, 0.2f).SetEase(engine::Ease::OutBack, 2);
            }
        });
    }
}

} // namespace game
