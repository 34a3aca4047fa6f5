#include "game/collect/CollectableModels.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Shader.h"
#include "game/grid/BreakableLook.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>

namespace game {

using engine::Color;
using engine::Matrix4x4;
using engine::Mesh;
using engine::MeshPiece;
using engine::Quaternion;
using engine::Vector3;
namespace MeshBuilder = engine::MeshBuilder;

namespace {

using Pieces = std::vector<MeshPiece>;
using MeshList = std::vector<std::shared_ptr<Mesh>>;

// The same bark and glass as the breakables, so a piece reads as part of what it broke off.
constexpr Color BARK{0.45f, 0.3f, 0.18f, 1};
constexpr Color GLASS{0.22f, 0.28f, 0.38f, 1};
constexpr Color CUT_WOOD{0.86f, 0.7f, 0.48f, 1};
constexpr Color FLOWER{0.96f, 0.48f, 0.62f, 1};
constexpr Color SPINE{0.96f, 0.94f, 0.8f, 1};

/// The meshes and the material made in this context; a kind's list stays empty until first asked for.
class CollectableModelCache : public engine::EngineModule {
public:
    std::array<MeshList, COLLECTABLE_MESH_TYPE_COUNT> meshes;
    std::shared_ptr<engine::Material> material;
    std::set<int32_t> reportedTypes;
};

enum class DebrisShape { Building, Tree, Cactus, Stone };

DebrisShape ShapeOf(CollectableMeshType type) {
    if (type == CollectableMeshType::Set2_Cactus) {
        return DebrisShape::Cactus;
    }
    // The breakables decide which kinds are trees and stones; asking them keeps both sides in step.
    BreakableKindDef kind;
    kind.collectableType = type;
    kind.coin = false;
    switch (BreakableShapeOf(kind)) {
    case BreakableShape::Tree:
        return DebrisShape::Tree;
    case BreakableShape::Stone:
        return DebrisShape::Stone;
    default:
        return DebrisShape::Building;
    }
}

Color Shade(const Color& color, float factor) {
    return {std::min(color.r * factor, 1.0f), std::min(color.g * factor, 1.0f),
            std::min(color.b * factor, 1.0f), 1};
}

/// A fixed pseudo-random value in [0, 1): the meshes are shared and must look the same in every context,
/// so they take no draws from the engine's random source.
float Hash01(uint32_t value) {
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    value ^= value >> 16;
    return static_cast<float>(value & 0xffffffU) / static_cast<float>(0x1000000);
}

/// Hash of a position, so that the vertices of one corner (one per face) move together and the shape stays
/// closed.
uint32_t PositionKey(const Vector3& p, uint32_t seed) {
    const auto q = [](float v) {
        return static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 1000.0f)));
    };
    return (q(p.x) * 73856093U) ^ (q(p.y) * 19349663U) ^ (q(p.z) * 83492791U) ^ (seed * 2654435761U);
}

/// The mesh with every corner pushed a little, by up to `amount` along each axis: a cut box becomes a broken
/// chunk.
std::shared_ptr<Mesh> Jagged(std::shared_ptr<Mesh> mesh, const Vector3& amount, uint32_t seed) {
    std::vector<Vector3> vertices = mesh->vertices();
    for (Vector3& v : vertices) {
        const uint32_t key = PositionKey(v, seed);
        v += Vector3::Scale({Hash01(key) - 0.5f, Hash01(key + 1) - 0.5f, Hash01(key + 2) - 0.5f}, amount * 2);
    }
    mesh->SetVertices(std::move(vertices));
    mesh->RecalculateNormals();
    return mesh;
}

