#pragma once

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

/// One part of a composed model: a mesh placed by a matrix, its vertex colours multiplied by tint.
struct MeshPiece {
    std::shared_ptr<const Mesh> mesh;
    Matrix4x4 transform{};
    Color tint = Color::White();
};

/// Closed low-poly shapes centred on the origin, with outward normals, vertex colours and uvs, and the
/// merge that composes models from them. Faces are flat except the cylinder's side and the icosphere.
namespace MeshBuilder {

/// The faces of a box, by the axis and direction of their outward normal; combine with `|`.
namespace BoxFace {
constexpr unsigned POSITIVE_X = 1;
constexpr unsigned NEGATIVE_X = 2;
constexpr unsigned POSITIVE_Y = 4;
constexpr unsigned NEGATIVE_Y = 8;
constexpr unsigned POSITIVE_Z = 16;
constexpr unsigned NEGATIVE_Z = 32;
constexpr unsigned ALL = 63;
} // namespace BoxFace

/// The caps of an upright cylinder or cone; combine with `|`.
namespace Cap {
constexpr unsigned TOP = 1;
constexpr unsigned BOTTOM = 2;
constexpr unsigned BOTH = 3;
} // namespace Cap

/// A box of the given full size: 24 vertices, 12 triangles with every face; `faces` keeps only those
/// named (4 vertices and 2 triangles each), in the same order, for a part whose other faces nobody sees.
std::shared_ptr<Mesh> Box(const Vector3& size, const Color& color = Color::White(),
                          unsigned faces = BoxFace::ALL);
/// A box whose 12 edges and 8 corners are cut by `bevel` (clamped below half the smallest side):
/// 96 vertices, 44 triangles; a bevel of 0 gives Box.
std::shared_ptr<Mesh> RoundedBox(const Vector3& size, float bevel, const Color& color = Color::White());
/// An upright (Y axis) cylinder with a smooth side and flat caps; segments at least 3:
/// 4 * segments + 4 vertices, 4 * segments triangles with both caps (a cap is segments + 1 vertices and
/// segments triangles); `caps` keeps only those named.
std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments, const Color& color = Color::White(),
                               unsigned caps = Cap::BOTH);
/// An upright cone, apex up, with flat facets; segments at least 3:
/// 4 * segments + 1 vertices, 2 * segments triangles with its base (segments + 1 vertices and segments
/// triangles), 3 * segments vertices and segments triangles without it.
std::shared_ptr<Mesh> Cone(float radius, float height, int segments, const Color& color = Color::White(),
                           bool withBase = true);
/// A sphere from a subdivided icosahedron (subdivisions clamped to 0..6), smooth normals:
/// 10 * 4^n + 2 vertices, 20 * 4^n triangles.
std::shared_ptr<Mesh> Icosphere(float radius, int subdivisions, const Color& color = Color::White());
/// One mesh holding every piece transformed (normals by the inverse transpose, winding kept facing out
/// under mirroring). Missing colours count as white, missing uvs as zero, missing normals are computed.
std::shared_ptr<Mesh> Merge(const std::vector<MeshPiece>& pieces, std::string name = "Merged");

} // namespace MeshBuilder

} // namespace engine
