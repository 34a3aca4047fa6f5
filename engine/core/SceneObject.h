#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/routines/Routine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Engine;
class Scene;
class SceneObject;

/// Engine component types that the per-frame walks (interface, rendering, physics) look up on many objects.
/// Such a type declares `COMPONENT_KIND` (its bit) and `KindRoot` (itself); its components carry the bit, so
/// a lookup tests a bit where it would otherwise try a dynamic_cast on every component of the object.
namespace ComponentKind {
inline constexpr uint32_t RECT_TRANSFORM = 1u << 0;
inline constexpr uint32_t CANVAS = 1u << 1;
inline constexpr uint32_t CANVAS_GROUP = 1u << 2;
inline constexpr uint32_t MASK = 1u << 3;
inline constexpr uint32_t GRAPHIC = 1u << 4;
inline constexpr uint32_t MESH_FILTER = 1u << 5;
} // namespace ComponentKind

/// A type whose lookups use its kind bit: it declares the bit itself (a type derived from it, as Image from
/// Graphic, inherits the bit but is looked up by its own type).
template <class T>
concept KindedComponent = requires {
    T::COMPONENT_KIND;
    typename T::KindRoot;
}
&&std::is_same_v<typename T::KindRoot, std::remove_const_t<T>>;

/// A behaviour attached to a scene object. The engine calls these hooks; each fires only while the
/// component's object is active in the hierarchy (Awake even when the component itself is disabled):
///
/// - `Awake()`: once, when the object is instantiated or its scene built (after every object of that
///   scene or template exists), or at the object's first activation if it was created inactive.
/// - `OnEnable()`: right after Awake when enabled, and each time the component becomes active and
///   enabled again.
/// - `Start()`: once, before the component's first FixedUpdate or Update, after every Awake of its
///   scene; only when enabled. A Start that must wait starts a routine (`StartRoutine(StartRoutine_())`).
/// - `FixedUpdate()`: 0..n times per frame, before Update, one call per 0.02 s of scaled time.
/// - `Update()`: once per frame, after the fixed steps, in creation order.
/// - `LateUpdate()`: once per frame after every Update, the routines and the tweens.
/// - `OnDisable()`: when the component stops being active and enabled, and before OnDestroy.
/// - `OnDestroy()`: at the real destruction, at the end of the frame Destroy was called in (or later).
/// - `OnApplicationFocus(bool)` / `OnApplicationPause(bool)`: at the start of the frame after the change.
///
/// The empty base Update, FixedUpdate and LateUpdate tell the engine that a component has none, and it
/// stops calling them; an override must not call them.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& sceneObject() const { return *object_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    /// Enables or disables this component; OnEnable/OnDisable follow when its object is active.
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;
    /// The ComponentKind bits of its type (0 for a type without one).
    uint32_t kinds() const { return kinds_; }

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;

    // --- Routines ---
    /// Starts a routine owned by this component: its body runs at once up to its first wait. It ends when
    /// this component is destroyed or its object deactivated. Fails with an error line (and an empty
    /// handle) when the object is inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { wantsFixedUpdate_ = false; }
    virtual void Update() { wantsUpdate_ = false; }
    virtual void LateUpdate() { wantsLateUpdate_ = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    friend class Engine;
    friend class SceneObject;

    SceneObject* object_ = nullptr;
    uint64_t serial_ = 0; // creation order, the order of the hook lists
    uint32_t kinds_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool queuedForStart_ = false;
    bool destroyRequested_ = false;
    bool wantsUpdate_ = true;
    bool wantsFixedUpdate_ = true;
    bool wantsLateUpdate_ = true;
    bool enabledCalled_ = false; // OnEnable ran without a matching OnDisable: awake, enabled, active
    bool inUpdateList_ = false;
    bool inLateUpdateList_ = false;
    bool inFixedUpdateList_ = false;
    bool dead_ = false; // really destroyed; the memory goes when the frame's lists are compacted
};

