/*
 * Serves template instances out of queues so that they are reused instead of rebuilt. A request
 * goes from the recipe through the manager to its pool, which pops or builds an instance and lets
 * it activate itself; Dispose sends it back through Reclaim to the tail of the queue. Instances
 * hold their pool by a weak handle only, so one can outlive its pool, and Dispose then destroys
 * it. The insidePool_ flag, used by both classes, keeps an instance from being queued twice.
 */
#include "game/toolkit/Pooling.h"

#include "game/services/Logger.h"
#include "game/toolkit/PoolingManager.h"

namespace game {

namespace {

const NamedLogger& PoolLog() {
    static const NamedLogger LOG("Pooling");
    return LOG;
}

} // namespace

// --- PoolRecipe ---

StandardPoolable* PoolRecipe::Request() const {
    PoolingManager* manager = PoolingManager::instance.Get();
    if (manager == nullptr) {
        PoolLog().LogError("no PoolingManager to serve recipe '" + displayName() + "'");
        return nullptr;
    }
    return manager->Request(*this);
}

// --- Pool ---

Pool::Pool(const PoolRecipe& recipe, engine::Transform* parent)
    : template_(recipe.poolableTemplate), recipeName_(recipe.displayName()) {
    engine::SceneObject* holder = engine::SceneObject::Create(template_.name + "_Parent", parent);
    holder_ = &holder->transform();
}

std::shared_ptr<Pool> Pool::Create(const PoolRecipe& recipe, engine::Transform* parent) {
    // The shared handle must exist before the first CreatePoolable, which calls shared_from_this;
    // the constructor is private, so make_shared cannot be used.
    std::shared_ptr<Pool> pool(new Pool(recipe, parent));
    for (int32_t i = 0; i < recipe.startingPoolSize; ++i) {
        StandardPoolable* poolable = pool->CreatePoolable();
        if (poolable == nullptr) {
            break; // a broken template fails every time; one error line says so
        }
        pool->queue_.emplace_back(poolable);
    }
    return pool;
}

// Does not queue what it makes: Create appends the instance, while Request hands it straight out.
StandardPoolable* Pool::CreatePoolable() {
    engine::Transform* holder = holder_.Get();
    if (holder == nullptr) {
        PoolLog().LogError("recipe '" + recipeName_ + "': its pool's holder object is gone");
        return nullptr;
    }
    engine::SceneObject* object = engine::Instantiate(template_);
    auto* poolable = object != nullptr ? object->GetComponent<StandardPoolable>() : nullptr;
    if (poolable == nullptr) {
        PoolLog().LogError("recipe '" + recipeName_ + "': template '" + template_.name +
                           "' has no StandardPoolable at its root");
        // Without this, each failed attempt would leave a stray object in the scene.
        if (object != nullptr) {
            engine::Destroy(object);
        }
        return nullptr;
    }
    poolable->InitPoolable(shared_from_this(), holder);
    ++created_;
    return poolable;
}

StandardPoolable* Pool::Request() {
    StandardPoolable* poolable = nullptr;
    while (poolable == nullptr && !queue_.empty()) {
        // An instance destroyed while queued (by hand, or a destroy still pending) is dropped, not served.
        StandardPoolable* candidate = queue_.front().Get();
        queue_.pop_front();
        if (candidate != nullptr && !candidate->sceneObject().IsDestroyRequested()) {
            poolable = candidate;
        }
    }
    // With a starting size of 2, a third request while both are out finds the queue empty and
    // builds one; createdCount becomes 3, and once all three are disposed the queue holds 3.
    if (poolable == nullptr) {
        poolable = CreatePoolable();
    }
    if (poolable != nullptr) {
        poolable->HandlePoolLeave();
    }
    return poolable;
}

void Pool::Reclaim(StandardPoolable* poolable) {
    if (poolable == nullptr || poolable->insidePool_) {
        return;
    }
    if (poolable->pool() != this) {
        PoolLog().LogError("recipe '" + recipeName_ + "': asked to take back '" +
                           poolable->sceneObject().name() + "' of another pool, ignored");
        return;
    }
    poolable->HandlePoolReturn();
    // Queued only after the return handling, so a Request made by a PoolReturnEvent listener
    // cannot be given this same instance.
    queue_.emplace_back(poolable);
}

// --- StandardPoolable ---

void StandardPoolable::InitPoolable(const std::shared_ptr<Pool>& pool, engine::Transform* parent) {
    pool_ = pool;
    poolParent_ = parent;
    insidePool_ = true;
    if (parent != nullptr) {
        transform().SetParent(parent, true);
    }
    sceneObject().SetActive(false);
}

void StandardPoolable::HandlePoolLeave() {
    insidePool_ = false;
    // Activation comes before the event so that listeners such as ParticlePoolable, which plays
    // its effect there, find the object active.
    sceneObject().SetActive(true);
    PoolLeaveEvent.Invoke(this);
}

void StandardPoolable::HandlePoolReturn() {
    engine::Transform* holder = poolParent_.Get();
    if (holder != nullptr && transform().parent() != holder) {
        transform().SetParent(holder, true);
    }
    // Marked inside before deactivating: an OnDisable that disposes this instance again must find it
    // already returned, or the queue would hold it twice.
    insidePool_ = true;
    sceneObject().SetActive(false);
    PoolReturnEvent.Invoke(this);
}

void StandardPoolable::Dispose() {
    // A pool whose holder went (its scene is being torn down) cannot take anything back.
    std::shared_ptr<Pool> owner = pool_.lock();
    if (owner != nullptr && owner->poolableParent() != nullptr) {
        owner->Reclaim(this);
        return;
    }
    engine::Destroy(&sceneObject());
}

} // namespace game