/// A rock-like lump: an icosahedron with its corners pulled in or out by up to `roughness` of the radius,
/// stretched by `scale`, with flat faces each a touch lighter or darker, so the facets show under toon light.
std::shared_ptr<Mesh> Faceted(float radius, const Vector3& scale, float roughness, uint32_t seed,
                              const Color& color) {
    const std::shared_ptr<Mesh> base = MeshBuilder::Icosphere(radius, 0);
    std::vector<Vector3> corners = base->vertices();
    for (size_t i = 0; i < corners.size(); ++i) {
        const float pull = 1 + roughness * (2 * Hash01(seed * 31U + static_cast<uint32_t>(i)) - 1);
        corners[i] = Vector3::Scale(corners[i] * pull, scale);
    }
    const std::vector<uint32_t>& indices = base->triangles();
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Color> colors;
    std::vector<uint32_t> triangles;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vector3& a = corners[indices[t]];
        const Vector3& b = corners[indices[t + 1]];
        const Vector3& c = corners[indices[t + 2]];
        const Vector3 normal = Vector3::Cross(b - a, c - a).Normalized();
        const Color face = Shade(color, 0.9f + 0.16f * Hash01(seed * 977U + static_cast<uint32_t>(t)));
        for (const Vector3& corner : {a, b, c}) {
            triangles.push_back(static_cast<uint32_t>(vertices.size()));
            vertices.push_back(corner);
            normals.push_back(normal);
            colors.push_back(face);
        }
    }
    auto mesh = std::make_shared<Mesh>("Faceted");
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetColors(std::move(colors));
    mesh->SetTriangles(std::move(triangles));
    return mesh;
}

void Add(Pieces& pieces, std::shared_ptr<Mesh> mesh, const Vector3& position,
         const Quaternion& rotation = Quaternion::Identity()) {
    pieces.push_back({std::move(mesh), Matrix4x4::TRS(position, rotation, Vector3::One()), Color::White()});
}

/// One mesh of the pieces, moved so that its bounds are centred on the origin: the pile places pieces by
/// their centres.
std::shared_ptr<Mesh> Finish(const Pieces& pieces, CollectableMeshType type, int32_t variant) {
    std::shared_ptr<Mesh> mesh = MeshBuilder::Merge(pieces, std::string(CollectableMeshTypeName(type)) +
                                                                " piece " + std::to_string(variant));
    const Vector3 centre = mesh->bounds().center;
    std::vector<Vector3> vertices = mesh->vertices();
    for (Vector3& v : vertices) {
        v -= centre;
    }
    mesh->SetVertices(std::move(vertices));
    return mesh;
}

// --- Buildings: wall slabs with a pane, bricks, roof pieces, broken corners ---

