/*
 * Keeps GPU copies of meshes and textures, keyed by the address of the source object. Get compares
 * the stored version and a weak reference with the object it is given and uploads again when
 * either differs; Prune drops entries whose source has died. Mesh uploads also compute a shell
 * direction per vertex, which the outline drawing uses to push the surface outwards. The caches
 * own their GL names, so uploads, Prune and destruction all need the context current.
 */
#include "engine/backend/sdl/GpuResources.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace engine {

namespace {

// Interleaved layout of the vertex buffer: 15 floats, 60 bytes, with offsets 0, 12, 24, 40 and 48.
// Upload describes each field to GL by offset and component count, so a changed field needs its
// attribute call changed too.
struct Vertex {
    float position[3];
    float normal[3];
    float color[4];
    float uv[2];
    float shell[3];
};

// Out-of-range channels are clamped before rounding: 1.7 gives 255, and 0.5 gives 127.5, which
// rounds to 128.
uint8_t ToByte(float channel) {
    return static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

} // namespace

// Needs a normal for each vertex, since both lists are read with the same index.
std::vector<Vector3> ComputeShellNormals(const std::vector<Vector3>& vertices,
                                         const std::vector<Vector3>& normals) {
    // Vertices closer than this share a corner (a flat-shaded box has three at each corner).
    constexpr float WELD = 1e-4f;
    using Key = std::tuple<long, long, long>;
    std::map<Key, std::vector<size_t>> corners;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vector3& p = vertices[i];
        // Positions are rounded to grid cells of WELD: x = 0.5 and x = 0.50003 both give 5000 and
        // so meet in one corner.
        corners[{std::lround(p.x / WELD), std::lround(p.y / WELD), std::lround(p.z / WELD)}].push_back(i);
    }
    std::vector<Vector3> shell(vertices.size(), Vector3::Zero());
    for (const auto& [key, members] : corners) {
        std::vector<Vector3> distinct;
        for (size_t i : members) {
            const Vector3 n = normals[i].Normalized();
            // Nearly parallel normals (within about 2.5 degrees) count once. Otherwise a face that
            // brings two vertices to the corner would pull the direction towards itself.
            const bool known = std::any_of(distinct.begin(), distinct.end(),
                                           [&](const Vector3& d) { return Vector3::Dot(d, n) > 0.999f; });
            if (!known && n.SqrMagnitude() > 0.5f) {
                distinct.push_back(n);
            }
        }
        Vector3 sum = Vector3::Zero();
        for (const Vector3& n : distinct) {
            sum += n;
        }
        const Vector3 direction = sum.Normalized();
        // Long enough that the shell clears every face at the corner by the full thickness; capped so a
        // sharp tip (a cone's apex) does not shoot out a spike.
        float reach = 1.0f;
        for (const Vector3& n : distinct) {
            reach = std::min(reach, Vector3::Dot(direction, n));
        }
        // For a box corner with normals along x, y and z, direction is (0.577, 0.577, 0.577) and
        // reach 0.577, so value is (1, 1, 1): one full thickness off each face. The floor of 0.4
        // limits the length to 2.5, the figure SHELL_REACH in the scene renderer relies on.
        const Vector3 value = direction * (1.0f / std::max(reach, 0.4f));
        for (size_t i : members) {
            shell[i] = value;
        }
    }
    return shell;
}

// --- MeshCache ---

MeshCache::~MeshCache() {
    for (auto& [mesh, entry] : entries_) {
        Free(entry.gpu);
    }
}

// The pointer leads into the map's entry. It survives later insertions, but not the Prune that
// erases the entry.
const GpuMesh* MeshCache::Get(const std::shared_ptr<const Mesh>& mesh) {
    if (mesh == nullptr || mesh->triangleCount() == 0) {
        return nullptr;
    }
    Entry& entry = entries_[mesh.get()];
    // The weak reference catches a new mesh at a reused address, even when its version happens to
    // equal the old one.
    if (entry.gpu.vertexArray == 0 || entry.gpu.version != mesh->version() || entry.source.lock() != mesh) {
        entry.source = mesh;
        Upload(*mesh, entry.gpu);
    }
    return &entry.gpu;
}