/// A named object of a scene: a transform, an active switch, a layer and a list of components.
class SceneObject : public Object {
public:
    ~SceneObject() override;

    /// Creates an empty object in the active scene, under `parent` when given.
    static SceneObject* Create(std::string name, Transform* parent = nullptr);

    const std::string& name() const { return name_; }
    void SetName(std::string value) { name_ = std::move(value); }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    /// Physics and rendering layer, 0..31.
    int layer() const { return layer_; }
    void SetLayer(int value);

    // --- Activation ---
    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every parent active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activates or deactivates; OnEnable/OnDisable run for every component whose state changes, and the
    /// routines of components that leave the active hierarchy stop.
    void SetActive(bool value);

    // --- Components ---
    /// Adds a component built from `args`. Outside a scene build or Instantiate its Awake and OnEnable run
    /// before this returns (when the object is active).
    template <class T, class... Args> T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        if constexpr (requires { T::COMPONENT_KIND; }) {
            raw->kinds_ = T::COMPONENT_KIND;
        }
        Attach(std::move(component));
        return raw;
    }
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    /// Self first, then the descendants depth first; inactive objects only when asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// Self first, then the parents upwards; inactive objects only when asked.
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool IsDestroyRequested() const { return destroyRequested_; }

private:
    friend class Engine;
    friend class Transform;
    friend class Component;

    SceneObject(Engine& engine, std::string name, Scene* scene);
    void Attach(std::unique_ptr<Component> component);

    template <class T> T* FindOwn() const {
        for (const auto& component : components_) {
            if constexpr (KindedComponent<T>) {
                if ((component->kinds_ & T::COMPONENT_KIND) != 0) {
                    return static_cast<T*>(component.get());
                }
            } else if (auto* match = dynamic_cast<T*>(component.get())) {
                return match;
            }
        }
        return nullptr;
    }
    template <class T> void CollectOwn(std::vector<T*>& out) const {
        for (const auto& component : components_) {
            if constexpr (KindedComponent<T>) {
                if ((component->kinds_ & T::COMPONENT_KIND) != 0) {
                    out.push_back(static_cast<T*>(component.get()));
                }
            } else if (auto* match = dynamic_cast<T*>(component.get())) {
                out.push_back(match);
            }
        }
    }
    template <class T> T* FindInChildren(bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) {
            return nullptr;
        }
        if (T* own = FindOwn<T>()) {
            return own;
        }
        for (Transform* child : transform_.children()) {
            if (T* found = child->sceneObject().FindInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T> void CollectInChildren(bool includeInactive, std::vector<T*>& out) const {
        if (!includeInactive && !activeInHierarchy_) {
            return;
        }
        CollectOwn(out);
        for (Transform* child : transform_.children()) {
            child->sceneObject().CollectInChildren<T>(includeInactive, out);
        }
    }

    Engine* engine_;
    std::string name_;
    Scene* scene_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    size_t registryIndex_ = 0;
    uint64_t creationSerial_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
};

// --- Lookups (templates) ---

template <class T> T* SceneObject::GetComponent() const {
    return FindOwn<T>();
}

template <class T> std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    CollectOwn(out);
    return out;
}

template <class T> T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    return FindInChildren<T>(includeInactive);
}

template <class T> std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren<T>(includeInactive, out);
    return out;
}

template <class T> T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* at = &transform_; at != nullptr; at = at->parent()) {
        const SceneObject& object = at->sceneObject();
        if (!includeInactive && !object.activeInHierarchy()) {
            continue;
        }
        if (T* found = object.FindOwn<T>()) {
            return found;
        }
    }
    return nullptr;
}

template <class T> T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return object_->GetComponentInChildren<T>(includeInactive);
}

template <class T> T* Component::GetComponentInParent(bool includeInactive) const {
    return object_->GetComponentInParent<T>(includeInactive);
}

} // namespace engine