MeshList BuildBuildingPieces(CollectableMeshType type) {
    const Color wall = BreakableColorOf(type);
    const Color roof = Shade(wall, 0.6f);
    const auto seed = static_cast<uint32_t>(type) * 16U;
    // The intact breakable has a pyramid roof on every other kind and a flat roof with a chimney on the
    // rest; its roof debris follows.
    const bool pyramidRoof = static_cast<int32_t>(type) % 2 == 0;
    MeshList meshes;

    {
        // A slab of wall with a window pane through it and a sill under the pane.
        Pieces pieces;
        Add(pieces, Jagged(MeshBuilder::Box({0.46f, 0.34f, 0.1f}, wall), {0.03f, 0.03f, 0.006f}, seed),
            {0, 0, 0});
        // Kinds with flat roofs had pairs of narrow windows.
        if (pyramidRoof) {
            Add(pieces, MeshBuilder::Box({0.15f, 0.14f, 0.124f}, GLASS), {-0.07f, 0.03f, 0});
            Add(pieces, MeshBuilder::Box({0.21f, 0.03f, 0.13f}, Shade(wall, 0.8f)), {-0.07f, -0.06f, 0});
        } else {
            for (const float x : {-0.11f, 0.06f}) {
                Add(pieces, MeshBuilder::Box({0.09f, 0.15f, 0.124f}, GLASS), {x, 0.03f, 0});
            }
            Add(pieces, MeshBuilder::Box({0.3f, 0.03f, 0.13f}, Shade(wall, 0.8f)), {-0.025f, -0.06f, 0});
        }
        meshes.push_back(Finish(pieces, type, 0));
    }
    {
        // Three bricks still in their bond.
        Pieces pieces;
        Add(pieces, Jagged(MeshBuilder::Box({0.22f, 0.1f, 0.13f}, wall), Vector3::One() * 0.012f, seed + 1),
            {-0.115f, 0, 0});
        Add(pieces,
            Jagged(MeshBuilder::Box({0.22f, 0.1f, 0.13f}, Shade(wall, 0.86f)), Vector3::One() * 0.012f,
                   seed + 2),
            {0.115f, 0, 0.01f}, Quaternion::Euler(0, 6, 0));
        Add(pieces,
            Jagged(MeshBuilder::Box({0.22f, 0.1f, 0.13f}, Shade(wall, 1.1f)), Vector3::One() * 0.012f,
                   seed + 3),
            {0.02f, 0.105f, -0.01f}, Quaternion::Euler(0, -8, 4));
        meshes.push_back(Finish(pieces, type, 1));
    }
    {
        // A bit of the top floor with its roof still on.
        Pieces pieces;
        Add(pieces, Jagged(MeshBuilder::Box({0.4f, 0.15f, 0.3f}, wall), Vector3::One() * 0.02f, seed + 4),
            {0, 0, 0});
        if (pyramidRoof) {
            // Tilted roof plate with two rows of shingles.
            const Quaternion slope = Quaternion::Euler(-22, 0, 0);
            Add(pieces, MeshBuilder::Box({0.46f, 0.04f, 0.36f}, roof), {0, 0.115f, 0}, slope);
            for (int32_t row = 0; row < 2; ++row) {
                const Vector3 along = slope * Vector3{0, 0.03f, -0.08f + 0.14f * static_cast<float>(row)};
                Add(pieces, MeshBuilder::Box({0.47f, 0.03f, 0.1f}, Shade(roof, row == 0 ? 0.8f : 1.15f)),
                    Vector3{0, 0.115f, 0} + along, slope);
            }
        } else {
            Add(pieces, MeshBuilder::Box({0.44f, 0.06f, 0.34f}, roof), {0, 0.105f, 0});
            Add(pieces, MeshBuilder::Box({0.1f, 0.14f, 0.1f}, Shade(roof, 0.85f)), {0.12f, 0.2f, 0.06f});
        }
        meshes.push_back(Finish(pieces, type, 2));
    }
    {
        // A broken corner: two wall slabs at a right angle, a pane in one, a loose brick on top.
        Pieces pieces;
        Add(pieces, Jagged(MeshBuilder::Box({0.36f, 0.28f, 0.09f}, wall), {0.025f, 0.025f, 0.005f}, seed + 5),
            {0, 0, -0.135f});
        Add(pieces,
            Jagged(MeshBuilder::Box({0.09f, 0.28f, 0.3f}, Shade(wall, 0.9f)), Vector3::One() * 0.02f,
                   seed + 6),
            {-0.135f, 0, 0.03f});
        Add(pieces, MeshBuilder::Box({0.13f, 0.12f, 0.11f}, GLASS), {0.06f, 0.02f, -0.135f});
        Add(pieces,
            Jagged(MeshBuilder::Box({0.16f, 0.07f, 0.1f}, Shade(wall, 1.08f)), Vector3::One() * 0.01f,
                   seed + 7),
            {-0.06f, 0.18f, -0.1f}, Quaternion::Euler(0, 25, 6));
        meshes.push_back(Finish(pieces, type, 3));
    }
    return meshes;
}

// --- Trees: leafy clumps, logs, pieces of the cone crown, leafy branches ---