void MeshCache::Prune() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            // GpuMesh has no destructor of its own, so its GL objects must be freed before the
            // entry is erased.
            Free(it->second.gpu);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void MeshCache::Upload(const Mesh& mesh, GpuMesh& gpu) {
    const auto& positions = mesh.vertices();
    std::vector<Vector3> computed;
    const std::vector<Vector3>* normals = &mesh.normals();
    // Covers missing normals as well as a wrong number of them. The mesh is const, so a copy is
    // recalculated, and computed keeps the result alive for the pointer.
    if (normals->size() != positions.size()) {
        Mesh copy = mesh;
        copy.RecalculateNormals();
        computed = copy.normals();
        normals = &computed;
    }
    const std::vector<Vector3> shell = ComputeShellNormals(positions, *normals);
    const auto& colors = mesh.colors();
    const auto& uvs = mesh.uv();
    std::vector<Vertex> vertices(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        Vertex& v = vertices[i];
        const Vector3& p = positions[i];
        const Vector3& n = (*normals)[i];
        // Colour and uv lists may be short or empty; the remaining vertices get white and a
        // default uv.
        const Color c = i < colors.size() ? colors[i] : Color::White();
        const Vector2 uv = i < uvs.size() ? uvs[i] : Vector2{};
        v = Vertex{{p.x, p.y, p.z},
                   {n.x, n.y, n.z},
                   {c.r, c.g, c.b, c.a},
                   {uv.x, uv.y},
                   {shell[i].x, shell[i].y, shell[i].z}};
    }

    // A repeated upload keeps the same GL names and just replaces the contents.
    if (gpu.vertexArray == 0) {
        glGenVertexArrays(1, &gpu.vertexArray);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
    }
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array, so this has to happen while that
    // array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.triangles().size() * sizeof(uint32_t)),
                 mesh.triangles().data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(MeshAttribute::POSITION);
    glVertexAttribPointer(MeshAttribute::POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(Vertex, position)));
    glEnableVertexAttribArray(MeshAttribute::NORMAL);
    glVertexAttribPointer(MeshAttribute::NORMAL, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(MeshAttribute::COLOR);
    glVertexAttribPointer(MeshAttribute::COLOR, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, color)));
    glEnableVertexAttribArray(MeshAttribute::UV);
    glVertexAttribPointer(MeshAttribute::UV, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(MeshAttribute::SHELL);
    glVertexAttribPointer(MeshAttribute::SHELL, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, shell)));
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(mesh.triangles().size());
    gpu.vertexCount = static_cast<int>(positions.size());
    gpu.version = mesh.version();
}

void MeshCache::Free(GpuMesh& gpu) {
    if (gpu.vertexArray != 0) {
        glDeleteVertexArrays(1, &gpu.vertexArray);
        glDeleteBuffers(1, &gpu.vertexBuffer);
        glDeleteBuffers(1, &gpu.indexBuffer);
    }
    // Resetting to zero makes vertexArray == 0 mean "not uploaded", which Get and Upload test.
    gpu = GpuMesh{};
}

// --- TextureCache ---

TextureCache::~TextureCache() {
    for (auto& [texture, entry] : entries_) {
        glDeleteTextures(1, &entry.texture);
    }
}

GLuint TextureCache::Get(const std::shared_ptr<const Texture2D>& texture) {
    const std::shared_ptr<const Texture2D> source = texture != nullptr ? texture : Texture2D::White();
    Entry& entry = entries_[source.get()];
    if (entry.texture != 0 && entry.version == source->version() && entry.source.lock() == source) {
        return entry.texture;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(source->pixels().size() * 4);
    // Texture2D rows run from the bottom, as GL's do: uv (0, 0) is the lower-left pixel in both.
    for (const Color& c : source->pixels()) {
        bytes.push_back(ToByte(c.r));
        bytes.push_back(ToByte(c.g));
        bytes.push_back(ToByte(c.b));
        bytes.push_back(ToByte(c.a));
    }
    if (entry.texture == 0) {
        glGenTextures(1, &entry.texture);
    }
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, source->width(), source->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 bytes.data());
    // The minifying filter below reads mipmaps; without the full chain the texture would be
    // incomplete and sample as black.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    entry.source = source;
    entry.version = source->version();
    return entry.texture;
}

void TextureCache::Prune() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            // Entry holds a bare GL name, so the texture is deleted before its entry goes.
            glDeleteTextures(1, &it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
