#include "game/collect/ExchangeModels.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

using engine::Color;
using engine::Matrix4x4;
using engine::MeshPiece;
using engine::Quaternion;
using engine::Vector3;
namespace MeshBuilder = engine::MeshBuilder;

namespace {

using Pieces = std::vector<MeshPiece>;

constexpr Color CONCRETE{0.76f, 0.75f, 0.72f, 1};
constexpr Color CONCRETE_DARK{0.58f, 0.58f, 0.57f, 1};
constexpr Color PIT{0.2f, 0.2f, 0.23f, 1};
constexpr Color HAZARD{0.98f, 0.8f, 0.16f, 1};
constexpr Color HAZARD_DARK{0.16f, 0.16f, 0.18f, 1};
constexpr Color WALL{0.95f, 0.92f, 0.84f, 1};
constexpr Color ROOF{0.2f, 0.58f, 0.62f, 1};
constexpr Color ROOF_DARK{0.14f, 0.42f, 0.46f, 1};
constexpr Color GLASS{0.55f, 0.8f, 0.95f, 1};
constexpr Color GOLD{1.0f, 0.8f, 0.2f, 1};
constexpr Color GOLD_DARK{0.86f, 0.6f, 0.12f, 1};
constexpr Color GOLD_LIGHT{1.0f, 0.95f, 0.6f, 1};

// The bin the pile drops into, in front of the shed (towards the road, -z).
constexpr float BASE_HEIGHT = 0.06f;
constexpr float PIT_CENTRE_Z = -0.2f;
constexpr float PIT_INNER_X = 0.72f;
constexpr float PIT_INNER_Z = 0.6f;
constexpr float PIT_WALL = 0.08f;
constexpr float PIT_WALL_HEIGHT = 0.32f;
constexpr float PIT_FLOOR_TOP = BASE_HEIGHT + 0.02f;
// The shed behind the bin: its roof is the part that pulses.
constexpr float SHED_WIDTH = 1.2f;
constexpr float SHED_DEPTH = 0.44f;
constexpr float SHED_HEIGHT = 0.78f;
constexpr float SHED_CENTRE_Z = 0.4f;
/// The road cell the station serves lies this far along -z.
constexpr float ROAD_OFFSET = 2.0f;

void Box(Pieces& pieces, const Vector3& size, const Vector3& centre, const Color& color,
         const Quaternion& rotation = Quaternion::Identity()) {
    pieces.push_back(
        {MeshBuilder::Box(size, color), Matrix4x4::TRS(centre, rotation, Vector3::One()), Color::White()});
}

void Cylinder(Pieces& pieces, float radius, float height, int segments, const Vector3& centre,
              const Color& color, const Quaternion& rotation = Quaternion::Identity()) {
    pieces.push_back({MeshBuilder::Cylinder(radius, height, segments, color),
                      Matrix4x4::TRS(centre, rotation, Vector3::One()), Color::White()});
}

/// Alternating yellow and dark blocks along x: the warning edge the eye finds first from above.
void HazardStrip(Pieces& pieces, float length, int32_t blocks, const Vector3& centre, float depth) {
    const float step = length / static_cast<float>(blocks);
    for (int32_t i = 0; i < blocks; ++i) {
        const float x = centre.x - length / 2 + step * (static_cast<float>(i) + 0.5f);
        Box(pieces, {step, 0.03f, depth}, {x, centre.y, centre.z}, i % 2 == 0 ? HAZARD : HAZARD_DARK);
    }
}

void AddBin(Pieces& pieces) {
    const float outerX = PIT_INNER_X + 2 * PIT_WALL;
    const float wallY = BASE_HEIGHT + PIT_WALL_HEIGHT / 2;
    const float frontZ = PIT_CENTRE_Z - PIT_INNER_Z / 2 - PIT_WALL / 2;
    const float backZ = PIT_CENTRE_Z + PIT_INNER_Z / 2 + PIT_WALL / 2;
    const float sideX = PIT_INNER_X / 2 + PIT_WALL / 2;
    Box(pieces, {outerX, PIT_WALL_HEIGHT, PIT_WALL}, {0, wallY, frontZ}, CONCRETE);
    Box(pieces, {outerX, PIT_WALL_HEIGHT, PIT_WALL}, {0, wallY, backZ}, CONCRETE);
    for (const float x : {-sideX, sideX}) {
        Box(pieces, {PIT_WALL, PIT_WALL_HEIGHT, PIT_INNER_Z}, {x, wallY, PIT_CENTRE_Z}, CONCRETE);
    }
    // A dark floor and lining, so the opening reads as a hole the pile sinks into.
    Box(pieces, {PIT_INNER_X, 0.02f, PIT_INNER_Z}, {0, BASE_HEIGHT + 0.01f, PIT_CENTRE_Z}, PIT);
    const float lining = 0.01f;
    Box(pieces, {PIT_INNER_X, PIT_WALL_HEIGHT - 0.01f, lining},
        {0, wallY, PIT_CENTRE_Z - PIT_INNER_Z / 2 + lining / 2}, PIT);
    Box(pieces, {PIT_INNER_X, PIT_WALL_HEIGHT - 0.01f, lining},
        {0, wallY, PIT_CENTRE_Z + PIT_INNER_Z / 2 - lining / 2}, PIT);
    for (const float side : {-1.0f, 1.0f}) {
        Box(pieces, {lining, PIT_WALL_HEIGHT - 0.01f, PIT_INNER_Z},
            {side * (PIT_INNER_X / 2 - lining / 2), wallY, PIT_CENTRE_Z}, PIT);
    }
    const float rimY = BASE_HEIGHT + PIT_WALL_HEIGHT + 0.015f;
    HazardStrip(pieces, outerX, 8, {0, rimY, frontZ}, PIT_WALL + 0.01f);
    for (const float x : {-sideX, sideX}) {
        Box(pieces, {PIT_WALL + 0.01f, 0.03f, PIT_INNER_Z}, {x, rimY, PIT_CENTRE_Z}, HAZARD);
    }
}

/// The loading lip from the road side up to the bin's front edge, with yellow side rails.
void AddRamp(Pieces& pieces) {
    const float frontZ = PIT_CENTRE_Z - PIT_INNER_Z / 2 - PIT_WALL;
    const Vector3 top{0, BASE_HEIGHT + PIT_WALL_HEIGHT - 0.02f, frontZ};
    const Vector3 bottom{0, BASE_HEIGHT, frontZ - 0.34f};
    const Vector3 along = top - bottom;
    const Quaternion slope = Quaternion::FromToRotation(Vector3::Forward(), along.Normalized());
    const Vector3 middle = (top + bottom) * 0.5f;
    const float length = along.Magnitude();
    Box(pieces, {0.56f, 0.035f, length}, middle, CONCRETE_DARK, slope);
    for (const float x : {-0.3f, 0.3f}) {
        Box(pieces, {0.04f, 0.06f, length}, middle + Vector3{x, 0.02f, 0}, HAZARD, slope);
    }
}

void AddShed(Pieces& pieces) {
    const float frontFace = SHED_CENTRE_Z - SHED_DEPTH / 2;
    Box(pieces, {SHED_WIDTH + 0.04f, 0.08f, SHED_DEPTH + 0.04f}, {0, BASE_HEIGHT + 0.04f, SHED_CENTRE_Z},
        CONCRETE_DARK);
    Box(pieces, {SHED_WIDTH, SHED_HEIGHT, SHED_DEPTH}, {0, BASE_HEIGHT + SHED_HEIGHT / 2, SHED_CENTRE_Z},
        WALL);
    // Windows either side of the coin plate, over the bin's back wall.
    const float windowY = BASE_HEIGHT + SHED_HEIGHT * 0.72f;
    for (const float x : {-0.42f, 0.42f}) {
        Box(pieces, {0.2f, 0.14f, 0.012f}, {x, windowY, frontFace - 0.006f}, GLASS);
        Box(pieces, {0.24f, 0.025f, 0.03f}, {x, windowY - 0.08f, frontFace - 0.012f}, ROOF_DARK);
    }
    const Quaternion facingRoad = Quaternion::Euler(90, 0, 0);
    Cylinder(pieces, 0.13f, 0.03f, 12, {0, windowY, frontFace - 0.015f}, GOLD, facingRoad);
    Cylinder(pieces, 0.085f, 0.04f, 12, {0, windowY, frontFace - 0.02f}, GOLD_DARK, facingRoad);
    // The door on the west side, which the camera sees.
    const float sideFace = -SHED_WIDTH / 2;
    Box(pieces, {0.012f, 0.36f, 0.2f}, {sideFace - 0.006f, BASE_HEIGHT + 0.08f + 0.18f, SHED_CENTRE_Z},
        ROOF_DARK);
    Box(pieces, {0.02f, 0.12f, 0.22f}, {sideFace - 0.01f, windowY, SHED_CENTRE_Z}, GLASS);
}

/// Striped posts guarding the front corners.
void AddBollards(Pieces& pieces) {
    for (const float x : {-0.56f, 0.56f}) {
        const float height = 0.3f;
        Cylinder(pieces, 0.045f, height, 8, {x, BASE_HEIGHT + height / 2, -0.56f}, HAZARD);
        Cylinder(pieces, 0.05f, 0.05f, 8, {x, BASE_HEIGHT + height * 0.6f, -0.56f}, HAZARD_DARK);
    }
}

std::shared_ptr<engine::Mesh> BuildBodyMesh() {
    Pieces pieces;
    Box(pieces, {1.36f, BASE_HEIGHT, 1.36f}, {0, BASE_HEIGHT / 2, 0}, CONCRETE_DARK);
    AddBin(pieces);
    AddRamp(pieces);
    AddShed(pieces);
    AddBollards(pieces);
    return MeshBuilder::Merge(pieces, "ExchangeStationBody");
}

/// The roof, its awning over the back of the bin and the coin sign, around the roof's centre: scaling the
/// part for the unloading pulse keeps it on the shed.
std::shared_ptr<engine::Mesh> BuildTopMesh() {
    Pieces pieces;
    Box(pieces, {SHED_WIDTH + 0.12f, 0.07f, SHED_DEPTH + 0.12f}, {0, 0.035f, 0}, ROOF);
    Box(pieces, {SHED_WIDTH + 0.14f, 0.03f, SHED_DEPTH + 0.14f}, {0, 0.005f, 0}, ROOF_DARK);
    // The awning leans down towards the bin; it stops short of the opening so the pile stays in view.
    const Quaternion lean = Quaternion::Euler(14, 0, 0);
    Box(pieces, {1.0f, 0.035f, 0.3f}, {0, -0.02f, -SHED_DEPTH / 2 - 0.18f}, ROOF, lean);
    HazardStrip(pieces, 1.0f, 6, {0, -0.06f, -SHED_DEPTH / 2 - 0.33f}, 0.03f);
    // The sign turns a little to the west so its face meets a camera in the south-west.
    const Quaternion facing = Quaternion::Euler(0, -20, 0);
    Box(pieces, {0.05f, 0.22f, 0.05f}, {0, 0.18f, 0.02f}, ROOF_DARK);
    const Quaternion disc = facing * Quaternion::Euler(90, 0, 0);
    const Vector3 coinCentre{0, 0.44f, 0};
    Cylinder(pieces, 0.21f, 0.05f, 14, coinCentre, GOLD, disc);
    Cylinder(pieces, 0.15f, 0.06f, 14, coinCentre, GOLD_DARK, disc);
    Box(pieces, {0.05f, 0.17f, 0.07f}, coinCentre, GOLD_LIGHT, facing);
    return MeshBuilder::Merge(pieces, "ExchangeStationTop");
}

engine::SceneObject* AddModel(const std::string& name, engine::Transform& parent,
                              const std::shared_ptr<engine::Mesh>& mesh,
                              const std::shared_ptr<engine::Material>& material) {
    engine::SceneObject* object = engine::SceneObject::Create(name, &parent);
    object->AddComponent<engine::MeshFilter>(mesh);
    object->AddComponent<engine::MeshRenderer>(material);
    return object;
}

engine::ParticleSystem* AddSparkles(engine::Transform& parent) {
    engine::SceneObject* object = engine::SceneObject::Create("UnloadSparkles", &parent);
    object->transform().SetLocalPosition({0, BASE_HEIGHT + PIT_WALL_HEIGHT + 0.1f, PIT_CENTRE_Z});
    // The cone opens along the emitter's +z: turn it to spray upwards out of the bin.
    object->transform().SetLocalRotation(Quaternion::FromToRotation(Vector3::Forward(), Vector3::Up()));
    auto* sparkles = object->AddComponent<engine::ParticleSystem>();
    sparkles->main.playOnAwake = false;
    sparkles->main.loop = false;
    sparkles->main.duration = 0.3f;
    sparkles->main.startLifetime = {0.5f, 0.9f};
    sparkles->main.startSpeed = {1.8f, 3.2f};
    sparkles->main.startSize = {0.07f, 0.15f};
    sparkles->main.startColor = {GOLD, GOLD_LIGHT};
    sparkles->main.gravityModifier = 0.9f;
    sparkles->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    sparkles->main.maxParticles = 200;
    // A burst as the unloading starts, then a steady spray for as long as the pile sinks (the station sets
    // the duration to the sinking time).
    sparkles->emission.rateOverTime = 40;
    sparkles->emission.bursts = {{.time = 0, .count = 12, .cycles = 1, .repeatInterval = 0.01f}};
    sparkles->shape.shape = engine::ParticleShapeType::Cone;
    sparkles->shape.angle = 30;
    sparkles->shape.radius = 0.2f;
    sparkles->lifetime.endSizeMultiplier = 0.4f;
    sparkles->lifetime.endAlphaMultiplier = 0;
    return sparkles;
}

} // namespace

