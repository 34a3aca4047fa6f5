#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/tween/TweenHandle.h"

namespace game {

class MergeableCarPart;

/// One part of the car: stands at its own point of the path, turns smoothly towards its direction of
/// travel, and keeps its visual child shaking gently while it lives. The car's front and its second
/// part are plain car parts; the wagons behind them are mergeable parts.
class CarPart : public engine::Component {
public:
    /// Rotation shake of the model: one cycle in this many seconds, this many degrees about local x.
    static constexpr float SHAKE_DURATION = 1.0f;
    static constexpr float SHAKE_STRENGTH = 1.0f;
    static constexpr int SHAKE_VIBRATO = 10;
    static constexpr float SHAKE_RANDOMNESS = 90.0f;

    CarPart() = default;
    /// `model` is the visual child that shakes (may be null: nothing shakes).
    explicit CarPart(engine::Transform* model) : model(model) {}

    // --- Moving ---

    /// Moves the part to `carPos`, remembering where it stood as its last position, and turns its forward
    /// axis towards its travel by frame time x `rotationSpeed` of the way (not at all when that is 0).
    void SetPos(const engine::Vector3& carPos, float rotationSpeed);
    /// Puts the part at `pos` without counting it as travel: the last position becomes `pos` as well, so
    /// nothing is swept between the old place and the new one.
    void PlaceAt(const engine::Vector3& pos);
    /// Turns the part to face `point`; a point (almost) where the part stands leaves it as it is.
    void FacePoint(const engine::Vector3& point);

    /// This part as a mergeable part, or null: asked for every part a frame (merge checks, labels), where a
    /// dynamic_cast was a walk of the type tree.
    virtual MergeableCarPart* AsMergeable() { return nullptr; }

    // --- State ---

    /// Where the part stood before its latest move.
    const engine::Vector3& lastPosition() const { return lastPos; }
    /// The endless idle shake of the model (inactive without a model).
    const engine::TweenHandle& shakeTweenHandle() const { return shakeTween; }

protected:
    void Awake() override;
    void OnDestroy() override;

    /// The visual child that shakes.
    engine::Ref<engine::Transform> model;
    /// The part's position before its latest move.
    engine::Vector3 lastPos{};
    engine::TweenHandle shakeTween;
};

} // namespace game
