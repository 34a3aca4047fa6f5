#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"
#include "game/toolkit/SingletonComponent.h"

#include <string>
#include <vector>

namespace engine {
class Collider;
class Transform;
} // namespace engine

namespace app::dev {

namespace OverlapTestNames {
inline constexpr const char* SCENE = "overlap-test";
inline constexpr const char* SPHERE_PROBE = "Sphere Probe";
inline constexpr const char* BOX_PROBE = "Box Probe";
inline constexpr const char* CAMERA = "Overlap Test Camera";
} // namespace OverlapTestNames

/// One mask the bench queries with, and how it treats triggers.
struct MaskCase {
    std::string name;
    int mask = engine::Physics::AllLayers;
    engine::QueryTriggerInteraction triggers = engine::QueryTriggerInteraction::UseGlobal;
};

/// What the sphere and the box probe found with one mask: the colliders' object names, sorted.
struct QueryReadout {
    MaskCase mask;
    std::vector<std::string> sphereHits;
    std::vector<std::string> boxHits;
};

/// The overlap test's bench: a collider on every layer that has a name (the engine's built-in ones and
/// the bench's own game layers), spheres and boxes, one of them a trigger; a sphere probe and a turned box
/// probe that the developer drags about; and, every frame, what each probe's query returns with each mask.
class OverlapTestBench : public game::SingletonComponent<OverlapTestBench> {
public:
    static constexpr float SPHERE_RADIUS = 1.0f;
    static constexpr float BOX_HALF_EXTENT = 0.8f;
    /// The box probe's turn about the vertical, in degrees.
    static constexpr float BOX_TURN_DEGREES = 30.0f;
    /// The probes' height above the ground.
    static constexpr float PROBE_HEIGHT = 0.5f;
    /// Room for one query's hits.
    static constexpr int QUERY_CAPACITY = 64;

    /// Names the bench's game layers in the current context (8 "Breakable", 9 "Road", 10 "Collectable",
    /// 11 "Car"), then builds the bench into the active scene.
    static OverlapTestBench& Build();

    const std::vector<MaskCase>& masks() const { return masks_; }
    /// One readout per mask, in the order of masks(), as of the last Refresh.
    const std::vector<QueryReadout>& readouts() const { return readouts_; }
    /// The bench's colliders (the probes carry none).
    const std::vector<engine::Ref<engine::Collider>>& colliders() const { return colliders_; }
    engine::Transform* sphereProbe() const { return sphereProbe_.Get(); }
    engine::Transform* boxProbe() const { return boxProbe_.Get(); }

    /// Puts a probe at a ground position (its height stays PROBE_HEIGHT) and runs the queries again.
    void MoveSphereProbe(const engine::Vector3& ground);
    void MoveBoxProbe(const engine::Vector3& ground);
    /// Runs every query now.
    void Refresh();

protected:
    void Awake() override;
    /// The probes may have been moved: the readouts are taken again.
    void Update() override;

private:
    std::vector<MaskCase> masks_;
    std::vector<QueryReadout> readouts_;
    std::vector<engine::Ref<engine::Collider>> colliders_;
    engine::Ref<engine::Transform> sphereProbe_;
    engine::Ref<engine::Transform> boxProbe_;
};

/// The overlap test as a scene, for `--scene overlap-test`.
engine::SceneBuilder OverlapTestSceneBuilder();

} // namespace app::dev
