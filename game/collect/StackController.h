#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace engine {
class Transform;
}

namespace game {

class CollectableController;

/// Arranges pieces as a neat pile: `row` pieces along local x make a line, `column` lines along local z
/// make a layer, and each full layer starts the next one `ySpacing` higher. The car carries one pile and
/// the exchange station another.
class StackController : public engine::Component {
public:
    /// Seconds of a piece's shrink onto the pile and of its jump into place.
    static constexpr float ADD_SCALE_SECONDS = 0.25f;
    static constexpr float ADD_JUMP_SECONDS = 0.3f;
    /// Height of the jump of a piece onto the pile, and of the holder carrying a taken-over pile home.
    static constexpr float ADD_JUMP_HEIGHT = 2.0f;

    // --- Designer values ---

    /// Capacity of the pile (the car's is replaced by its saved value and raised by upgrades).
    int32_t maxStackCount = 50;
    /// Pieces per line along local x, and lines per layer along local z (both positive).
    int32_t row = 3;
    int32_t column = 2;
    /// Distance between neighbouring pieces of a layer, and the height of one layer.
    float spacing = 0.35f;
    float ySpacing = 0.3f;
    /// Not used by the layout.
    float yPos = 0;
    /// The scale of a piece on this pile.
    float collectableScale = 0.5f;
    /// The parent of the piled pieces.
    engine::Ref<engine::Transform> holder;
    /// Its local position is the origin of the layout.
    engine::Ref<engine::Transform> stackRoot;

    // --- Run-time state ---

    /// holder's local position when the component was created.
    engine::Vector3 initialStackPos{};
    /// The pieces on the pile, bottom first.
    std::vector<engine::Ref<CollectableController>> stacklist;

    // --- Operations ---

    /// Puts a piece on top: under holder (world position kept, no local rotation), shrinking to
    /// collectableScale over 0.25 s while it jumps into its place (height 2, 0.3 s).
    void AddElement(CollectableController* collectable);
    /// Takes over a whole pile: holder moves to `originWorldPos`, each piece goes under it in order with its
    /// world position kept, no local rotation and collectableScale, and holder jumps home to
    /// initialStackPos with the pile (height 2, 0.3 s).
    void AddElements(const std::vector<engine::Ref<CollectableController>>& collectables,
                     const engine::Vector3& originWorldPos);
    /// True while the pile has room, or without limit while a capacity buff runs.
    bool IsAvaiableForStacking() const;
    /// The local position (under holder) of the piece with that index.
    engine::Vector3 CalculatePos(int32_t index) const;
    /// Takes the top piece off the pile and out of holder; null when the pile is empty.
    CollectableController* RemoveElement();
    /// Adds `amount` to maxStackCount.
    void IncreaseStackCount(int32_t amount) { maxStackCount += amount; }
    /// collectableScale times the number of full layers.
    float GetStackHeight() const;
    /// The number of pieces on the pile.
    int32_t Count() const { return static_cast<int32_t>(stacklist.size()); }

protected:
    void Awake() override;

private:
    /// row and column, at least 1 each.
    int32_t Row() const { return row > 0 ? row : 1; }
    int32_t Column() const { return column > 0 ? column : 1; }
};

} // namespace game
