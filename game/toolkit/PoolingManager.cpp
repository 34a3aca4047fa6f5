/*
 * Maps each listed recipe to the pool built for it and routes requests there. Awake has to run
 * before a request can succeed, since it alone fills the map. Keys are recipe addresses, so an
 * equal copy of a listed recipe finds no pool, and the handles in poolRecipes keep those addresses
 * valid.
 */
#include "game/toolkit/PoolingManager.h"

#include "game/services/Logger.h"

namespace game {

namespace {

const NamedLogger& ManagerLog() {
    static const NamedLogger LOG("PoolingManager");
    return LOG;
}

} // namespace

void PoolingManager::Awake() {
    SingletonComponent::Awake();
    // The base Awake has already asked for a duplicate's object to be destroyed, so it builds no
    // pools.
    if (IsStray()) {
        return;
    }
    recipePoolDict_.clear();
    for (size_t i = 0; i < poolRecipes.size(); ++i) {
        const PoolRecipe* recipe = poolRecipes[i].get();
        if (recipe == nullptr) {
            ManagerLog().LogError("poolRecipes[" + std::to_string(i) + "] is empty, skipped");
            continue;
        }
        // Listing a recipe twice is a designer mistake; the scene still plays on the first entry's pool.
        if (recipePoolDict_.count(recipe) != 0) {
            ManagerLog().LogError("recipe '" + recipe->displayName() +
                                  "' is listed twice in poolRecipes (entry " + std::to_string(i) +
                                  "), the duplicate is skipped");
            continue;
        }
        // The pool's holder goes under this object and so is destroyed with it.
        recipePoolDict_.emplace(recipe, Pool::Create(*recipe, &transform()));
    }
}

void PoolingManager::OnDestroy() {
    // The component's memory may outlive this call by a while; the pools must not.
    recipePoolDict_.clear();
}

StandardPoolable* PoolingManager::Request(const PoolRecipe& recipe) {
    auto found = recipePoolDict_.find(&recipe);
    if (found == recipePoolDict_.end()) {
        ManagerLog().LogError("no pool for recipe '" + recipe.displayName() +
                              "': it is not among poolRecipes");
        return nullptr;
    }
    return found->second->Request();
}

Pool* PoolingManager::GetPool(const PoolRecipe& recipe) const {
    auto found = recipePoolDict_.find(&recipe);
    return found != recipePoolDict_.end() ? found->second.get() : nullptr;
}

size_t PoolingManager::PooledCount() const {
    size_t count = 0;
    // Two pools that made 5 and 3 instances give 8, however many are out.
    for (const auto& [recipe, pool] : recipePoolDict_) {
        count += pool->createdCount();
    }
    return count;
}

} // namespace game
