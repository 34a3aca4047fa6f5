#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/tween/TweenHandle.h"
#include "game/grid/GridElement.h"

#include <cstdint>
#include <vector>

namespace engine {
class SceneObject;
class Transform;
} // namespace engine

namespace game {

class StandardPoolable;

/// A road tile: a pooled grid element that shows a straight or a corner model, turned to join the tiles
/// before and after it, and pops into its cell with a scale and a jump when placed.
class RoadElement final : public GridElement {
public:
    enum class RoadType : int32_t { Straight = 0, Corner = 1 };

    /// Seconds of the pop-in scale and of the jump into place.
    static constexpr float SPAWN_TWEEN_SECONDS = 1.0f;
    /// The jump starts this much later than the scale.
    static constexpr float SPAWN_JUMP_DELAY = 0.25f;
    /// The holder starts this high above its place.
    static constexpr float SPAWN_HEIGHT = 0.7f;
    /// The holder's scale once popped in.
    static constexpr float MODEL_SCALE = 0.5f;

    // --- Designer values ---

    /// The animated holder of the models.
    engine::Ref<engine::Transform> roadModelParent;
    /// Entry 0 the straight model, entry 1 the corner model.
    std::vector<engine::Ref<engine::SceneObject>> roadModels;
    /// Where the unturned straight model points: towards the previous tile.
    engine::Vector3 initialStraightDir{0, 0, 1};
    /// The inner diagonal of the unturned corner model (it joins the -x and -z sides).
    engine::Vector3 intialCornerDir{-1, 0, -1};

    // --- Run-time state ---

    /// The holder's local position, taken when the tile is created.
    engine::Vector3 initialModelPos{};
    /// The tile's own pool component, found when the tile is created.
    engine::Ref<StandardPoolable> poolable;

    // --- Operations ---

    /// Takes the cell and pops the models in: the holder scales from 0 to 0.5 and, a quarter second
    /// later, jumps from 0.7 above its place down into it, each over 1 s with an out-back ease.
    void Initialize(GridCell* owner) override;
    /// Shows the straight model between two tiles in line, else the corner model, turned about the
    /// vertical so that it joins the tiles at world positions `from` (previous) and `to` (next).
    void SetRoadDirection(const engine::Vector3& from, const engine::Vector3& to);
    /// Shows only the model of `type`.
    void SetRoadVisual(RoadType type);
    /// The model shown by the last SetRoadVisual.
    RoadType roadType() const { return roadType_; }
    /// Returns the tile to its pool (or destroys it when it came from none).
    void DestroyGridElement() override;

protected:
    void Awake() override;

private:
    /// Stops the pop-in of the last placement, if it still runs.
    void KillSpawnTweens();

    RoadType roadType_ = RoadType::Straight;
    /// The pop-in's two tweens, killed by their handles: a lookup of the holder's tweens would walk every
    /// live tween of the game, once per tile placed or taken up.
    engine::TweenHandle scaleTween_;
    engine::TweenHandle jumpTween_;
};

} // namespace game
