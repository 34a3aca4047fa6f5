#pragma once

#include "game/toolkit/Pooling.h"
#include "game/toolkit/SingletonComponent.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace game {

/// The scene's pools, one per recipe, built in Awake; reached through `instance`. Not kept across scene
/// loads: its pools and every pooled instance go with the scene.
///
/// Configuration errors are logged (with the recipe's name) and play goes on: a recipe listed twice keeps
/// the pool of its first entry, a missing (null) entry is skipped, and a request for a recipe without a
/// pool returns null.
class PoolingManager : public SingletonComponent<PoolingManager> {
public:
    PoolingManager() = default;
    explicit PoolingManager(std::vector<std::shared_ptr<PoolRecipe>> recipes)
        : poolRecipes(std::move(recipes)) {}

    /// The scene's recipes, designer-set before Awake.
    std::vector<std::shared_ptr<PoolRecipe>> poolRecipes;

    /// An instance from the recipe's pool, out of the pool and active; null with an error for a recipe
    /// that is not among poolRecipes.
    StandardPoolable* Request(const PoolRecipe& recipe);
    /// Request viewed as a T; null when the pooled component is not a T (it has still left its pool).
    template <class T> T* Request(const PoolRecipe& recipe) { return dynamic_cast<T*>(Request(recipe)); }
    const std::vector<std::shared_ptr<PoolRecipe>>& GetPoolRecipes() const { return poolRecipes; }
    /// The recipe's pool, null when it has none.
    Pool* GetPool(const PoolRecipe& recipe) const;
    /// Instances made by every pool of the scene, queued or out (what the pools hold on to).
    size_t PooledCount() const;

protected:
    void Awake() override;
    /// Drops the pools at once, so instances still out of them are destroyed when disposed.
    void OnDestroy() override;

private:
    std::unordered_map<const PoolRecipe*, std::shared_ptr<Pool>> recipePoolDict_;
};

} // namespace game
