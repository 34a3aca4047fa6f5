#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace game {

class Pool;
class StandardPoolable;

// --- PoolRecipe ---

/// A designer record naming a template and how many instances its pool starts with. The record's identity
/// is the key of its pool: hold recipes by shared handle and pass the same object to every request.
struct PoolRecipe {
    /// For error lines; the template's name when empty.
    std::string name;
    /// Builds one pooled object; its root must carry a StandardPoolable (or a subclass).
    engine::Template poolableTemplate;
    int32_t startingPoolSize = 0;

    /// `PoolingManager::instance->Request(*this)`; null with an error when there is no manager.
    StandardPoolable* Request() const;
    /// Request() viewed as a T; null when the pooled component is not a T (it has still left its pool).
    template <class T> T* Request() const { return dynamic_cast<T*>(Request()); }
    /// name, or the template's name when name is empty.
    const std::string& displayName() const { return name.empty() ? poolableTemplate.name : name; }
};

// --- Pool ---

/// A first-in first-out queue of inactive instances of one template, kept under a holder object. Grows
/// one instance at a time when asked for more than it holds; never shrinks.
class Pool : public std::enable_shared_from_this<Pool> {
public:
    /// Builds the pool of a recipe: the holder object "<template>_Parent" under `parent`, then the
    /// recipe's starting number of instances in the queue (none for 0 or less).
    static std::shared_ptr<Pool> Create(const PoolRecipe& recipe, engine::Transform* parent);
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    /// A new instance of the template, inside this pool and inactive; null with an error when the
    /// template has no StandardPoolable at its root.
    StandardPoolable* CreatePoolable();
    /// The oldest queued instance (or a new one when the queue is empty), active and out of the pool.
    StandardPoolable* Request();
    /// Puts an instance of this pool back at the tail; one already inside is left alone.
    void Reclaim(StandardPoolable* poolable);

    const engine::Template& poolableTemplate() const { return template_; }
    engine::Transform* poolableParent() const { return holder_.Get(); }
    /// Instances waiting in the queue.
    size_t queuedCount() const { return queue_.size(); }
    /// Instances this pool has made, queued or out; a pool never destroys one, so this is its footprint.
    size_t createdCount() const { return created_; }
    const std::string& recipeName() const { return recipeName_; }

private:
    Pool(const PoolRecipe& recipe, engine::Transform* parent);

    engine::Template template_;
    std::string recipeName_;
    engine::Ref<engine::Transform> holder_;
    std::deque<engine::Ref<StandardPoolable>> queue_;
    size_t created_ = 0;
};

// --- StandardPoolable ---

/// The component every pooled template carries at its root. Users hand an instance back with Dispose;
/// one that did not come from a pool (placed by hand) is destroyed by Dispose instead.
class StandardPoolable : public engine::Component {
public:
    /// Raised each time the instance leaves its pool (it is active by then).
    engine::Event<StandardPoolable*> PoolLeaveEvent;
    /// Raised each time the instance returns to its pool (it is inactive by then).
    engine::Event<StandardPoolable*> PoolReturnEvent;

    /// True while the instance waits in its pool's queue.
    bool insidePool() const { return insidePool_; }
    /// The owning pool, null for an instance from outside a pool or once the pool is gone.
    Pool* pool() const { return pool_.lock().get(); }
    engine::Transform* poolParent() const { return poolParent_.Get(); }

    /// Binds the instance to its pool: inside the pool, under the holder (world pose kept), inactive.
    void InitPoolable(const std::shared_ptr<Pool>& pool, engine::Transform* parent);
    /// Out of the pool: active, then PoolLeaveEvent.
    virtual void HandlePoolLeave();
    /// Back into the pool: under the holder (world pose kept), inactive, then PoolReturnEvent.
    virtual void HandlePoolReturn();
    /// Returns the instance to its pool, or destroys its object when it has none.
    virtual void Dispose();

private:
    friend class Pool;

    std::weak_ptr<Pool> pool_;
    engine::Ref<engine::Transform> poolParent_;
    bool insidePool_ = false;
};

} // namespace game
