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

/// A box of the given full size: 24 vertices, 12 triangles.
std::shared_ptr<Mesh> Box(const Vector3& size, const Color& color = Color::White());
/// A box whose 12 edges and 8 corners are cut by `bevel` (clamped below half the smallest side):
/// 96 vertices, 44 triangles; a bevel of 0 gives Box.
std::shared_ptr<Mesh> RoundedBox(const Vector3& size, float bevel, const Color& color = Color::White());
/// An upright (Y axis) cylinder with a smooth side and flat caps; segments at least 3:
/// 4 * segments + 4 vertices, 4 * segments triangles.
std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments, const Color& color = Color::White());
/// An upright cone, apex up, with flat facets; segments at least 3:
/// 4 * segments + 1 vertices, 2 * segments triangles.
std::shared_ptr<Mesh> Cone(float radius, float height, int segments, const Color& color = Color::White());
/// A sphere from a subdivided icosahedron (subdivisions clamped to 0..6), smooth normals:
/// 10 * 4^n + 2 vertices, 20 * 4^n triangles.
std::shared_ptr<Mesh> Icosphere(float radius, int subdivisions, const Color& color = Color::White());
/// One mesh holding every piece transformed (normals by the inverse transpose, winding kept facing out
/// under mirroring). Missing colours count as white, missing uvs as zero, missing normals are computed.
std::shared_ptr<Mesh> Merge(const std::vector<MeshPiece>& pieces, std::string name = "Merged");

} // namespace MeshBuilder

} // namespace engine
