/*
 * Builds the pooled spark burst shown on hits and places an instance at the object that was hit.
 * BuildEffectManager makes one recipe and shares it: the pooling manager lists it, and the effect
 * manager requests instances from it. PlayHitEffect then only has to set the position of what it
 * receives.
 */
#include "game/demolition/EffectManager.h"

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "game/services/Logger.h"
#include "game/toolkit/PoolingManager.h"
#include "game/toolkit/PoolingParticles.h"

namespace game {

namespace {

const NamedLogger LOG("EffectManager");

/// Instances of the hit effect made when the stage opens: enough for the hits of a few frames.
constexpr int32_t HIT_EFFECT_POOL_SIZE = 6;

} // namespace

void EffectManager::PlayHitEffect(const engine::Transform& hitObject) {
    if (!hitEffectRecipe) {
        LOG.LogError("no hit effect recipe: hits show no effect");
        return;
    }
    // The pool logs what is missing when it cannot serve.
    StandardPoolable* effect = hitEffectRecipe->Request();
    if (effect == nullptr) {
        return;
    }
    // The offset is added in world space, so the effect sits above the object however that object
    // is turned.
    effect->transform().SetPosition(hitObject.position() + engine::Vector3{0, HIT_EFFECT_HEIGHT, 0});
}

engine::Template MakeHitEffectTemplate() {
    return {
        "HitEffect", [](engine::SceneObject& root) {
            auto* sparks = root.AddComponent<engine::ParticleSystem>();
            // Shorter than the sparks' lives: those born at time 0 fade for up to 0.45 seconds,
            // well after the 0.2 seconds of emission.
            sparks->main.duration = 0.2f;
            sparks->main.loop = false;
            sparks->main.startLifetime = {0.25f, 0.45f};
            sparks->main.startSpeed = {1.5f, 3.0f};
            sparks->main.startSize = {0.06f, 0.12f};
            sparks->main.startColor = {engine::Color{1, 0.95f, 0.7f, 1}, engine::Color{1, 0.75f, 0.3f, 1}};
            sparks->main.gravityModifier = 0.6f;
            // Sparks already in flight stay where they were emitted even if the instance is moved.
            sparks->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
            // With no steady rate, the single burst of 10 below is the whole effect.
            sparks->emission.rateOverTime = 0;
            sparks->emission.bursts = {{.time = 0, .count = 10, .cycles = 1, .repeatInterval = 0.01f}};
            sparks->shape.shape = engine::ParticleShapeType::Sphere;
            sparks->shape.radius = 0.15f;
            sparks->lifetime.endSizeMultiplier = 0.2f;
            sparks->lifetime.endAlphaMultiplier = 0;
            root.AddComponent<ParticlePoolable>();
        }};
}

std::shared_ptr<PoolRecipe> MakeHitEffectRecipe() {
    auto recipe = std::make_shared<PoolRecipe>();
    recipe->name = "HitEffect";
    recipe->poolableTemplate = MakeHitEffectTemplate();
    recipe->startingPoolSize = HIT_EFFECT_POOL_SIZE;
    return recipe;
}

EffectManager* BuildEffectManager(engine::Scene& scene, PoolingManager& pooling) {
    std::shared_ptr<PoolRecipe> recipe = MakeHitEffectRecipe();
    // Both managers must hold this same recipe object. The list takes a copy of the pointer here,
    // before the move below empties the local one.
    pooling.poolRecipes.push_back(recipe);
    return scene.Create("EffectManager")->AddComponent<EffectManager>(std::move(recipe));
}

} // namespace game
