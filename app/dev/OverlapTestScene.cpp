/*
 * Builds a scene that shows which colliders the physics overlap queries return for different layer
 * masks. Build names the layers, lays out nine colliders in a grid and adds two see-through
 * probes; Awake prepares the list of masks, and Refresh runs both probes' queries with each mask
 * and replaces the readouts. The layers have to be named before the bench component is added,
 * because Awake looks masks up by those names. Moving a probe through its Move method refreshes at
 * once, and Update refreshes each frame.
 */
#include "app/dev/OverlapTestScene.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"

#include <algorithm>
#include <array>

namespace app::dev {

using namespace engine;

namespace {

struct BenchLayer {
    int layer;
    /// The bench names the game layers; the built-in ones keep their names.
    const char* name;
};
// Layer 3 and 6, 7 are unnamed in the engine: they stay out.
constexpr std::array<BenchLayer, 9> BENCH_LAYERS{{{0, nullptr},
                                                  {1, nullptr},
                                                  {2, nullptr},
                                                  {4, nullptr},
                                                  {5, nullptr},
                                                  {8, "Breakable"},
                                                  {9, "Road"},
                                                  {10, "Collectable"},
                                                  {11, "Car"}}};
// Distance between the centres of neighbouring colliders. A sphere of radius 0.6 beside a box of
// half width 0.55 leaves a gap of 1.45.
constexpr float SPACING = 2.6f;

// Makes a new material per call, so one object's tint does not affect another's.
std::shared_ptr<Material> Tinted(const Color& tint, bool transparent) {
    auto material = std::make_shared<Material>(transparent ? Shader::TOON_TRANSPARENT : Shader::TOON_OPAQUE);
    material->SetColor("_tint", tint);
    return material;
}

// Adds a mesh and a renderer but no collider. The probes and the ground are made with this alone,
// so they cannot turn up in the query results; Build adds colliders to the grid objects itself.
SceneObject* Shown(const std::string& name, std::shared_ptr<Mesh> mesh, const Color& tint, bool transparent) {
    SceneObject* object = SceneObject::Create(name);
    object->AddComponent<MeshFilter>(std::move(mesh));
    object->AddComponent<MeshRenderer>(Tinted(tint, transparent));
    return object;
}

// Indexed by position in BENCH_LAYERS, not by layer number: layer 8 is entry 5 and takes the sixth
// colour. The two tables therefore have to keep the same order. An index past the end wraps round.
Color LayerColor(size_t index) {
    static constexpr std::array<Color, 9> colors{{{0.85f, 0.85f, 0.85f, 1},
                                                  {0.6f, 0.8f, 1.0f, 1},
                                                  {0.5f, 0.5f, 0.5f, 1},
                                                  {0.3f, 0.5f, 0.95f, 1},
                                                  {0.9f, 0.55f, 0.9f, 1},
                                                  {0.85f, 0.45f, 0.3f, 1},
                                                  {0.45f, 0.45f, 0.5f, 1},
                                                  {0.95f, 0.8f, 0.3f, 1},
                                                  {0.4f, 0.85f, 0.45f, 1}}};
    return colors[index % colors.size()];
}

// Runs one query and returns the hit objects' names. A sphere volume goes to OverlapSphere and any
// other kind to OverlapBox, whose turn comes from BOX_TURN_DEGREES and not from the volume. Hits
// land in a fixed array of QUERY_CAPACITY entries, of which only the first `found` are read.
std::vector<std::string> Query(const WorldShape& volume, const MaskCase& mask) {
    std::array<Collider*, OverlapTestBench::QUERY_CAPACITY> results{};
    const int found = volume.kind == ShapeKind::Sphere
                          ? Physics::OverlapSphere(volume.center, volume.radius, results.data(),
                                                   static_cast<int>(results.size()), mask.mask, mask.triggers)
                          : Physics::OverlapBox(volume.center, volume.halfExtents, results.data(),
                                                static_cast<int>(results.size()),
                                                Quaternion::Euler(0, OverlapTestBench::BOX_TURN_DEGREES, 0),
                                                mask.mask, mask.triggers);
    std::vector<std::string> names;
    for (int i = 0; i < found; ++i) {
        names.push_back(results[static_cast<size_t>(i)]->sceneObject().name());
    }
    // Sorted so that a readout does not depend on the order in which the physics world reports its
    // hits. Objects of the same name would each keep their entry.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

OverlapTestBench& OverlapTestBench::Build() {
    for (const BenchLayer& layer : BENCH_LAYERS) {
        if (layer.name != nullptr) {
            LayerMask::SetLayerName(layer.layer, layer.name);
        }
    }
    SceneObject* cameraObject = SceneObject::Create(OverlapTestNames::CAMERA);
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->SetTagMain(true);
    camera->SetFieldOfView(50);
    camera->SetBackgroundColor(Color{0.2f, 0.22f, 0.27f, 1});
    // Placed before LookAt, which turns the camera from where it stands. It looks 17 units down
    // over 2.3 forward, about 82 degrees below the horizontal.
    cameraObject->transform().SetPosition({0, 17.0f, -5.5f});
    cameraObject->transform().LookAt({0, 0, -3.2f});

    SceneObject* ground =
        Shown("Ground", MeshBuilder::Box({9.5f, 0.1f, 9.5f}), Color{0.32f, 0.36f, 0.34f, 1}, false);
    // The slab is 0.1 thick, so a centre at -0.05 puts its top face at height 0.
    ground->transform().SetPosition({0, -0.05f, 0});

    SceneObject* benchObject = SceneObject::Create("Overlap Test Bench");
    auto* bench = benchObject->AddComponent<OverlapTestBench>();

    // Three rows of three: spheres and boxes in turn, the last a trigger on the default layer's neighbour.
    for (size_t i = 0; i < BENCH_LAYERS.size(); ++i) {
        const int layer = BENCH_LAYERS[i].layer;
        const std::string layerName = LayerMask::LayerToName(layer);
        const bool sphere = i % 2 == 0;
        // Only entry 1, the box on layer 1, is a trigger. It is also drawn transparent, as
        // `trigger` is passed on to Shown.
        const bool trigger = i == 1;
        // Entry 5, for example, becomes "Breakable box". These names are what the readouts list.
        const std::string name = layerName + (sphere ? " sphere" : " box") + (trigger ? " (trigger)" : "");
        // Columns run along x and rows from far to near along z. Entry 0 stands at (-2.6, 2.6),
        // entry 4 at the centre and entry 5, in the middle row's last column, at (2.6, 0).
        const Vector3 at{(static_cast<float>(i % 3) - 1) * SPACING, 0.5f,
                         (1 - static_cast<float>(i / 3)) * SPACING};
        SceneObject* object = sphere
                                  ? Shown(name, MeshBuilder::Icosphere(0.6f, 2), LayerColor(i), false)
                                  : Shown(name, MeshBuilder::Box({1.1f, 1.0f, 1.1f}), LayerColor(i), trigger);
        object->transform().SetPosition(at);
        object->SetLayer(layer);
        // The collider has the same measures as the mesh, so what is seen is what the queries can
        // hit. The cast gives both branches a common pointer type.
        Collider* collider =
            sphere ? static_cast<Collider*>(object->AddComponent<SphereCollider>(Vector3{}, 0.6f))
                   : object->AddComponent<BoxCollider>(Vector3{}, Vector3{1.1f, 1.0f, 1.1f});
        collider->isTrigger = trigger;
        bench->colliders_.emplace_back(collider);
    }

    // Uses the same radius as the query in Refresh, so the drawn probe shows the volume that is
    // tested.
    SceneObject* sphereProbe = Shown(OverlapTestNames::SPHERE_PROBE, MeshBuilder::Icosphere(SPHERE_RADIUS, 2),
                                     Color{1.0f, 1.0f, 1.0f, 0.35f}, true);
    bench->sphereProbe_ = &sphereProbe->transform();
    // The mesh takes full side lengths and the query half extents: a side of 1.6 for a half extent
    // of 0.8.
    SceneObject* boxProbe =
        Shown(OverlapTestNames::BOX_PROBE, MeshBuilder::Box(Vector3::One() * (2 * BOX_HALF_EXTENT)),
              Color{1.0f, 0.9f, 0.5f, 0.35f}, true);
    // Turns only what is drawn. Refresh takes the turn from the constant, so rotating this
    // transform would not turn the query.
    boxProbe->transform().SetRotation(Quaternion::Euler(0, BOX_TURN_DEGREES, 0));
    bench->boxProbe_ = &boxProbe->transform();
    // Between the first two colliders of the top row and beside the centre one, so both start with hits.
    bench->MoveSphereProbe({-SPACING / 2, 0, SPACING});
    // Turned by 30 degrees, the box reaches 0.8 * (cos 30 + sin 30), about 1.09, along x. From 0.9
    // that is 1.99, just short of the right-hand box's edge at 2.05, so it starts on the centre
    // collider alone.
    bench->MoveBoxProbe({0.9f, 0, 0.6f});
    return *bench;
}

void OverlapTestBench::Awake() {
    SingletonComponent::Awake();
    // A stray instance gets no masks, and Update skips it as well.
    if (IsStray()) {
        return;
    }
    masks_ = {{"everything", Physics::AllLayers, QueryTriggerInteraction::UseGlobal},
              {"everything, no triggers", Physics::AllLayers, QueryTriggerInteraction::Ignore},
              {"default raycast layers", Physics::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal},
              {"game layers", LayerMask::GetMask({"Breakable", "Road", "Collectable", "Car"}),
               QueryTriggerInteraction::UseGlobal},
              {"nothing", 0, QueryTriggerInteraction::UseGlobal}};
    for (const BenchLayer& layer : BENCH_LAYERS) {
        // One bit per layer: layer 8 gives 1 << 8 = 256. With the five masks above this makes 14,
        // so a Refresh with both probes present runs 28 queries.
        masks_.push_back({"only " + LayerMask::LayerToName(layer.layer), 1 << layer.layer,
                          QueryTriggerInteraction::UseGlobal});
    }
}

void OverlapTestBench::Update() {
    if (!IsStray()) {
        Refresh();
    }
}

void OverlapTestBench::MoveSphereProbe(const Vector3& ground) {
    // Without a probe there is nothing to move, but the readouts are still taken again.
    if (Transform* probe = sphereProbe_.Get()) {
        probe->SetPosition({ground.x, PROBE_HEIGHT, ground.z});
    }
    Refresh();
}

void OverlapTestBench::MoveBoxProbe(const Vector3& ground) {
    if (Transform* probe = boxProbe_.Get()) {
        probe->SetPosition({ground.x, PROBE_HEIGHT, ground.z});
    }
    Refresh();
}

void OverlapTestBench::Refresh() {
    // A probe moved between frames is seen by the queries at once.
    Physics::SyncTransforms();
    // Emptied and refilled on each call, so references to single readouts do not outlive the next
    // Refresh.
    readouts_.clear();
    const Transform* sphere = sphereProbe_.Get();
    const Transform* box = boxProbe_.Get();
    for (const MaskCase& mask : masks_) {
        // Both hit lists start empty and stay so for a probe that is gone. The readout is added
        // all the same, which keeps readouts() in step with masks().
        QueryReadout readout{.mask = mask, .sphereHits = {}, .boxHits = {}};
        if (sphere != nullptr) {
            readout.sphereHits = Query(WorldShape::Sphere(sphere->position(), SPHERE_RADIUS), mask);
        }
        if (box != nullptr) {
            readout.boxHits = Query(WorldShape::Box(box->position(), Vector3::One() * BOX_HALF_EXTENT,
                                                    Quaternion::Euler(0, BOX_TURN_DEGREES, 0)),
                                    mask);
        }
        readouts_.push_back(std::move(readout));
    }
}

// The builder ignores the scene it is handed, since Build creates its objects in the active one.
SceneBuilder OverlapTestSceneBuilder() {
    return {OverlapTestNames::SCENE, [](Scene&) { OverlapTestBench::Build(); }};
}

} // namespace app::dev
