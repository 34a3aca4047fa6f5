#include "game/demolition/BreakableModels.h"

#include "engine/core/Engine.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>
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
namespace BoxFace = MeshBuilder::BoxFace;
namespace Cap = MeshBuilder::Cap;

/// Faces of the upright models that nobody sees are left out of their meshes, so that the renderer does
/// not process them. A model only ever turns about the vertical and the stage's camera looks down on it
/// from high above, so a face looking straight down is always seen from behind, and the pass culls it:
/// every bottom goes. A face lying flat on a face of another piece of the same model and facing into it
/// is covered by that piece from every side it could be seen from: it goes too. Everything else stays,
/// and so does every face of a piece lying at a slant (the rubble's chunks). The models' bounds are those
/// of the full pieces, since every corner of a removed face is a corner of a kept one.
constexpr unsigned NO_BOTTOM = BoxFace::ALL & ~BoxFace::NEGATIVE_Y;

/// The meshes made in this context, by shape, debris type, stage and stage count.
class BreakableModelCache : public engine::EngineModule {
public:
    std::map<std::tuple<int32_t, int32_t, int32_t, int32_t>, std::shared_ptr<engine::Mesh>> stages;
    std::map<int32_t, std::shared_ptr<engine::Mesh>> grounds;
};

void Add(Pieces& pieces, std::shared_ptr<engine::Mesh> mesh, const Vector3& position,
         const Quaternion& rotation = Quaternion::Identity(), const Vector3& scale = Vector3::One()) {
    pieces.push_back({std::move(mesh), Matrix4x4::TRS(position, rotation, scale), Color::White()});
}

Color Shade(const Color& color, float factor) {
    return {std::min(color.r * factor, 1.0f), std::min(color.g * factor, 1.0f),
            std::min(color.b * factor, 1.0f), 1};
}

/// Fixed variety per debris type: the models are shared, so they take no random draws.
int32_t Variant(CollectableMeshType type, int32_t modulo) {
    return static_cast<int32_t>(type) % modulo;
}

/// 0 for the intact stage up to 1 for the rubble of the last.
float DamageFraction(int32_t stage, int32_t stageCount) {
    return stageCount > 1 ? static_cast<float>(stage) / static_cast<float>(stageCount - 1) : 0.0f;
}

Quaternion Yaw(float degrees) {
    return Quaternion::Euler(0, degrees, 0);
}

/// Scattered chunks round the base: `count` pieces at fixed places so that every stage looks the same
/// each time.
void AddChunks(Pieces& pieces, int32_t count, float size, const Color& a, const Color& b, bool round) {
    static constexpr float PLACES[][3] = {{0.28f, 0.22f, 20},    {-0.3f, 0.18f, 65},  {0.2f, -0.3f, 140},
                                          {-0.22f, -0.26f, 200}, {0.02f, 0.33f, 290}, {0.34f, -0.04f, 330}};
    for (int32_t i = 0; i < count && i < 6; ++i) {
        const float s = size * (i % 2 == 0 ? 1.0f : 0.75f);
        const Color& color = i % 2 == 0 ? a : b;
        const Vector3 position{PLACES[i][0], s * 0.4f, PLACES[i][1]};
        if (round) {
            Add(pieces, MeshBuilder::Icosphere(s * 0.5f, 0, color), position, Yaw(PLACES[i][2]),
                {1, 0.8f, 1});
        } else {
            Add(pieces, MeshBuilder::Box({s, s * 0.8f, s}, color), position,
                Quaternion::Euler(PLACES[i][2] * 0.1f, PLACES[i][2], 0));
        }
    }
}

// --- Buildings: boxes with windows and a roof ---

