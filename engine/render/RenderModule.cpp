#include "engine/render/RenderModule.h"

#include "engine/log/Log.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <exception>
#include <map>

namespace engine {

namespace {

/// Returns whether it left a blank slot to be compacted.
template <class T> bool RemoveFrom(std::vector<T*>& list, T* item, bool walking) {
    auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end()) {
        return false;
    }
    // Careful: while the module walks this list (callbacks of the frame step), erasing would shift the
    // entries under the walk; the slot is blanked instead and the list compacted when the walk ends.
    if (walking) {
        *found = nullptr;
        return true;
    }
    list.erase(found);
    return false;
}

template <class T> void Compact(std::vector<T*>& list) {
    std::erase(list, nullptr);
}

template <class T> void AddTo(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) {
        list.push_back(item);
    }
}

/// The material properties the toon shader declares, with the values a fresh material shows: white,
/// opaque, unlit by pulses, without an outline. The ambiance values are globals and declared nowhere, so
/// that a material never hides them.
ShaderPropertySet ToonPropertyDefaults() {
    ShaderPropertySet set;
    set.SetColor(Shader::PropertyToID("_tint"), Color::White());
    set.SetTexture(Shader::PropertyToID("_tex"), nullptr);
    set.SetColor(Shader::PropertyToID("_alphaOverride"), Color::Clear());
    set.SetFloat(Shader::PropertyToID("_exposure"), 1.0f);
    set.SetFloat(Shader::PropertyToID("_alpha"), 1.0f);
    set.SetFloat(Shader::PropertyToID("_pulse"), 0.0f);
    set.SetColor(Shader::PropertyToID("_pulseColor"), Color::White());
    set.SetColor(Shader::PropertyToID("_outlineColor"), Color{0.08f, 0.07f, 0.1f, 1});
    set.SetFloat(Shader::PropertyToID("_outlineThickness"), 0.0f);
    set.SetFloat(Shader::PropertyToID("_outlineAlpha"), 1.0f);
    return set;
}

std::shared_ptr<const Shader> MakeBuiltin(std::string_view name, int queue, bool transparent) {
    ShaderDef def;
    def.name = std::string(name);
    def.renderQueue = queue;
    def.transparent = transparent;
    def.defaults = ToonPropertyDefaults();
    return std::make_shared<const Shader>(std::move(def));
}

/// The six planes of a clip-space frustum test for one box: false when all eight corners lie outside
/// the same clip plane (the conservative test; a box crossing a corner region may pass).
bool BoxTouchesView(const Bounds& box, const Matrix4x4& viewProjection) {
    const Vector3 lo = box.min();
    const Vector3 hi = box.max();
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 p{(corner & 1) != 0 ? hi.x : lo.x, (corner & 2) != 0 ? hi.y : lo.y,
                        (corner & 4) != 0 ? hi.z : lo.z};
        const Matrix4x4& m = viewProjection;
        const float x = m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3);
        const float y = m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3);
        const float z = m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3);
        const float w = m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3);
        outside[0] += x < -w ? 1 : 0;
        outside[1] += x > w ? 1 : 0;
        outside[2] += y < -w ? 1 : 0;
        outside[3] += y > w ? 1 : 0;
        outside[4] += z < -w ? 1 : 0;
        outside[5] += z > w ? 1 : 0;
    }
    return std::none_of(std::begin(outside), std::end(outside), [](int count) { return count == 8; });
}

float DepthFrom(const Camera& camera, const Vector3& point) {
    const Vector3 eye = camera.transform().position();
    if (camera.orthographic()) {
        return Vector3::Dot(point - eye, camera.transform().forward());
    }
    return Vector3::Distance(point, eye);
}

bool OnMask(const Camera& camera, const Component& component) {
    return (camera.cullingMask() & (1u << static_cast<unsigned>(component.sceneObject().layer()))) != 0;
}

} // namespace

std::shared_ptr<const Shader> BuiltinToonOpaqueShader() {
    static const std::shared_ptr<const Shader> SHADER =
        MakeBuiltin(Shader::TOON_OPAQUE, Shader::QUEUE_GEOMETRY, false);
    return SHADER;
}

