#pragma once

#include "engine/core/Engine.h"
#include "game/toolkit/Pooling.h"
#include "game/toolkit/SingletonComponent.h"

#include <memory>

namespace engine {
class Scene;
class Transform;
} // namespace engine

namespace game {

class PoolingManager;

/// Owns the stage's pooled hit effect, which every breakable plays when hit. One per stage scene.
class EffectManager : public SingletonComponent<EffectManager> {
public:
    /// The hit effect rises this far above the hit object's position.
    static constexpr float HIT_EFFECT_HEIGHT = 0.5f;

    EffectManager() = default;
    explicit EffectManager(std::shared_ptr<PoolRecipe> recipe) : hitEffectRecipe(std::move(recipe)) {}

    /// The pooled hit effect; must be among the PoolingManager's recipes.
    std::shared_ptr<PoolRecipe> hitEffectRecipe;

    /// Takes one hit effect from its pool (it plays and returns by itself) and puts it 0.5 units above
    /// hitObject. Without a recipe or a pool for it, logs an error and shows nothing.
    void PlayHitEffect(const engine::Transform& hitObject);
};

/// The hit effect: a short burst of sparks that plays when it leaves its pool and returns when done.
engine::Template MakeHitEffectTemplate();
/// A recipe of MakeHitEffectTemplate with a few instances made in advance.
std::shared_ptr<PoolRecipe> MakeHitEffectRecipe();

/// Adds an "EffectManager" object with a hit effect recipe, listed with `pooling` (which must not have
/// woken yet).
EffectManager* BuildEffectManager(engine::Scene& scene, PoolingManager& pooling);

} // namespace game
