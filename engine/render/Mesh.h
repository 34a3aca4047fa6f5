#pragma once

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Triangle geometry made in code: positions with optional normals, colours and uvs (one per vertex
/// when present), and triangles as index triples. Shared by handle (`std::shared_ptr<Mesh>`).
/// Front faces wind clockwise seen from the front in this left-handed frame: a triangle (a, b, c)
/// faces along Cross(b - a, c - a).
class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string meshName) : name(std::move(meshName)) {}

    std::string name;

    // --- Vertices ---
    const std::vector<Vector3>& vertices() const { return vertices_; }
    /// Replaces the positions and recomputes the bounds; attribute lists of another length are dropped.
    void SetVertices(std::vector<Vector3> vertices);
    const std::vector<Vector3>& normals() const { return normals_; }
    /// Sets the normals; a list that is not one per vertex logs an error and changes nothing.
    void SetNormals(std::vector<Vector3> normals);
    const std::vector<Color>& colors() const { return colors_; }
    void SetColors(std::vector<Color> colors);
    const std::vector<Vector2>& uv() const { return uv_; }
    void SetUV(std::vector<Vector2> uv);
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    // --- Triangles ---
    const std::vector<uint32_t>& triangles() const { return triangles_; }
    /// Sets the index list; a length not a multiple of three or an index past the vertices logs an
    /// error and changes nothing.
    void SetTriangles(std::vector<uint32_t> triangles);
    int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }

    // --- Derived data ---
    /// Local-space box around every vertex (zero at the origin for an empty mesh).
    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    /// Smooth normals: each vertex gets the area-weighted average of its triangles' faces.
    void RecalculateNormals();
    /// Removes every vertex and triangle.
    void Clear();
    /// Increases with every change, so a backend knows when to upload again.
    uint64_t version() const { return version_; }

private:
    template <class T> bool CheckPerVertex(const std::vector<T>& list, const char* what) const;

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Color> colors_;
    std::vector<Vector2> uv_;
    std::vector<uint32_t> triangles_;
    Bounds bounds_{};
    uint64_t version_ = 1;
};

} // namespace engine
