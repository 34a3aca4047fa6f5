#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/ShaderProperties.h"

#include <memory>
#include <vector>

namespace engine {

class Mesh;
class MeshFilter;

/// Draws the mesh of the object's MeshFilter with its materials while active and enabled. Each material
/// slot draws the whole mesh once (a second slot is an extra pass, such as an outline).
class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<Material> material);

    // --- Materials ---
    /// The material of the first slot as assigned (shared with other renderers); null when none.
    std::shared_ptr<Material> sharedMaterial() const;
    /// Puts `material` in the first slot (adding the slot when there is none).
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    /// This renderer's own copy of the first slot's material, made on first use and kept in the slot;
    /// changing it changes no other renderer. Null when there is no material.
    std::shared_ptr<Material> material();
    /// Own copies of every slot, made where not made yet.
    std::vector<std::shared_ptr<Material>> materials();

    // --- Per-renderer values ---
    /// Copies the block's values over the materials' values for this renderer only.
    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
    /// Copies this renderer's block into out (empty when none was set).
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    bool HasPropertyBlock() const { return !block_.isEmpty(); }
    const MaterialPropertyBlock& propertyBlock() const { return block_; }

    // --- Geometry ---
    /// The mesh of the object's MeshFilter, null when there is none.
    Mesh* mesh() const;
    /// World-space box around the mesh (a zero box at the object's position without a mesh).
    Bounds bounds() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderModule;

    std::shared_ptr<Material> Instance(size_t slot);
    /// The object's MeshFilter, remembered between calls (the draw list asks every renderer every frame).
    const MeshFilter* Filter() const;

    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> ownCopy_; // per slot: the slot holds a copy this renderer made
    MaterialPropertyBlock block_;
    // The last world box and what it was made from: most renderers of a city stand still, and the draw
    // list asks for every box every frame.
    mutable Ref<MeshFilter> filter_;
    mutable Bounds worldBounds_{};
    mutable std::shared_ptr<const Mesh> boundsMesh_; // held, so that its address cannot be a new mesh's
    mutable uint64_t boundsMeshVersion_ = 0;
    mutable uint32_t boundsTransformVersion_ = 0;
    // Where the render module lists this renderer, so that enabling and disabling it (pooled debris, many
    // times a second) need not search the list of thousands.
    static constexpr size_t NOT_LISTED = static_cast<size_t>(-1);
    size_t renderSlot_ = NOT_LISTED;
};

} // namespace engine
