#pragma once

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace engine {

/// Holds the mesh that the object's MeshRenderer draws.
class MeshFilter : public Component {
public:
    using KindRoot = MeshFilter;
    static constexpr uint32_t COMPONENT_KIND = ComponentKind::MESH_FILTER;

    MeshFilter() = default;
    explicit MeshFilter(std::shared_ptr<Mesh> mesh) : mesh_(std::move(mesh)) {}

    /// The mesh handle, shared with every other filter given the same mesh; may be null.
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

private:
    std::shared_ptr<Mesh> mesh_;
};

} // namespace engine