void AddBuildingWindows(Pieces& pieces, float width, float bodyHeight, float damage) {
    const Color glass{0.22f, 0.28f, 0.38f, 1};
    const float face = width * 0.5f + 0.006f;
    // A pane lies on the wall: its face against the wall is inside the body.
    const Vector3 facingZ{0.12f, 0.12f, 0.012f};
    const Vector3 facingX{0.012f, 0.12f, 0.12f};
    int32_t index = 0;
    for (float y = 0.32f; y + 0.1f < bodyHeight; y += 0.28f) {
        for (const float along : {-0.16f, 0.16f}) {
            // A damaged building has lost some of its panes.
            if (damage > 0 && index++ % 3 == 0) {
                continue;
            }
            Add(pieces, MeshBuilder::Box(facingZ, glass, NO_BOTTOM & ~BoxFace::NEGATIVE_Z), {along, y, face});
            Add(pieces, MeshBuilder::Box(facingZ, glass, NO_BOTTOM & ~BoxFace::POSITIVE_Z),
                {along, y, -face});
            Add(pieces, MeshBuilder::Box(facingX, glass, NO_BOTTOM & ~BoxFace::NEGATIVE_X), {face, y, along});
            Add(pieces, MeshBuilder::Box(facingX, glass, NO_BOTTOM & ~BoxFace::POSITIVE_X),
                {-face, y, along});
        }
    }
}

void AddBuilding(Pieces& pieces, const BreakableKindDef& kind, float damage) {
    const Color wall = BreakableColorOf(kind.collectableType);
    const Color roof = Shade(wall, 0.6f);
    const float width = 0.66f + 0.03f * static_cast<float>(Variant(kind.collectableType, 3));
    const float height = BreakableHeightOf(kind);
    if (damage >= 1) {
        Add(pieces, MeshBuilder::Box({width, 0.12f, width}, Shade(wall, 0.8f), NO_BOTTOM), {0, 0.06f, 0});
        AddChunks(pieces, 6, 0.2f, wall, roof, false);
        return;
    }
    const float bodyHeight = height * (1 - 0.45f * damage);
    // The intact building's roof covers the whole top of its body (the slab and the pyramid both reach
    // past its sides); the broken top of a damaged one covers only part of it.
    const unsigned bodyFaces = damage <= 0 ? NO_BOTTOM & ~BoxFace::POSITIVE_Y : NO_BOTTOM;
    Add(pieces, MeshBuilder::Box({width, bodyHeight, width}, wall, bodyFaces), {0, bodyHeight * 0.5f, 0});
    AddBuildingWindows(pieces, width, bodyHeight, damage);
    Add(pieces,
        MeshBuilder::Box({0.15f, 0.24f, 0.012f}, Shade(wall, 0.45f), NO_BOTTOM & ~BoxFace::POSITIVE_Z),
        {0, 0.12f, -(width * 0.5f + 0.006f)});
    if (damage <= 0) {
        if (Variant(kind.collectableType, 2) == 0) {
            // A four-sided cone turned by 45 degrees is a pyramid roof over the square body.
            const float radius = (width * 0.5f + 0.04f) * std::sqrt(2.0f);
            Add(pieces, MeshBuilder::Cone(radius, 0.34f, 4, roof, false), {0, bodyHeight + 0.17f, 0},
                Yaw(45));
        } else {
            Add(pieces, MeshBuilder::Box({width + 0.06f, 0.06f, width + 0.06f}, roof, NO_BOTTOM),
                {0, bodyHeight + 0.03f, 0});
            // The chimney stands on the slab.
            Add(pieces, MeshBuilder::Box({0.1f, 0.2f, 0.1f}, roof, NO_BOTTOM),
                {0.18f, bodyHeight + 0.16f, 0.16f});
        }
        return;
    }
    // Broken top and fallen pieces, more of them the further the damage went.
    Add(pieces, MeshBuilder::Box({width * 0.8f, 0.07f, width * 0.5f}, roof), {0.04f, bodyHeight + 0.03f, 0},
        Quaternion::Euler(0, 15, 12));
    AddChunks(pieces, 1 + static_cast<int32_t>(std::lround(damage * 3)), 0.14f, wall, roof, false);
}

// --- Trees: cones on a trunk; cacti: columns with arms ---