MeshList BuildTreePieces(CollectableMeshType type) {
    const Color leaves = BreakableColorOf(type);
    const auto seed = static_cast<uint32_t>(type) * 16U;
    MeshList meshes;

    {
        Pieces pieces;
        Add(pieces, Faceted(0.17f, {1, 0.85f, 1}, 0.18f, seed, leaves), {0, 0, 0});
        Add(pieces, Faceted(0.13f, {1, 0.9f, 1}, 0.2f, seed + 1, Shade(leaves, 1.14f)),
            {0.16f, 0.05f, 0.06f});
        Add(pieces, Faceted(0.12f, {1, 0.9f, 1}, 0.2f, seed + 2, Shade(leaves, 0.85f)),
            {-0.12f, 0.02f, 0.12f});
        meshes.push_back(Finish(pieces, type, 0));
    }
    {
        // A log still in leaf: the thinner, longer core shows the cut wood at both ends.
        Pieces pieces;
        const Quaternion lying = Quaternion::Euler(0, 0, 90);
        Add(pieces, MeshBuilder::Cylinder(0.08f, 0.34f, 6, BARK), {0, 0, 0}, lying);
        Add(pieces, MeshBuilder::Cylinder(0.062f, 0.36f, 6, CUT_WOOD), {0, 0, 0}, lying);
        Add(pieces, Faceted(0.13f, {1.2f, 0.8f, 1}, 0.2f, seed + 3, leaves), {0.05f, 0.1f, 0.02f});
        Add(pieces, Faceted(0.1f, {1, 0.85f, 1}, 0.2f, seed + 6, Shade(leaves, 1.12f)),
            {-0.09f, 0.08f, -0.04f});
        meshes.push_back(Finish(pieces, type, 1));
    }
    {
        // A piece of the cone crown, tipped over, with a stub of trunk.
        Pieces pieces;
        const Quaternion tipped = Quaternion::Euler(0, 20, 72);
        Add(pieces, MeshBuilder::Cone(0.2f, 0.34f, 7, leaves), {0, 0, 0}, tipped);
        Add(pieces, MeshBuilder::Cylinder(0.05f, 0.12f, 5, BARK), tipped * Vector3{0, -0.2f, 0}, tipped);
        meshes.push_back(Finish(pieces, type, 2));
    }
    {
        // A branch with two clumps at its end.
        Pieces pieces;
        Add(pieces, MeshBuilder::Cylinder(0.03f, 0.4f, 5, BARK), {0, 0, 0}, Quaternion::Euler(0, 35, 80));
        Add(pieces, Faceted(0.12f, {1, 0.8f, 1}, 0.2f, seed + 4, leaves), {0.14f, 0.06f, -0.08f});
        Add(pieces, Faceted(0.1f, {1, 0.8f, 1}, 0.2f, seed + 5, Shade(leaves, 1.12f)),
            {0.04f, 0.09f, -0.15f});
        meshes.push_back(Finish(pieces, type, 3));
    }
    return meshes;
}

// --- Cacti: stem segments showing their pale flesh, arms, flowering tops ---

/// Pale spines standing out of a stem of `radius` lying along x (or upright, along y), so a green stub
/// reads as cactus from afar.
void AddSpines(Pieces& pieces, float radius, float length, bool upright, const Vector3& centre) {
    static constexpr float PLACES[][2] = {{-0.3f, 20}, {0.05f, 150}, {0.35f, 260}, {-0.05f, 330}};
    for (const auto& place : PLACES) {
        const float angle = place[1] * 3.14159265f / 180;
        const Vector3 out = upright ? Vector3{std::cos(angle), 0, std::sin(angle)}
                                    : Vector3{0, std::cos(angle), std::sin(angle)};
        const Vector3 along = upright ? Vector3{0, place[0] * length, 0} : Vector3{place[0] * length, 0, 0};
        const Quaternion turn = Quaternion::FromToRotation(Vector3::Up(), out);
        Add(pieces, MeshBuilder::Cone(0.018f, 0.06f, 3, SPINE), centre + along + out * (radius + 0.02f),
            turn);
    }
}

MeshList BuildCactusPieces(CollectableMeshType type) {
    const Color skin = BreakableColorOf(type);
    const Color flesh = Shade(skin, 1.45f);
    const auto seed = static_cast<uint32_t>(type) * 16U;
    const Quaternion lying = Quaternion::Euler(0, 0, 90);
    MeshList meshes;

    {
        // A cut segment lying on its side: the slightly longer pale core shows at both cuts.
        Pieces pieces;
        Add(pieces, MeshBuilder::Cylinder(0.13f, 0.42f, 7, skin), {0, 0, 0}, lying);
        Add(pieces, MeshBuilder::Cylinder(0.1f, 0.435f, 7, flesh), {0, 0, 0}, lying);
        AddSpines(pieces, 0.13f, 0.42f, false, {0, 0, 0});
        meshes.push_back(Finish(pieces, type, 0));
    }
    {
        // An arm: its elbow and the rounded tip.
        Pieces pieces;
        Add(pieces, MeshBuilder::Cylinder(0.09f, 0.3f, 7, skin), {0, 0, 0}, lying);
        Add(pieces, MeshBuilder::Cylinder(0.09f, 0.22f, 6, Shade(skin, 0.92f)), {0.15f, 0.11f, 0});
        Add(pieces, Faceted(0.09f, Vector3::One(), 0.05f, seed, Shade(skin, 0.92f)), {0.15f, 0.22f, 0});
        Add(pieces, MeshBuilder::Cylinder(0.07f, 0.01f, 6, flesh), {-0.15f, 0, 0}, lying);
        AddSpines(pieces, 0.09f, 0.3f, false, {-0.02f, 0, 0});
        meshes.push_back(Finish(pieces, type, 1));
    }
    {
        // The top with its dome and a flower.
        Pieces pieces;
        Add(pieces, MeshBuilder::Cylinder(0.13f, 0.26f, 7, skin), {0, 0, 0});
        Add(pieces, Faceted(0.13f, {1, 0.7f, 1}, 0.04f, seed + 1, skin), {0, 0.13f, 0});
        Add(pieces, Faceted(0.06f, {1, 0.7f, 1}, 0.25f, seed + 2, FLOWER), {0.02f, 0.23f, 0.01f});
        Add(pieces, MeshBuilder::Cylinder(0.1f, 0.01f, 7, flesh), {0, -0.13f, 0});
        AddSpines(pieces, 0.13f, 0.26f, true, {0, 0, 0});
        meshes.push_back(Finish(pieces, type, 2));
    }
    return meshes;
}

