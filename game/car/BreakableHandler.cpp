#include "game/car/BreakableHandler.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/car/CarController.h"
#include "game/car/HammerIdentifier.h"
#include "game/demolition/BreakableObject.h"
#include "game/economy/StatManager.h"
#include "game/grid/GridManager.h"
#include "game/presentation/AudioManager.h"
#include "game/roads/PathManager.h"

#include <algorithm>

namespace game {

using engine::Vector3;

namespace {

/// Below this length a direction counts as none.
constexpr float MIN_DIRECTION_LENGTH = 0.00001f;
/// Each bought speed upgrade spins the hammer this fraction of rotSpeed faster.
constexpr float SPIN_PER_SPEED_UPGRADE = 0.1f;

Vector3 DirectionOrZero(const Vector3& v) {
    return v.Magnitude() > MIN_DIRECTION_LENGTH ? v.Normalized() : Vector3::Zero();
}

} // namespace

// --- Lifecycle ---

void BreakableHandler::Start() {
    hitColliders_.reserve(10);
    GetHammerReferences();
    // A merge or a loaded level shows another look, with its own arm and its own damage.
    MergeLevelChangedEvent.Subscribe(this, &BreakableHandler::GetHammerReferences);
}

// --- Hammer ---

void BreakableHandler::GetHammerReferences() {
    damage = GetDamageValue(mergeLevel);
    const engine::SceneObject* previousHolder = hammerHolder_.Get();
    auto* identifier = GetComponentInChildren<HammerIdentifier>(false);
    if (identifier == nullptr) {
        hammerHolder_ = nullptr;
        hammer_ = nullptr;
        return;
    }
    hammerHolder_ = &identifier->sceneObject();
    hammer_ = identifier->hammer;
    if (!hammer_ && identifier->transform().childCount() > 0) {
        hammer_ = &identifier->transform().GetChild(0)->sceneObject();
    }
    if (previousHolder != nullptr && previousHolder != hammerHolder_.Get()) {
        // The look changed under a running swing: the new arm takes the place the state asks for at once,
        // rather than hanging in its resting place until the car next stops and starts.
        if (hammerTween_.IsActive()) {
            hammerTween_.Kill();
        }
        engine::Transform& arm = hammerHolder_->transform();
        Vector3 local = arm.localPosition();
        local.x = hammerState_ ? HAMMER_OUT_X : HAMMER_IN_X;
        arm.SetLocalPosition(local);
    }
}

void BreakableHandler::SetHammerState(bool isActive) {
    hammerState_ = isActive;
    if (hammerTween_.IsActive()) {
        hammerTween_.Kill();
    }
    if (engine::SceneObject* arm = hammerHolder_.Get()) {
        hammerTween_ = engine::Tween::LocalMoveX(arm->transform(), isActive ? HAMMER_OUT_X : HAMMER_IN_X,
                                                 HAMMER_MOVE_SECONDS);
    }
}

// --- Frame ---

void BreakableHandler::Update() {
    const CarController* car = CarController::instance.Get();
    if (car == nullptr) {
        return;
    }
    if (!car->GetIsMoving()) {
        if (hammerState_) {
            SetHammerState(false);
        }
        return;
    }
    if (!hammerState_) {
        SetHammerState(true);
    }
    if (engine::SceneObject* head = hammer_.Get()) {
        const float spin = (car->GetMoveSpeedMultiplier() * SPIN_PER_SPEED_UPGRADE + 1) * rotSpeed;
        head->transform().Rotate({0, spin * engine::Time::deltaTime(), 0}, true);
    }

    const std::vector<engine::Ref<CarPart>>& parts = car->GetCarParts();
    const bool isLeadPart = parts.size() > 2 && parts[2].Get() == this;
    const Vector3 p = transform().position();
    Sweep(p, isLeadPart);
    ForgetHits(p);
}

void BreakableHandler::Sweep(const Vector3& p, bool isLeadPart) {
    PathManager* path = PathManager::instance.Get();
    if (path == nullptr || !path->PathIsValid()) {
        return;
    }
    const std::vector<Vector3>& marks = path->GetPathPosesInbetween(lastPos, p, PROBE_INTERVAL);
    const size_t n = marks.size();
    if (n == 0) {
        return;
    }
    // Marks run forward from the last position, so a part put back along the path (a rebuilt road that
    // moved it) would have its sweep run round the whole loop to reach it. No part drives half a loop in
    // a frame: such a sweep is a jump, not travel, and probes nothing.
    const float loopLength = static_cast<float>(path->path().size());
    if (static_cast<float>(n) * PROBE_INTERVAL > loopLength / 2) {
        return;
    }
    // The hits below can reach the road and the path (a destroyed breakable reroutes the loop), which may
    // reuse the path's buffer; the marks are copied first.
    sweepMarks_.assign(marks.begin(), marks.end());
    // Only the development tools read the probes, and only while they record queries.
    recordProbes_ = engine::Physics::world().queryRecordingCapacity() > 0;
    lastProbes_.clear();
    const engine::Quaternion toLeft = engine::Quaternion::AngleAxis(-90, Vector3::Up());
    for (size_t i = 0; i < n; ++i) {
        const Vector3& previous = i == 0 ? lastPos : sweepMarks_[i - 1];
        const Vector3& next = i + 1 < n ? sweepMarks_[i + 1] : p;
        const Vector3 side = toLeft * DirectionOrZero(next - previous);
        Probe(sweepMarks_[i] + side + Vector3{0, PROBE_HEIGHT, 0}, isLeadPart);
    }
}

const std::vector<BreakableHandler::ProbeRecord>& BreakableHandler::lastProbes() const {
    // Probes kept before the recording stopped are not shown as current.
    static const std::vector<ProbeRecord> none;
    return engine::Physics::world().queryRecordingCapacity() > 0 ? lastProbes_ : none;
}

void BreakableHandler::Probe(const Vector3& centre, bool isLeadPart) {
    const int found =
        engine::Physics::OverlapSphere(centre, PROBE_RADIUS, probeResults_.data(), PROBE_CAPACITY, hitLayers);
    if (recordProbes_) {
        lastProbes_.push_back({centre, found});
    }
    for (int k = 0; k < found; ++k) {
        engine::Collider* collider = probeResults_[static_cast<size_t>(k)];
        const bool alreadyHit = std::any_of(
            hitColliders_.begin(), hitColliders_.end(),
            [collider](const engine::Ref<engine::Collider>& hit) { return hit.Get() == collider; });
        if (alreadyHit) {
            continue;
        }
        // The collider may sit on a child of the breakable's object.
        auto* breakable = collider->GetComponentInParent<BreakableObject>();
        if (breakable == nullptr) {
            continue;
        }
        hitColliders_.emplace_back(collider);

        const StatManager* stats = StatManager::instance.Get();
        breakable->TakeDamage(stats != nullptr ? stats->GetStat(damage, StatType::DamageStat) : damage,
                              &transform());
        // One part's hits drive the hit sound, whose pitch climbs with their pace.
        if (isLeadPart) {
            if (AudioManager* audio = AudioManager::instance.Get()) {
                audio->PlayHitSound();
            }
        }
        // A hit that destroyed the breakable is recorded by the grid through its destruction instead.
        if (breakable->IsValidTarget()) {
            if (GridManager* grid = GridManager::instance.Get()) {
                grid->InvokeBreakableObjectHitEvent(breakable);
            }
        }
    }
}

void BreakableHandler::ForgetHits(const Vector3& p) {
    std::erase_if(hitColliders_, [&p](const engine::Ref<engine::Collider>& hit) {
        const engine::Collider* collider = hit.Get();
        return collider == nullptr ||
               Vector3::Distance(collider->transform().position(), p) >= FORGET_DISTANCE;
    });
}

} // namespace game
