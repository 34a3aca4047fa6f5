#include "game/car/MergeableCarPart.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <string>

namespace game {

MergeableCarPart::MergeableCarPart(engine::Transform* model,
                                   std::vector<engine::Ref<engine::SceneObject>> models,
                                   engine::Text* mergeLevelText, int32_t mergeLevel)
    : CarPart(model), models(std::move(models)), mergeLevelText(mergeLevelText), mergeLevel(mergeLevel) {}

void MergeableCarPart::Awake() {
    CarPart::Awake();
    // The designer's start level decides the look from the first frame, so exactly one look is shown even
    // before the car restores its saved levels.
    ShowLevel();
}

// --- Merge level ---

void MergeableCarPart::SetMergeLevel(int32_t level) {
    mergeLevel = level;
    ShowLevel();
    MergeLevelChangedEvent.Invoke();
}

float MergeableCarPart::GetDamageValue(int32_t mergeLevel) {
    return std::pow(BASE_DAMAGE, static_cast<float>(mergeLevel));
}

// --- Looks ---

int32_t MergeableCarPart::LookIndexOf(int32_t level, int32_t lookCount) {
    if (lookCount <= 0) {
        return -1;
    }
    // A level read from a damaged save may be negative; it must still pick a look, not index before the
    // first one.
    const int32_t index = level % lookCount;
    return index < 0 ? index + lookCount : index;
}

void MergeableCarPart::ShowLevel() {
    for (const engine::Ref<engine::SceneObject>& look : models) {
        if (look) {
            look->SetActive(false);
        }
    }
    const int32_t shown = LookIndexOf(mergeLevel, static_cast<int32_t>(models.size()));
    if (shown >= 0) {
        if (engine::SceneObject* look = models[static_cast<size_t>(shown)].Get()) {
            look->SetActive(true);
        }
    }
    if (engine::Text* label = mergeLevelText.Get()) {
        label->SetText(std::to_string(static_cast<int64_t>(mergeLevel) + 1));
    }
}

} // namespace game