void AddTree(Pieces& pieces, const BreakableKindDef& kind, float damage) {
    const Color leaves = BreakableColorOf(kind.collectableType);
    const Color bark{0.45f, 0.3f, 0.18f, 1};
    const bool cactus = kind.collectableType == CollectableMeshType::Set2_Cactus;
    if (damage >= 1) {
        Add(pieces, MeshBuilder::Cylinder(0.08f, 0.12f, 7, cactus ? leaves : bark, Cap::TOP), {0, 0.06f, 0});
        if (cactus) {
            Add(pieces, MeshBuilder::Cylinder(0.07f, 0.4f, 7, leaves), {0.2f, 0.07f, 0.05f},
                Quaternion::Euler(0, 30, 90));
        } else {
            Add(pieces, MeshBuilder::Cone(0.2f, 0.4f, 7, leaves), {0.18f, 0.16f, 0.06f},
                Quaternion::Euler(0, 30, 80));
        }
        AddChunks(pieces, 3, 0.1f, leaves, cactus ? Shade(leaves, 0.8f) : bark, !cactus);
        return;
    }
    const float shrink = 1 - 0.35f * damage;
    if (cactus) {
        const float stem = 0.75f * shrink;
        Add(pieces, MeshBuilder::Cylinder(0.1f, stem, 8, leaves, Cap::TOP), {0, stem * 0.5f, 0});
        Add(pieces, MeshBuilder::Cylinder(0.06f, 0.24f, 7, leaves, Cap::TOP), {0.16f, stem * 0.6f, 0});
        if (damage <= 0) {
            Add(pieces, MeshBuilder::Cylinder(0.06f, 0.2f, 7, leaves, Cap::TOP), {-0.15f, stem * 0.45f, 0});
        }
        return;
    }
    const float trunk = 0.32f;
    // The trunk's top ends inside the lower cone, which starts 0.05 below it, wider than the trunk.
    Add(pieces, MeshBuilder::Cylinder(0.07f, trunk, 6, bark, 0), {0, trunk * 0.5f, 0});
    const float lower = 0.55f * shrink;
    Add(pieces, MeshBuilder::Cone(0.36f * shrink, lower, 7, leaves, false),
        {0, trunk + lower * 0.5f - 0.05f, 0});
    if (damage <= 0) {
        Add(pieces, MeshBuilder::Cone(0.27f, 0.42f, 7, Shade(leaves, 1.12f), false),
            {0, trunk + lower + 0.1f, 0});
    } else {
        AddChunks(pieces, 2, 0.1f, leaves, bark, true);
    }
}

// --- Stones: flattened icospheres ---

void AddStone(Pieces& pieces, const BreakableKindDef& kind, float damage) {
    const Color rock = BreakableColorOf(kind.collectableType);
    const Color dark = Shade(rock, 0.78f);
    if (damage >= 1) {
        AddChunks(pieces, 5, 0.2f, rock, dark, true);
        return;
    }
    const float size = 0.36f * (1 - 0.35f * damage);
    Add(pieces, MeshBuilder::Icosphere(size, 1, rock), {0, size * 0.7f, 0}, Yaw(20), {1, 0.75f, 0.9f});
    if (damage <= 0) {
        Add(pieces, MeshBuilder::Icosphere(0.13f, 1, dark), {0.26f, 0.1f, -0.2f}, Yaw(70), {1, 0.8f, 1});
    } else {
        AddChunks(pieces, 2 + static_cast<int32_t>(std::lround(damage * 2)), 0.14f, rock, dark, true);
    }
}

// --- Crystals: a cluster of cones on a rock ---

