/*
 * Links an object's mesh and materials to the render module and answers where the mesh lies in the
 * world. Material slots start out shared and turn into private copies once a caller asks for one
 * to change. The mesh is looked up through the object's MeshFilter, and the world box is kept
 * until the mesh, its version or the transform's version differs. Enabling and disabling add the
 * renderer to the module and take it out again.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Engine.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderModule.h"

namespace engine {

MeshRenderer::MeshRenderer(std::shared_ptr<Material> material) {
    SetSharedMaterial(std::move(material));
}

// --- Materials ---

std::shared_ptr<Material> MeshRenderer::sharedMaterial() const {
    return materials_.empty() ? nullptr : materials_.front();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    // A null material still creates the slot. The flag list must stay as long as the material
    // list, since Instance indexes both with the same slot.
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
        ownCopy_.push_back(false);
        return;
    }
    materials_.front() = std::move(material);
    ownCopy_.front() = false;
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    // Assigned materials count as shared, even one that was a private copy before, so the next
    // request for an own material copies it again.
    ownCopy_.assign(materials_.size(), false);
}

std::shared_ptr<Material> MeshRenderer::Instance(size_t slot) {
    // A reference into the list, so that assigning to it below replaces the slot's material. The
    // slot has to exist; both callers make sure of that.
    std::shared_ptr<Material>& held = materials_[slot];
    if (held == nullptr || ownCopy_[slot]) {
        return held;
    }
    // The copy replaces the shared material in this renderer only; others keep drawing the original.
    auto copy = std::make_shared<Material>(*held);
    copy->name = held->name + " (Instance)";
    held = std::move(copy);
    ownCopy_[slot] = true;
    return held;
}

std::shared_ptr<Material> MeshRenderer::material() {
    return materials_.empty() ? nullptr : Instance(0);
}

std::vector<std::shared_ptr<Material>> MeshRenderer::materials() {
    std::vector<std::shared_ptr<Material>> out;
    out.reserve(materials_.size());
    for (size_t slot = 0; slot < materials_.size(); ++slot) {
        out.push_back(Instance(slot));
    }
    return out;
}

// --- Geometry ---

const MeshFilter* MeshRenderer::Filter() const {
    if (const MeshFilter* known = filter_.Get()) {
        return known; // a component never changes objects; a destroyed one reads as null
    }
    // A failed search stores null, so the next call searches again and finds a filter added in the
    // meantime.
    MeshFilter* found = GetComponent<MeshFilter>();
    filter_ = found;
    return found;
}

Mesh* MeshRenderer::mesh() const {
    const MeshFilter* filter = Filter();
    return filter != nullptr ? filter->mesh().get() : nullptr;
}

Bounds MeshRenderer::bounds() const {
    const MeshFilter* filter = Filter();
    const Mesh* drawn = filter != nullptr ? filter->mesh().get() : nullptr;
    if (drawn == nullptr) {
        // Lets go of the last mesh, so that the cache does not keep it alive, and forces a new box
        // once there is a mesh again.
        boundsMesh_ = nullptr;
        return Bounds{transform().position(), Vector3::Zero()};
    }
    // The mesh version catches edits made in place, which leave the pointer the same.
    const uint32_t transformVersion = transform().worldVersion();
    if (drawn == boundsMesh_.get() && drawn->version() == boundsMeshVersion_ &&
        transformVersion == boundsTransformVersion_) {
        return worldBounds_;
    }
    // The box of the eight transformed corners: exact for the local box, never too small.
    const Bounds local = drawn->bounds();
    const Matrix4x4 toWorld = transform().localToWorldMatrix();
    const Vector3 lo = local.min();
    const Vector3 hi = local.max();
    Vector3 worldLo{};
    Vector3 worldHi{};
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit picks the low or high side of one axis: corner 5 takes hi.x, lo.y and hi.z.
        const Vector3 p{(corner & 1) != 0 ? hi.x : lo.x, (corner & 2) != 0 ? hi.y : lo.y,
                        (corner & 4) != 0 ? hi.z : lo.z};
        const Vector3 w = toWorld.MultiplyPoint3x4(p);
        // The first corner seeds both limits; starting from the zero vectors would stretch the box
        // to the world origin.
        worldLo = corner == 0 ? w : Vector3::Min(worldLo, w);
        worldHi = corner == 0 ? w : Vector3::Max(worldHi, w);
    }
    worldBounds_ = Bounds::FromMinMax(worldLo, worldHi);
    boundsMesh_ = filter->mesh();
    boundsMeshVersion_ = drawn->version();
    boundsTransformVersion_ = transformVersion;
    return worldBounds_;
}

void MeshRenderer::OnEnable() {
    Engine::Current().GetOrAddModule<RenderModule>().AddRenderer(this);
}

void MeshRenderer::OnDisable() {
    // Looks the module up without adding one, since there is no list to leave when it does not
    // exist.
    if (auto* module = Engine::Current().GetModule<RenderModule>()) {
        module->RemoveRenderer(this);
    }
}

} // namespace engine
