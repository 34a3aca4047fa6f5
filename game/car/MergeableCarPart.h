#pragma once

#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "game/car/CarPart.h"

#include <cstdint>
#include <vector>

namespace engine {
class SceneObject;
class Text;
} // namespace engine

namespace game {

/// A wagon of the car with a merge level: one look per level (levels past the last look wrap round), a
/// label showing the level as the player counts it (level + 1), and the damage rule of its hammer.
class MergeableCarPart : public CarPart {
public:
    /// The damage of a level-0 part's hit is 1; each level multiplies it by this.
    static constexpr float BASE_DAMAGE = 3.0f;

    /// Raised after every SetMergeLevel.
    engine::Event<> MergeLevelChangedEvent;

    MergeableCarPart() = default;

    MergeableCarPart* AsMergeable() override { return this; }
    /// The designer values: the shaking model, the looks (exactly one is shown), the level label (may be
    /// null) and the start level, whose look is shown when the part wakes.
    MergeableCarPart(engine::Transform* model, std::vector<engine::Ref<engine::SceneObject>> models,
                     engine::Text* mergeLevelText, int32_t mergeLevel = 0);

    // --- Merge level ---

    /// Stores the level, shows only the look `level` mod the number of looks, writes level + 1 on the
    /// label, then raises MergeLevelChangedEvent.
    void SetMergeLevel(int32_t level);
    int32_t GetMergeLevel() const { return mergeLevel; }
    /// BASE_DAMAGE to the power `mergeLevel` (1, 3, 9, 27...); the part's own level is not consulted.
    static float GetDamageValue(int32_t mergeLevel);

    // --- Looks ---

    const std::vector<engine::Ref<engine::SceneObject>>& looks() const { return models; }
    engine::Text* levelLabel() const { return mergeLevelText.Get(); }
    /// The index of the look shown for `level` among `lookCount` looks (wrapping, never negative).
    static int32_t LookIndexOf(int32_t level, int32_t lookCount);

protected:
    void Awake() override;

    /// One look per merge level.
    std::vector<engine::Ref<engine::SceneObject>> models;
    /// Shows the merge level plus one.
    engine::Ref<engine::Text> mergeLevelText;
    /// 0 is the lowest level.
    int32_t mergeLevel = 0;

private:
    /// Shows the look and the label of the current level, without the event.
    void ShowLevel();
};

} // namespace game