void AddCrystal(Pieces& pieces, const BreakableKindDef& kind, float damage) {
    const Color crystal = BreakableColorOf(kind.collectableType);
    const Color rock{0.5f, 0.48f, 0.46f, 1};
    Add(pieces, MeshBuilder::Icosphere(0.3f, 1, rock), {0, 0.08f, 0}, Quaternion::Identity(),
        {1.2f, 0.4f, 1.2f});
    if (damage >= 1) {
        AddChunks(pieces, 4, 0.12f, crystal, Shade(crystal, 0.75f), false);
        return;
    }
    // Tall centre spike and a ring of leaning ones; damage breaks the spikes off one by one.
    struct Spike {
        float x, z, height, tiltX, tiltZ;
    };
    static constexpr Spike SPIKES[] = {{0, 0, 0.8f, 0, 0},
                                       {0.16f, 0.02f, 0.5f, 0, -22},
                                       {-0.15f, 0.06f, 0.45f, 8, 20},
                                       {0.03f, -0.16f, 0.42f, -22, 0},
                                       {-0.05f, 0.17f, 0.38f, 22, 0}};
    const auto kept = static_cast<int32_t>(std::lround(5 - 3 * damage));
    for (int32_t i = 0; i < kept; ++i) {
        const Spike& spike = SPIKES[i];
        const float height = spike.height * (1 - 0.3f * damage);
        const Color color = i % 2 == 0 ? crystal : Shade(crystal, 1.2f);
        const Quaternion tilt = Quaternion::Euler(spike.tiltX, 0, spike.tiltZ);
        Add(pieces, MeshBuilder::Cone(0.09f, height, 5, color),
            Vector3{spike.x, 0.12f, spike.z} + tilt * Vector3{0, height * 0.5f, 0}, tilt);
    }
    if (damage > 0) {
        AddChunks(pieces, 2, 0.1f, crystal, rock, false);
    }
}

} // namespace

// --- Kinds ---

float BreakableHeightOf(const BreakableKindDef& kind) {
    switch (BreakableShapeOf(kind)) {
    case BreakableShape::Building:
        return 0.85f + 0.14f * static_cast<float>(Variant(kind.collectableType, 5));
    case BreakableShape::Tree:
        return kind.collectableType == CollectableMeshType::Set2_Cactus ? 0.75f : 1.2f;
    case BreakableShape::Stone:
        return 0.5f;
    case BreakableShape::Crystal:
        return 0.95f;
    }
    return 1.0f;
}

// --- Meshes ---

std::shared_ptr<engine::Mesh> BreakableStageMesh(const BreakableKindDef& kind, int32_t stage) {
    const int32_t stageCount = std::max(1, kind.damageStages);
    stage = std::clamp(stage, 0, stageCount - 1);
    const BreakableShape shape = BreakableShapeOf(kind);
    auto& cache = engine::Engine::Current().GetOrAddModule<BreakableModelCache>().stages;
    const auto key = std::make_tuple(static_cast<int32_t>(shape), static_cast<int32_t>(kind.collectableType),
                                     stage, stageCount);
    if (const auto found = cache.find(key); found != cache.end()) {
        return found->second;
    }
    const float damage = DamageFraction(stage, stageCount);
    Pieces pieces;
    switch (shape) {
    case BreakableShape::Building:
        AddBuilding(pieces, kind, damage);
        break;
    case BreakableShape::Tree:
        AddTree(pieces, kind, damage);
        break;
    case BreakableShape::Stone:
        AddStone(pieces, kind, damage);
        break;
    case BreakableShape::Crystal:
        AddCrystal(pieces, kind, damage);
        break;
    }
    std::shared_ptr<engine::Mesh> mesh =
        MeshBuilder::Merge(pieces, std::string(CollectableMeshTypeName(kind.collectableType)) + " stage " +
                                       std::to_string(stage));
    cache.emplace(key, mesh);
    return mesh;
}

std::shared_ptr<engine::Mesh> BreakableGroundMesh(BreakableShape shape) {
    auto& cache = engine::Engine::Current().GetOrAddModule<BreakableModelCache>().grounds;
    const auto key = static_cast<int32_t>(shape);
    if (const auto found = cache.find(key); found != cache.end()) {
        return found->second;
    }
    const bool paved = shape == BreakableShape::Building;
    const Color color = paved ? Color{0.72f, 0.72f, 0.7f, 1} : Color{0.5f, 0.7f, 0.38f, 1};
    Pieces pieces;
    Add(pieces, MeshBuilder::Box({0.92f, 0.04f, 0.92f}, color, NO_BOTTOM), {0, 0.02f, 0});
    if (paved) {
        Add(pieces, MeshBuilder::Box({0.8f, 0.012f, 0.8f}, Shade(color, 0.9f), NO_BOTTOM), {0, 0.046f, 0});
    }
    std::shared_ptr<engine::Mesh> mesh = MeshBuilder::Merge(pieces, paved ? "Paving" : "Grass");
    cache.emplace(key, mesh);
    return mesh;
}

} // namespace game
