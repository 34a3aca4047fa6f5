#pragma once

#include "engine/core/Engine.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderProperties.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Animator;
class Camera;
class Mesh;
class MeshRenderer;

/// One draw of a mesh with one material slot of a renderer.
struct RenderItem {
    MeshRenderer* renderer = nullptr;
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    int materialIndex = 0;
    int renderQueue = 0;
    Matrix4x4 localToWorld{};
    /// Null when the renderer has no property block.
    const MaterialPropertyBlock* propertyBlock = nullptr;
    /// Distance used for back-to-front order: to the camera (perspective) or along its view (orthographic).
    float depth = 0.0f;
};

/// Consecutive draws of the same mesh with the same material: one instanced draw call for a backend
/// (the items' property blocks give per-instance values).
struct RenderBatch {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    int renderQueue = 0;
    bool transparent = false;
    std::vector<RenderItem> items;
};

/// The particles of one system, as a backend draws them.
struct ParticleBatch {
    ParticleSystem* system = nullptr;
    const Material* material = nullptr;
    std::vector<ParticleView> particles;
};

/// The render model of one engine context: the enabled renderers, cameras, particle systems and
/// animators, the shader registry and the global shader values. It advances animators and particle
/// systems after Update and the routines (before LateUpdate) and offers a backend the draw lists.
class RenderModule : public EngineModule {
public:
    RenderModule();

    // --- Registration (by the components when they become active and enabled) ---
    void AddRenderer(MeshRenderer* renderer);
    void RemoveRenderer(MeshRenderer* renderer);
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    void AddParticleSystem(ParticleSystem* system);
    void RemoveParticleSystem(ParticleSystem* system);
    /// A registered system that has work again (it plays, or has particles) is stepped from now on.
    void WakeParticleSystem(ParticleSystem* system);
    void AddAnimator(Animator* animator);
    void RemoveAnimator(Animator* animator);

    /// Active and enabled renderers, in the order they were enabled.
    const std::vector<MeshRenderer*>& renderers() const;
    /// Active and enabled cameras, in the order they were enabled.
    const std::vector<Camera*>& cameras() const { return cameras_; }
    /// The cameras in drawing order: ascending depth, then enable order.
    std::vector<Camera*> CamerasInDrawOrder() const;
    /// Active and enabled particle systems; one that leaves during the frame step reads as null until
    /// the step ends.
    const std::vector<ParticleSystem*>& particleSystems() const { return particleSystems_; }

    // --- Shaders and global values ---
    std::shared_ptr<const Shader> FindShader(std::string_view name) const;
    std::shared_ptr<const Shader> RegisterShader(ShaderDef def);
    std::vector<std::shared_ptr<const Shader>> shaders() const;
    ShaderPropertySet& globals() { return globals_; }
    const ShaderPropertySet& globals() const { return globals_; }
    std::set<std::string, std::less<>>& globalKeywords() { return globalKeywords_; }

    /// The value a shader sees: the renderer's block, the material, the shader's default (for a
    /// declared property), the global value, then zero.
    float ResolveFloat(const Material& material, const MaterialPropertyBlock* block, int id) const;
    Vector4 ResolveVector(const Material& material, const MaterialPropertyBlock* block, int id) const;
    /// As ResolveFloat; "no texture" resolves to the plain white texture.
    std::shared_ptr<const Texture2D> ResolveTexture(const Material& material,
                                                    const MaterialPropertyBlock* block, int id) const;
    /// Enabled on the material or globally.
    bool IsKeywordActive(const Material& material, std::string_view keyword) const;

    // --- Draw lists ---
    /// What `camera` draws: renderers on its culling mask with a mesh and material whose bounds touch its
    /// view, opaque before transparent by render queue, transparent back to front, batched by mesh and
    /// material. The pointers are valid until renderers, meshes or materials change.
    std::vector<RenderBatch> BuildDrawList(const Camera& camera) const;
    /// The living particles of every playing system on the camera's culling mask, farthest system first.
    std::vector<ParticleBatch> BuildParticleList(const Camera& camera) const;

    /// Advances the animators and particle systems by this frame's time.
    void PostRoutines() override;

private:
    /// Closes the renderer list's gaps, keeping the order, and renumbers the renderers' slots.
    void CompactRenderers() const;

    // In enable order, with gaps (null) where renderers left since the last compaction; each listed
    // renderer knows its slot. Compacted when asked for, or once half of it is gaps.
    mutable std::vector<MeshRenderer*> renderers_;
    mutable size_t rendererGaps_ = 0;
    std::vector<Camera*> cameras_;
    std::vector<ParticleSystem*> particleSystems_;
    // The registered systems that may have work (emitting, particles alive or a stop action due), in
    // registration order; the frame step visits only these, not the thousands waiting for a hit. A
    // system that leaves during the step reads as null until the step ends.
    std::vector<ParticleSystem*> liveSystems_;
    uint64_t nextSimOrder_ = 0;
    size_t liveWalkIndex_ = 0;
    std::vector<Animator*> animators_;
    std::map<std::string, std::shared_ptr<const Shader>, std::less<>> shaders_;
    ShaderPropertySet globals_;
    std::set<std::string, std::less<>> globalKeywords_;
    bool walking_ = false; // PostRoutines is stepping the animators and particle systems
    bool blanked_ = false; // a removal during that step left a blank in animators_ or particleSystems_
};

/// The built-in shader variants, the same objects in every context (immutable).
std::shared_ptr<const Shader> BuiltinToonOpaqueShader();
std::shared_ptr<const Shader> BuiltinToonTransparentShader();

} // namespace engine