std::shared_ptr<const Shader> BuiltinToonTransparentShader() {
    static const std::shared_ptr<const Shader> SHADER =
        MakeBuiltin(Shader::TOON_TRANSPARENT, Shader::QUEUE_TRANSPARENT, true);
    return SHADER;
}

RenderModule::RenderModule() {
    shaders_.emplace(std::string(Shader::TOON_OPAQUE), BuiltinToonOpaqueShader());
    shaders_.emplace(std::string(Shader::TOON_TRANSPARENT), BuiltinToonTransparentShader());
}

// --- Registration ---

void RenderModule::AddRenderer(MeshRenderer* renderer) {
    if (renderer == nullptr) {
        return;
    }
    const size_t slot = renderer->renderSlot_;
    if (slot < renderers_.size() && renderers_[slot] == renderer) {
        return; // listed already
    }
    renderer->renderSlot_ = renderers_.size();
    renderers_.push_back(renderer);
}
void RenderModule::RemoveRenderer(MeshRenderer* renderer) {
    if (renderer == nullptr) {
        return;
    }
    const size_t slot = renderer->renderSlot_;
    if (slot >= renderers_.size() || renderers_[slot] != renderer) {
        return; // not listed here
    }
    // A gap keeps every other renderer where it is, so the list's order is the one erasing would leave.
    renderers_[slot] = nullptr;
    renderer->renderSlot_ = MeshRenderer::NOT_LISTED;
    ++rendererGaps_;
    if (rendererGaps_ * 2 > renderers_.size()) {
        CompactRenderers();
    }
}
const std::vector<MeshRenderer*>& RenderModule::renderers() const {
    CompactRenderers();
    return renderers_;
}
void RenderModule::CompactRenderers() const {
    if (rendererGaps_ == 0) {
        return;
    }
    size_t kept = 0;
    for (MeshRenderer* renderer : renderers_) {
        if (renderer != nullptr) {
            renderer->renderSlot_ = kept;
            renderers_[kept++] = renderer;
        }
    }
    renderers_.resize(kept);
    rendererGaps_ = 0;
}
void RenderModule::AddCamera(Camera* camera) {
    AddTo(cameras_, camera);
}
void RenderModule::RemoveCamera(Camera* camera) {
    RemoveFrom(cameras_, camera, false);
}
void RenderModule::AddParticleSystem(ParticleSystem* system) {
    if (system == nullptr || system->registered_) {
        return;
    }
    particleSystems_.push_back(system);
    system->registered_ = true;
    system->simOrder_ = nextSimOrder_++;
    if (!system->IsIdle()) {
        WakeParticleSystem(system);
    }
}
void RenderModule::RemoveParticleSystem(ParticleSystem* system) {
    if (system == nullptr || !system->registered_) {
        return;
    }
    blanked_ |= RemoveFrom(particleSystems_, system, walking_);
    system->registered_ = false;
    if (system->live_) {
        system->live_ = false;
        RemoveFrom(liveSystems_, system, walking_);
    }
}
void RenderModule::WakeParticleSystem(ParticleSystem* system) {
    if (system == nullptr || !system->registered_ || system->live_) {
        return;
    }
    system->live_ = true;
    // In registration order, as the full list is; the few live systems make a linear search cheap.
    size_t at = liveSystems_.size();
    for (size_t i = 0; i < liveSystems_.size(); ++i) {
        if (liveSystems_[i] != nullptr && liveSystems_[i]->simOrder_ > system->simOrder_) {
            at = i;
            break;
        }
    }
    liveSystems_.insert(liveSystems_.begin() + static_cast<std::ptrdiff_t>(at), system);
    // Woken during the step behind the system being stepped: the step's place moves with the entries.
    if (walking_ && at <= liveWalkIndex_) {
        ++liveWalkIndex_;
    }
}
void RenderModule::AddAnimator(Animator* animator) {
    AddTo(animators_, animator);
}
void RenderModule::RemoveAnimator(Animator* animator) {
    blanked_ |= RemoveFrom(animators_, animator, walking_);
}