ExchangeStationModel BuildExchangeStationModel(engine::Transform& parent) {
    // Everything wakes together once assembled: the particle system must see playOnAwake off when it
    // first becomes enabled.
    engine::Engine::AwakeBatch batch(engine::Engine::Current());
    auto material = std::make_shared<engine::Material>(engine::Shader::TOON_OPAQUE);
    material->name = "ExchangeStation";

    ExchangeStationModel model;
    engine::SceneObject* root = engine::SceneObject::Create("ExchangeStation", &parent);
    model.root = &root->transform();
    AddModel("Body", *model.root, BuildBodyMesh(), material);

    engine::SceneObject* top = AddModel("Top", *model.root, BuildTopMesh(), material);
    top->transform().SetLocalPosition({0, BASE_HEIGHT + SHED_HEIGHT, SHED_CENTRE_Z});
    model.topMesh = &top->transform();

    engine::SceneObject* stop = engine::SceneObject::Create("CarStopPos", model.root);
    stop->transform().SetLocalPosition({0, 0, -ROAD_OFFSET});
    model.carStopPos = &stop->transform();

    engine::SceneObject* holder = engine::SceneObject::Create("StackHolder", model.root);
    holder->transform().SetLocalPosition({0, PIT_FLOOR_TOP, PIT_CENTRE_Z});
    model.stackHolder = &holder->transform();
    engine::SceneObject* stackRoot = engine::SceneObject::Create("StackRoot", model.stackHolder);
    model.stackRoot = &stackRoot->transform();

    model.particles = AddSparkles(*model.root);
    return model;
}

} // namespace game
