#include "game/demolition/BreakableObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "game/collect/CollectableManager.h"
#include "game/demolition/EffectManager.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridManager.h"
#include "game/roads/RoadElement.h"
#include "game/services/Logger.h"
#include "game/toolkit/PelkoMaterialOverrider.h"

#include <fmt/format.h>

#include <cmath>

namespace game {

using engine::Quaternion;
using engine::Vector3;

namespace {

const NamedLogger LOG("BreakableObject");

/// Hit flash: the material's pulse falls from 1 to 0 over this many seconds.
constexpr float HIT_FLASH_SECONDS = 0.25f;
/// Collectables are thrown from this far above the object's base.
constexpr float DROP_HEIGHT = 0.5f;
/// Below this sum of the angle range the model also gets a random quarter turn, so that objects with
/// (almost) no random range of their own still vary.
constexpr float QUARTER_TURN_RANGE_LIMIT = 5.0f;

float SignOrMinusOne(float value) {
    return value > 0 ? 1.0f : -1.0f;
}

} // namespace

BreakableObject::BreakableObject(const BreakableKindDef& kind)
    : maxHealth(kind.maxHealth), collectableAmount(kind.collectableAmount),
      collectableType(kind.collectableType), rotateTowardsCenter(kind.rotateTowardsCenter),
      canRotateDiagonal(kind.canRotateDiagonal),
      updateRotationOnPieceRemoval(kind.updateRotationOnPieceRemoval), minRandomAngle(kind.minRandomAngle),
      maxRandomAngle(kind.maxRandomAngle), collectablePrice(kind.collectablePrice) {}

// --- Lifecycle ---

void BreakableObject::Awake() {
    coll_ = sceneObject().GetComponentInChildren<engine::Collider>(true);
    if (!coll_) {
        // The collider is what hammers find and what marks the object destroyed; without it the object
        // could never be hit or destroyed.
        LOG.LogError(fmt::format("'{}' has no collider; a unit box is added", sceneObject().name()));
        coll_ = sceneObject().AddComponent<engine::BoxCollider>(Vector3{0, 0.5f, 0}, Vector3{1, 1, 1});
    }
    breakParticle_ = sceneObject().GetComponentInChildren<engine::ParticleSystem>(true);
    materialOverrider_ = sceneObject().GetComponentInChildren<PelkoMaterialOverrider>(false);
}

void BreakableObject::Start() {
    engine::Transform* turned = model.Get();
    if (turned == nullptr) {
        return;
    }
    if (rotateTowardsCenter) {
        const GridManager* grid = GridManager::instance.Get();
        const Vector3 centre = grid != nullptr ? grid->GetWorldPos({0, 0}) : Vector3::Zero();
        Vector3 d = (centre - transform().position()).Normalized();
        const float ax = std::fabs(d.x);
        const float az = std::fabs(d.z);
        if (ax > az) {
            d = {SignOrMinusOne(d.x), d.y, 0};
        } else if (ax < az) {
            d = {0, d.y, SignOrMinusOne(d.z)};
        } else if (!canRotateDiagonal) {
            d = {SignOrMinusOne(d.x), d.y, 0};
        }
        // The model's right axis goes to -d, so its left side faces the centre. Built from the up axis
        // rather than as a turn from +x, which for -x could as well flip the model over.
        const Vector3 right = -d;
        if (right.SqrMagnitude() > 0) {
            turned->SetRotation(
                Quaternion::LookRotation(Vector3::Cross(right, Vector3::Up()), Vector3::Up()));
        }
    } else if (minRandomAngle + maxRandomAngle < QUARTER_TURN_RANGE_LIMIT) {
        AddRandomQuarterTurn();
    }
    AddRandomTurn();
    UpdateModelRotation();
}

void BreakableObject::OnDestroy() {
    if (materialTween_.IsActive()) {
        materialTween_.Kill();
    }
}

// --- Hits ---

void BreakableObject::TakeDamage(float damage, engine::Transform* damageGiver) {
    if (!IsValidTarget()) {
        // The damage reached the health some other way (restored, or the multipliers changed) but the
        // object still stands: it goes now, without a drop, a flash or an event.
        if (coll_ && coll_->enabled()) {
            DestroyBreakableObject();
        }
        return;
    }
    const int32_t before = collectableCount_;
    SetTakenDamage(takenDamageAmount + damage);
    DropResource(damageGiver, collectableCount_ - before);

    if (materialTween_.IsActive()) {
        materialTween_.Kill();
    }
    if (PelkoMaterialOverrider* overrider = materialOverrider_.Get()) {
        materialTween_ = overrider->AnimatePulse(1, 0, HIT_FLASH_SECONDS);
    }
    if (EffectManager* effects = EffectManager::instance.Get()) {
        effects->PlayHitEffect(transform());
    }
    HitTakenEvent.Invoke();

    if (!IsValidTarget()) {
        DestroyBreakableObject();
    }
}

bool BreakableObject::IsValidTarget() const {
    const engine::Collider* collider = coll_.Get();
    return takenDamageAmount < GetMaxHealth() && collider != nullptr && collider->enabled();
}

void BreakableObject::SetTakenDamage(float takenDamage) {
    const int32_t old = pieceCount_;
    takenDamageAmount = takenDamage;
    pieceCount_ = 0;

    const float health = GetMaxHealth();
    const auto stageCount = static_cast<int32_t>(parts.size());
    for (int32_t j = 1; j < stageCount; ++j) {
        if (takenDamage >= health * static_cast<float>(j) / static_cast<float>(stageCount)) {
            ++pieceCount_;
        }
    }
    if (pieceCount_ >= 1 && pieceCount_ != old) {
        RemovePiece();
    }

    // The count follows floor(damage * A / H) but stops at the first integer at or above A, so an object
    // with an integral A gives exactly A over its life: the destroying hit reaches the last threshold H.
    const float amount = GetCollectableAmount();
    if (amount > static_cast<float>(collectableCount_)) {
        do {
            const int32_t next = collectableCount_ + 1;
            if (health * static_cast<float>(next) / amount > takenDamageAmount) {
                break;
            }
            collectableCount_ = next;
        } while (static_cast<float>(collectableCount_) < amount);
    }
}

void BreakableObject::DestroyBreakableObject() {
    engine::Collider* collider = coll_.Get();
    if (collider == nullptr || !collider->enabled()) {
        return;
    }
    collider->SetEnabled(false);
    takenDamageAmount = GetMaxHealth() + 1;
    if (engine::SceneObject* base = ground.Get()) {
        base->SetActive(false);
    }
    if (engine::Transform* shown = model.Get()) {
        shown->sceneObject().SetActive(false);
    }
    if (GridManager* grid = GridManager::instance.Get()) {
        grid->InvokeBreakableObjectDestroyed(GetOwnerCell());
    }
}

float BreakableObject::GetMaxHealth() const {
    const GridCell* cell = GetOwnerCell();
    if (cell != nullptr && cell->maxHealthMultiplier > 0) {
        return maxHealth * cell->maxHealthMultiplier;
    }
    return maxHealth;
}

float BreakableObject::GetCollectableAmount() const {
    const GridCell* cell = GetOwnerCell();
    if (cell != nullptr && cell->collectableAmountMultiplier > 0) {
        return static_cast<float>(collectableAmount) * cell->collectableAmountMultiplier;
    }
    return static_cast<float>(collectableAmount);
}

// --- Models ---

void BreakableObject::RemovePiece() {
    for (const engine::Ref<engine::SceneObject>& part : parts) {
        if (part) {
            part->SetActive(false);
        }
    }
    if (engine::ParticleSystem* particle = breakParticle_.Get()) {
        particle->Play(true);
    }
    if (pieceCount_ >= 0 && static_cast<size_t>(pieceCount_) < parts.size()) {
        if (engine::SceneObject* shown = parts[static_cast<size_t>(pieceCount_)].Get()) {
            shown->SetActive(true);
        }
    }
    UpdateModelRotation();
    // Each stage has its own renderer, so the flash must go to the one now shown.
    materialOverrider_ = sceneObject().GetComponentInChildren<PelkoMaterialOverrider>(false);
}

void BreakableObject::UpdateModelRotation() {
    engine::Transform* turned = model.Get();
    if (!updateRotationOnPieceRemoval || turned == nullptr) {
        return;
    }
    if (pieceCount_ == 0) {
        turned->SetLocalRotation(Quaternion::Identity());
        return;
    }
    if (pieceCount_ == 1) {
        if (minRandomAngle + maxRandomAngle < QUARTER_TURN_RANGE_LIMIT) {
            AddRandomQuarterTurn();
        }
        AddRandomTurn();
        return;
    }
    turned->SetLocalRotation(Quaternion::Identity());
    AddRandomTurn();
}

void BreakableObject::AddRandomTurn() {
    if (engine::Transform* turned = model.Get()) {
        turned->Rotate({0, engine::Random::Range(minRandomAngle, maxRandomAngle), 0});
    }
}

void BreakableObject::AddRandomQuarterTurn() {
    if (engine::Transform* turned = model.Get()) {
        turned->Rotate({0, static_cast<float>(engine::Random::Range(0, 4) * 90), 0});
    }
}

// --- Resources ---

void BreakableObject::DropResource(engine::Transform* damageGiver, int32_t dropAmount) {
    RoadElement* targetRoad = nullptr;
    if (const GridManager* grid = GridManager::instance.Get(); grid != nullptr && damageGiver != nullptr) {
        if (const GridCell* cell = grid->GetCell(grid->GetCellPos(damageGiver->position()))) {
            targetRoad = dynamic_cast<RoadElement*>(cell->GetCellElement());
        }
    }
    if (CollectableManager* collectables = CollectableManager::instance.Get()) {
        collectables->SpawnCollectable(collectableType, transform().position() + Vector3{0, DROP_HEIGHT, 0},
                                       targetRoad, dropAmount, collectablePrice);
    }
}

} // namespace game