std::vector<Camera*> RenderModule::CamerasInDrawOrder() const {
    std::vector<Camera*> ordered = cameras_;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
    return ordered;
}

// --- Shaders and global values ---

std::shared_ptr<const Shader> RenderModule::FindShader(std::string_view name) const {
    auto found = shaders_.find(name);
    return found != shaders_.end() ? found->second : nullptr;
}

std::shared_ptr<const Shader> RenderModule::RegisterShader(ShaderDef def) {
    auto shader = std::make_shared<const Shader>(std::move(def));
    shaders_[shader->name()] = shader;
    return shader;
}

std::vector<std::shared_ptr<const Shader>> RenderModule::shaders() const {
    std::vector<std::shared_ptr<const Shader>> out;
    out.reserve(shaders_.size());
    for (const auto& [name, shader] : shaders_) {
        out.push_back(shader);
    }
    return out;
}

float RenderModule::ResolveFloat(const Material& material, const MaterialPropertyBlock* block, int id) const {
    float value = 0.0f;
    if (block != nullptr && block->values().TryGetFloat(id, value)) {
        return value;
    }
    if (material.values().TryGetFloat(id, value) || material.shader()->defaults().TryGetFloat(id, value)) {
        return value;
    }
    globals_.TryGetFloat(id, value);
    return value;
}

Vector4 RenderModule::ResolveVector(const Material& material, const MaterialPropertyBlock* block,
                                    int id) const {
    Vector4 value{};
    if (block != nullptr && block->values().TryGetVector(id, value)) {
        return value;
    }
    if (material.values().TryGetVector(id, value) || material.shader()->defaults().TryGetVector(id, value)) {
        return value;
    }
    globals_.TryGetVector(id, value);
    return value;
}

std::shared_ptr<const Texture2D>
RenderModule::ResolveTexture(const Material& material, const MaterialPropertyBlock* block, int id) const {
    std::shared_ptr<const Texture2D> value;
    const bool found = (block != nullptr && block->values().TryGetTexture(id, value)) ||
                       material.values().TryGetTexture(id, value) ||
                       material.shader()->defaults().TryGetTexture(id, value) ||
                       globals_.TryGetTexture(id, value);
    (void)found;
    return value != nullptr ? value : Texture2D::White();
}

bool RenderModule::IsKeywordActive(const Material& material, std::string_view keyword) const {
    return material.IsKeywordEnabled(keyword) || globalKeywords_.find(keyword) != globalKeywords_.end();
}

// --- Draw lists ---

std::vector<RenderBatch> RenderModule::BuildDrawList(const Camera& camera) const {
    const Matrix4x4 viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();

    struct Entry {
        RenderItem item;
        size_t group;   // first appearance of its (mesh, material) pair, for a stable opaque order
        size_t ordinal; // registration order, the last tie-breaker
    };
    std::vector<Entry> entries;
    std::map<std::pair<const Mesh*, const Material*>, size_t> groups;
    size_t ordinal = 0;
    for (MeshRenderer* renderer : renderers()) {
        const Mesh* mesh = renderer->mesh();
        if (mesh == nullptr || mesh->triangleCount() == 0 || !OnMask(camera, *renderer)) {
            continue;
        }
        const Bounds world = renderer->bounds();
        if (!BoxTouchesView(world, viewProjection)) {
            continue;
        }
        const Matrix4x4 localToWorld = renderer->transform().localToWorldMatrix();
        const auto& slots = renderer->sharedMaterials();
        for (size_t slot = 0; slot < slots.size(); ++slot) {
            const Material* material = slots[slot].get();
            if (material == nullptr) {
                continue;
            }
            RenderItem item;
            item.renderer = renderer;
            item.mesh = mesh;
            item.material = material;
            item.materialIndex = static_cast<int>(slot);
            item.renderQueue = material->renderQueue();
            item.localToWorld = localToWorld;
            item.propertyBlock = renderer->HasPropertyBlock() ? &renderer->propertyBlock() : nullptr;
            item.depth = DepthFrom(camera, world.center);
            const auto key = std::make_pair(mesh, material);
            const size_t group = groups.try_emplace(key, groups.size()).first->second;
            entries.push_back({item, group, ordinal++});
        }
    }

    // Queue first (opaque queues sit below the transparent ones); within a queue opaque draws gather by
    // mesh and material, transparent ones go farthest first so that blending composes correctly.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.item.renderQueue != b.item.renderQueue) {
            return a.item.renderQueue < b.item.renderQueue;
        }
        if (a.item.material->isTransparent()) {
            if (a.item.depth != b.item.depth) {
                return a.item.depth > b.item.depth;
            }
            return a.ordinal < b.ordinal;
        }
        if (a.group != b.group) {
            return a.group < b.group;
        }
        return a.ordinal < b.ordinal;
    });

    std::vector<RenderBatch> batches;
    for (const Entry& entry : entries) {
        const RenderItem& item = entry.item;
        if (batches.empty() || batches.back().mesh != item.mesh || batches.back().material != item.material ||
            batches.back().renderQueue != item.renderQueue) {
            RenderBatch batch;
            batch.mesh = item.mesh;
            batch.material = item.material;
            batch.renderQueue = item.renderQueue;
            batch.transparent = item.material->isTransparent();
            batches.push_back(std::move(batch));
        }
        batches.back().items.push_back(item);
    }
    return batches;
}

