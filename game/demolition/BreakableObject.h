#pragma once

#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "engine/tween/TweenHandle.h"
#include "game/grid/BreakableElement.h"
#include "game/grid/BreakableKindDef.h"
#include "game/grid/CollectableMeshType.h"

#include <cstdint>
#include <vector>

namespace engine {
class Collider;
class ParticleSystem;
class SceneObject;
class Transform;
} // namespace engine

namespace game {

class PelkoMaterialOverrider;

/// A building, tree, stone or coin object standing in a grid cell: a health pool, damage stages shown by
/// swapping child models, and a number of collectables given away over its life. Hammers call TakeDamage;
/// the object flashes, plays the hit effect, throws the collectables the hit earned onto the road under the
/// hammer and, once its health is used up, is destroyed (it stays in its cell, hidden, until the road
/// takes the cell). Health and collectable count scale with the multipliers of the cell's layer.
class BreakableObject : public BreakableElement {
public:
    BreakableObject() = default;
    /// Takes the designer values of a breakable kind.
    explicit BreakableObject(const BreakableKindDef& kind);

    // --- Designer values ---

    /// Base health.
    float maxHealth = 100;
    /// Base number of collectables over the object's whole life.
    int32_t collectableAmount = 10;
    /// The kind of piece it throws.
    CollectableMeshType collectableType = CollectableMeshType::BuildingBlue;
    /// Align the model with the direction to the map centre (snapped to a grid axis) when starting.
    bool rotateTowardsCenter = false;
    /// With rotateTowardsCenter: allow a diagonal facing on an exact diagonal.
    bool canRotateDiagonal = false;
    /// Turn the model anew when the damage stage changes.
    bool updateRotationOnPieceRemoval = false;
    /// Range of the random turn about the vertical axis, degrees.
    float minRandomAngle = 0;
    float maxRandomAngle = 0;
    /// The visual root: rotated, and hidden on destruction.
    engine::Ref<engine::Transform> model;
    /// The damage stages, index 0 intact, the last one most broken; one is shown at a time.
    std::vector<engine::Ref<engine::SceneObject>> parts;
    /// The base under the object, hidden on destruction.
    engine::Ref<engine::SceneObject> ground;

    // --- Run-time state ---

    /// Damage taken so far: the value the grid manager saves.
    float takenDamageAmount = 0;
    /// Raised after every accepted hit.
    engine::Event<> HitTakenEvent;

    /// The damage stage reached (0 to stage count - 1).
    int32_t pieceCount() const { return pieceCount_; }
    /// Collectables earned so far.
    int32_t collectableCount() const { return collectableCount_; }
    /// Gold value of one collectable (for a coin object, the base gold per hit).
    int32_t GetCollectablePrice() const { return collectablePrice; }

    // --- Hits ---

    /// One hit by the car part damageGiver (may be null: then no road receives the collectables). A hit
    /// on a destroyed object is ignored; one on an object whose damage already reached its health only
    /// destroys it.
    void TakeDamage(float damage, engine::Transform* damageGiver);
    /// True while the damage is below the health and the collider is enabled.
    bool IsValidTarget() const override;
    /// Sets the damage and recomputes the stage and the collectable count, throwing nothing (restoring
    /// saved damage gives no collectable twice).
    void SetTakenDamage(float takenDamage);
    /// Destroys the object once: collider off, model and ground hidden, the grid manager told. Later calls
    /// do nothing.
    void DestroyBreakableObject() override;
    /// The health: maxHealth times the cell's health multiplier when that is above 0.
    float GetMaxHealth() const;
    /// The collectable amount: collectableAmount times the cell's amount multiplier when that is above 0.
    float GetCollectableAmount() const;

    // --- Models ---

    /// Shows the stage pieceCount, plays the break particle and takes the shown stage's material overrider.
    void RemovePiece();
    /// Turns the model anew after a stage change (only with updateRotationOnPieceRemoval).
    void UpdateModelRotation();

    // --- Resources ---

    /// Hands the collectables earned by a hit to the collectables on the road cell under damageGiver.
    virtual void DropResource(engine::Transform* damageGiver, int32_t dropAmount);

    // --- Parts of the object ---

    engine::Collider* coll() const { return coll_.Get(); }
    engine::ParticleSystem* breakParticle() const { return breakParticle_.Get(); }
    /// The material controller of the shown stage; null when it has none.
    PelkoMaterialOverrider* materialOverrider() const { return materialOverrider_.Get(); }
    /// The running hit flash (inactive when none).
    const engine::TweenHandle& materialTween() const { return materialTween_; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    /// Gold value of one collectable; for a coin object, the base gold per hit.
    int32_t collectablePrice = 1;

private:
    /// Turns the model about its up axis by a random angle of the designer range.
    void AddRandomTurn();
    /// Turns the model about its up axis by 0, 90, 180 or 270 degrees.
    void AddRandomQuarterTurn();

    int32_t pieceCount_ = 0;
    int32_t collectableCount_ = 0;
    engine::Ref<engine::Collider> coll_;
    engine::TweenHandle materialTween_;
    engine::Ref<engine::ParticleSystem> breakParticle_;
    engine::Ref<PelkoMaterialOverrider> materialOverrider_;
};

} // namespace game