// --- Stones and rocks: faceted lumps, slabs, clusters, shards ---

MeshList BuildStonePieces(CollectableMeshType type) {
    const Color rock = BreakableColorOf(type);
    const Color dark = Shade(rock, 0.78f);
    const auto seed = static_cast<uint32_t>(type) * 16U;
    MeshList meshes;

    {
        Pieces pieces;
        Add(pieces, Faceted(0.22f, {1.1f, 0.75f, 0.9f}, 0.22f, seed, rock), {0, 0, 0});
        meshes.push_back(Finish(pieces, type, 0));
    }
    {
        Pieces pieces;
        Add(pieces, Faceted(0.24f, {1.1f, 0.45f, 0.85f}, 0.25f, seed + 1, rock), {0, 0, 0},
            Quaternion::Euler(0, 30, 0));
        meshes.push_back(Finish(pieces, type, 1));
    }
    {
        Pieces pieces;
        Add(pieces, Faceted(0.17f, {1, 0.8f, 1}, 0.22f, seed + 2, rock), {0, 0, 0});
        Add(pieces, Faceted(0.11f, {1, 0.8f, 1}, 0.25f, seed + 3, dark), {0.19f, -0.04f, 0.08f});
        meshes.push_back(Finish(pieces, type, 2));
    }
    {
        // A split-off shard, long and leaning.
        Pieces pieces;
        Add(pieces, Faceted(0.2f, {0.6f, 1.25f, 0.7f}, 0.2f, seed + 4, Shade(rock, 1.05f)), {0, 0, 0},
            Quaternion::Euler(0, 40, 62));
        meshes.push_back(Finish(pieces, type, 3));
    }
    return meshes;
}

MeshList BuildPieces(CollectableMeshType type) {
    switch (ShapeOf(type)) {
    case DebrisShape::Tree:
        return BuildTreePieces(type);
    case DebrisShape::Cactus:
        return BuildCactusPieces(type);
    case DebrisShape::Stone:
        return BuildStonePieces(type);
    case DebrisShape::Building:
        break;
    }
    return BuildBuildingPieces(type);
}

} // namespace

const std::vector<std::shared_ptr<engine::Mesh>>& CollectableModels::Meshes(CollectableMeshType type) {
    auto& cache = engine::Engine::Current().GetOrAddModule<CollectableModelCache>();
    auto index = static_cast<int32_t>(type);
    if (index < 0 || index >= COLLECTABLE_MESH_TYPE_COUNT) {
        // A value from a damaged save or a newer build: show plain debris rather than nothing, and say so
        // once rather than for every piece of the pile.
        if (cache.reportedTypes.insert(index).second) {
            engine::Log::Error("Unknown debris type {}: shown as {}", index,
                               CollectableMeshTypeName(CollectableMeshType::BuildingBlue));
        }
        index = static_cast<int32_t>(CollectableMeshType::BuildingBlue);
    }
    MeshList& meshes = cache.meshes[static_cast<size_t>(index)];
    if (meshes.empty()) {
        meshes = BuildPieces(static_cast<CollectableMeshType>(index));
    }
    return meshes;
}

std::shared_ptr<engine::Material> CollectableModels::SharedMaterial() {
    auto& cache = engine::Engine::Current().GetOrAddModule<CollectableModelCache>();
    if (!cache.material) {
        cache.material = std::make_shared<engine::Material>(engine::Shader::TOON_OPAQUE);
        cache.material->name = "Collectable";
    }
    return cache.material;
}

} // namespace game
