#include "game/demolition/BreakableFactory.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "game/demolition/BreakableModels.h"
#include "game/demolition/BreakableObject.h"
#include "game/demolition/CoinBreakableObject.h"
#include "game/toolkit/PelkoMaterialOverrider.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

namespace game {

namespace {

/// Footprint of the collider round a breakable: most of its cell, so that the probes of a hammer passing
/// on the next road cell reach it.
constexpr float COLLIDER_WIDTH = 0.8f;

void AddBreakParticle(engine::SceneObject& object, const BreakableKindDef& kind, float height) {
    engine::SceneObject* holder = engine::SceneObject::Create("BreakParticle", &object.transform());
    holder->transform().SetLocalPosition({0, height * 0.5f, 0});
    auto* dust = holder->AddComponent<engine::ParticleSystem>();
    const engine::Color color = BreakableColorOf(kind.collectableType);
    dust->main.playOnAwake = false;
    dust->main.loop = false;
    dust->main.duration = 0.3f;
    dust->main.startLifetime = {0.4f, 0.8f};
    dust->main.startSpeed = {1.5f, 3.5f};
    dust->main.startSize = {0.08f, 0.16f};
    dust->main.startColor = {color, engine::Color{0.85f, 0.82f, 0.78f, 1}};
    dust->main.gravityModifier = 1.0f;
    dust->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    dust->emission.rateOverTime = 0;
    dust->emission.bursts = {{.time = 0, .count = 14, .cycles = 1, .repeatInterval = 0.01f}};
    dust->shape.shape = engine::ParticleShapeType::Sphere;
    dust->shape.radius = 0.3f;
    dust->lifetime.endSizeMultiplier = 0.3f;
}

} // namespace

BreakableObject* AddBreakableObject(engine::SceneObject& object, const BreakableKindDef& kind) {
    // Outside a scene build the components would wake one by one as they are added; the breakable's Awake
    // looks for its collider, particle and overrider, so everything wakes together once assembled.
    engine::Engine::AwakeBatch batch(engine::Engine::Current());
    const int32_t stageCount = std::max(1, kind.damageStages);
    const float height = BreakableHeightOf(kind);
    // One material per object: vertex colours carry the look, and each stage's overrider copies it
    // for its own flash.
    auto material = std::make_shared<engine::Material>(engine::Shader::TOON_OPAQUE);
    material->name = kind.id;

    engine::SceneObject* model = engine::SceneObject::Create("Model", &object.transform());
    std::vector<engine::Ref<engine::SceneObject>> parts;
    for (int32_t stage = 0; stage < stageCount; ++stage) {
        engine::SceneObject* part =
            engine::SceneObject::Create(fmt::format("Stage {}", stage), &model->transform());
        // Hidden stages wake when first shown, so their material copies are made only for stages seen.
        part->SetActive(stage == 0);
        part->AddComponent<engine::MeshFilter>(BreakableStageMesh(kind, stage));
        part->AddComponent<engine::MeshRenderer>(material);
        part->AddComponent<PelkoMaterialOverrider>();
        parts.emplace_back(part);
    }

    engine::SceneObject* ground = engine::SceneObject::Create("Ground", &object.transform());
    ground->AddComponent<engine::MeshFilter>(BreakableGroundMesh(BreakableShapeOf(kind)));
    ground->AddComponent<engine::MeshRenderer>(material);

    AddBreakParticle(object, kind, height);
    object.AddComponent<engine::BoxCollider>(engine::Vector3{0, height * 0.5f, 0},
                                             engine::Vector3{COLLIDER_WIDTH, height, COLLIDER_WIDTH});

    BreakableObject* breakable = kind.coin ? object.AddComponent<CoinBreakableObject>(kind)
                                           : object.AddComponent<BreakableObject>(kind);
    breakable->model = &model->transform();
    breakable->parts = std::move(parts);
    breakable->ground = ground;
    return breakable;
}

} // namespace game
