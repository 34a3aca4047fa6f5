#pragma once

#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

/// Vertex attribute slots of every mesh the backend draws.
namespace MeshAttribute {
inline constexpr GLuint POSITION = 0;
inline constexpr GLuint NORMAL = 1;
inline constexpr GLuint COLOR = 2;
inline constexpr GLuint UV = 3;
/// The outline shell's direction: the normals of all vertices at one position combined, scaled so
/// the shell stands off each face by the full thickness (flat-shaded corners stay closed).
inline constexpr GLuint SHELL = 4;
/// First of the per-instance slots the renderer points at its instance buffer.
inline constexpr GLuint FIRST_INSTANCE = 5;
} // namespace MeshAttribute

/// A mesh on the GPU: a vertex array with its vertex and index buffers.
struct GpuMesh {
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
    int vertexCount = 0;
    uint64_t version = 0;
};

/// The shell directions of a mesh's vertices (see MeshAttribute::SHELL), from its normals.
std::vector<Vector3> ComputeShellNormals(const std::vector<Vector3>& vertices,
                                         const std::vector<Vector3>& normals);

/// Meshes uploaded once and again whenever their version changes; entries of meshes that are gone are
/// freed by Prune. Needs a current GL context throughout its life.
class MeshCache {
public:
    MeshCache() = default;
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;
    ~MeshCache();

    /// The GPU copy of the mesh, uploaded when missing or stale; null for a mesh without triangles.
    const GpuMesh* Get(const std::shared_ptr<const Mesh>& mesh);
    /// Frees the copies of meshes no longer alive (call once a frame, before any Get: an address may be
    /// reused by a new mesh).
    void Prune();
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<const Mesh> source;
        GpuMesh gpu;
    };
    static void Upload(const Mesh& mesh, GpuMesh& gpu);
    static void Free(GpuMesh& gpu);

    std::unordered_map<const Mesh*, Entry> entries_;
};

/// Textures uploaded (RGBA, 8 bits a channel, mipmapped) once and again whenever their version changes;
/// Prune frees those no longer alive. Needs a current GL context throughout its life.
class TextureCache {
public:
    TextureCache() = default;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache();

    /// The GL texture of the image; null gives the plain white texture.
    GLuint Get(const std::shared_ptr<const Texture2D>& texture);
    void Prune();

private:
    struct Entry {
        std::weak_ptr<const Texture2D> source;
        GLuint texture = 0;
        uint64_t version = 0;
    };

    std::unordered_map<const Texture2D*, Entry> entries_;
};

} // namespace engine
