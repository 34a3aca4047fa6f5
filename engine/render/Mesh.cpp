/*
 * Keeps a mesh's vertex attributes and triangle list consistent while they are replaced piece by
 * piece. Positions come first, because the setters for normals, colours, uvs and indices are
 * checked against the current vertex count and leave the old data in place on a mismatch. Each
 * accepted change raises the version, which tells a reader that its own copy is stale.
 */
#include "engine/render/Mesh.h"

#include "engine/log/Log.h"

namespace engine {

// --- Vertices ---

template <class T> bool Mesh::CheckPerVertex(const std::vector<T>& list, const char* what) const {
    // An empty list passes, which is how a caller removes an attribute.
    if (!list.empty() && list.size() != vertices_.size()) {
        Log::Error("Mesh '{}': {} {} for {} vertices, ignored", name, list.size(), what, vertices_.size());
        return false;
    }
    return true;
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    // Attributes of a different length would index past the new vertices; they must be set again.
    if (normals_.size() != vertices_.size()) {
        normals_.clear();
    }
    if (colors_.size() != vertices_.size()) {
        colors_.clear();
    }
    if (uv_.size() != vertices_.size()) {
        uv_.clear();
    }
    // Triangles survive a change of positions only while every index still fits. Going from 8
    // vertices to 4 with an index of 5 in the list drops all triangles, not just the one that uses
    // it.
    for (uint32_t index : triangles_) {
        if (index >= vertices_.size()) {
            triangles_.clear();
            break;
        }
    }
    RecalculateBounds();
    ++version_;
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
    if (CheckPerVertex(normals, "normals")) {
        normals_ = std::move(normals);
        ++version_;
    }
}

void Mesh::SetColors(std::vector<Color> colors) {
    if (CheckPerVertex(colors, "colours")) {
        colors_ = std::move(colors);
        ++version_;
    }
}

void Mesh::SetUV(std::vector<Vector2> uv) {
    if (CheckPerVertex(uv, "uvs")) {
        uv_ = std::move(uv);
        ++version_;
    }
}

// --- Triangles ---

void Mesh::SetTriangles(std::vector<uint32_t> triangles) {
    if (triangles.size() % 3 != 0) {
        Log::Error("Mesh '{}': {} indices is not a whole number of triangles, ignored", name,
                   triangles.size());
        return;
    }
    // The whole list is checked before the move, so a rejected call leaves the previous triangles
    // and the version untouched.
    for (uint32_t index : triangles) {
        if (index >= vertices_.size()) {
            Log::Error("Mesh '{}': index {} past the {} vertices, ignored", name, index, vertices_.size());
            return;
        }
    }
    triangles_ = std::move(triangles);
    ++version_;
}

// --- Derived data ---

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds{};
        return;
    }
    Vector3 lo = vertices_.front();
    Vector3 hi = vertices_.front();
    for (const Vector3& v : vertices_) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> normals(vertices_.size(), Vector3::Zero());
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        const uint32_t a = triangles_[i];
        const uint32_t b = triangles_[i + 1];
        const uint32_t c = triangles_[i + 2];
        // The unnormalised cross product is twice the area, which weights big faces more.
        const Vector3 face = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vector3& n : normals) {
        n = n.Normalized();
    }
    // The list was sized from the vertices, so it needs no length check here.
    normals_ = std::move(normals);
    ++version_;
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    colors_.clear();
    uv_.clear();
    triangles_.clear();
    bounds_ = Bounds{};
    // The version keeps counting instead of starting again, so an emptied mesh still differs from
    // the state a reader last saw.
    ++version_;
}

} // namespace engine