std::vector<ParticleBatch> RenderModule::BuildParticleList(const Camera& camera) const {
    std::vector<std::pair<float, ParticleBatch>> sorted;
    for (ParticleSystem* system : particleSystems_) {
        if (system == nullptr || system->particleCount() == 0 || !OnMask(camera, *system)) {
            continue;
        }
        ParticleBatch batch;
        batch.system = system;
        batch.material = system->material.get();
        system->GetParticleViews(batch.particles);
        sorted.emplace_back(DepthFrom(camera, system->transform().position()), std::move(batch));
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<ParticleBatch> out;
    out.reserve(sorted.size());
    for (auto& [depth, batch] : sorted) {
        out.push_back(std::move(batch));
    }
    return out;
}

// --- Frame ---

void RenderModule::PostRoutines() {
    const float scaled = Time::deltaTime();
    const float unscaled = Time::unscaledDeltaTime();
    walking_ = true;
    struct WalkGuard {
        RenderModule* module;
        ~WalkGuard() {
            module->walking_ = false;
            // Thousands of registered systems (one per breakable): only looked through when the step
            // left a blank in them.
            if (module->blanked_) {
                module->blanked_ = false;
                Compact(module->animators_);
                Compact(module->particleSystems_);
            }
            std::erase_if(module->liveSystems_, [](ParticleSystem* system) {
                if (system == nullptr) {
                    return true;
                }
                if (system->IsIdle()) {
                    system->live_ = false;
                    return true;
                }
                return false;
            });
        }
    } guard{this};

    // Components enabled during the walk are appended and take their first step next frame; those that
    // leave are blanked (see RemoveFrom) and skipped.
    const size_t animatorCount = animators_.size();
    for (size_t i = 0; i < animatorCount; ++i) {
        if (Animator* animator = animators_[i]) {
            animator->Advance(scaled);
        }
    }
    // Only systems registered before the step are stepped in it (registration order is step order); an
    // idle one would return at once, so only the live ones are visited.
    const uint64_t stepLimit = nextSimOrder_;
    for (liveWalkIndex_ = 0; liveWalkIndex_ < liveSystems_.size(); ++liveWalkIndex_) {
        ParticleSystem* system = liveSystems_[liveWalkIndex_];
        if (system == nullptr) {
            continue;
        }
        if (system->simOrder_ >= stepLimit) {
            break;
        }
        // A failing stop handler costs that system's step, never the frame.
        try {
            system->Simulate(system->main.useUnscaledTime ? unscaled : scaled);
        } catch (const std::exception& e) {
            Log::Error("ParticleSystem on '{}' failed: {}", system->name(), e.what());
        } catch (...) {
            Log::Error("ParticleSystem on '{}' failed with an unknown exception", system->name());
        }
    }
}

} // namespace engine
