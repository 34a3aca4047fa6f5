#pragma once

#include "engine/core/Ref.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/tween/TweenHandle.h"
#include "game/car/MergeableCarPart.h"

#include <array>
#include <vector>

namespace engine {
class Collider;
class SceneObject;
} // namespace engine

namespace game {

/// A mergeable car part with its hammer: while the car drives it swings the arm out, spins the hammer,
/// sweeps the stretch of path it covered in the frame with small sphere probes to its left, and damages
/// every breakable a probe touches once per pass. Its damage per hit is the level damage
/// (GetDamageValue) through the damage stat.
class BreakableHandler : public MergeableCarPart {
public:
    /// The arm's local x when out (hitting) and when in.
    static constexpr float HAMMER_OUT_X = -0.37f;
    static constexpr float HAMMER_IN_X = 0.75f;
    /// Seconds the arm takes to swing out or in.
    static constexpr float HAMMER_MOVE_SECONDS = 0.3f;
    /// Path units between two probes of a sweep.
    static constexpr float PROBE_INTERVAL = 0.5f;
    static constexpr float PROBE_RADIUS = 0.45f;
    /// How far above the path a probe is centred.
    static constexpr float PROBE_HEIGHT = 0.3f;
    /// A breakable hit this far or farther from the part may be hit by it again.
    static constexpr float FORGET_DISTANCE = 2.0f;
    /// Room for the colliders one probe can report; more are dropped.
    static constexpr int PROBE_CAPACITY = 32;

    // --- Designer values ---

    /// Base damage of one hit; set from GetDamageValue(mergeLevel) whenever the hammer is looked up.
    float damage = 1;
    /// Base spin of the hammer in degrees per second.
    float rotSpeed = 720;
    /// The layers the probes search.
    engine::LayerMask hitLayers = engine::Physics::AllLayers;

    BreakableHandler() = default;
    /// As MergeableCarPart, with the hammer's base spin.
    BreakableHandler(engine::Transform* model, std::vector<engine::Ref<engine::SceneObject>> models,
                     engine::Text* mergeLevelText, int32_t mergeLevel, float rotSpeed)
        : MergeableCarPart(model, std::move(models), mergeLevelText, mergeLevel), rotSpeed(rotSpeed) {}

    // --- Hammer ---

    /// Takes the arm and head of the first shown HammerIdentifier among the part's children, and the damage
    /// of the current level.
    void GetHammerReferences();
    /// Stores the state and swings the arm out (active) or in over 0.3 s.
    void SetHammerState(bool isActive);

    // --- State ---

    bool hammerState() const { return hammerState_; }
    engine::SceneObject* hammerHolder() const { return hammerHolder_.Get(); }
    engine::SceneObject* hammer() const { return hammer_.Get(); }
    /// The breakables hit in the current pass.
    const std::vector<engine::Ref<engine::Collider>>& hitBreakableColliders() const { return hitColliders_; }

    /// One probe of the last sweep, as the development tools show it.
    struct ProbeRecord {
        engine::Vector3 centre;
        /// Colliders the probe found (breakables or not).
        int found = 0;
    };
    /// The probes of the part's last sweep; kept only while the physics world records queries for the
    /// development tools (PhysicsWorld::SetQueryRecording), empty otherwise.
    const std::vector<ProbeRecord>& lastProbes() const;

protected:
    void Start() override;
    void Update() override;

private:
    /// Probes the marks passed between the last position and `p`.
    void Sweep(const engine::Vector3& p, bool isLeadPart);
    /// Hits every new breakable in the sphere.
    void Probe(const engine::Vector3& centre, bool isLeadPart);
    /// Drops the hits that are gone or left behind.
    void ForgetHits(const engine::Vector3& p);

    bool hammerState_ = false;
    engine::Ref<engine::SceneObject> hammerHolder_;
    engine::Ref<engine::SceneObject> hammer_;
    std::vector<engine::Ref<engine::Collider>> hitColliders_;
    engine::TweenHandle hammerTween_;
    std::array<engine::Collider*, PROBE_CAPACITY> probeResults_{};
    std::vector<engine::Vector3> sweepMarks_;
    std::vector<ProbeRecord> lastProbes_;
    bool recordProbes_ = false;
};

} // namespace game
