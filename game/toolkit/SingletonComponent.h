#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "game/services/Logger.h"

#include <string>

namespace game {

/// Base of a scene component of which one instance per type is reachable through `instance`.
/// Registration happens in Awake: the first awake component of type T registers; a later one while the
/// registered one lives is a duplicate, which reports itself through the game Logger and destroys its
/// own scene object. The reference is checked, so it reads as none once the registered component is
/// destroyed (with its scene, say), and the next scene's copy then registers without complaint.
///
/// A subclass's Awake calls `SingletonComponent<T>::Awake()` first and returns at once when
/// `IsStray()`; one that must outlive scene loads calls DontDestroyOnLoad itself after that test.
template <class T> class SingletonComponent : public engine::Component {
public:
    /// The registered component of type T, or none.
    static engine::Ref<T> instance;

    /// True when this component is not the registered instance (it was found to be a duplicate).
    bool IsStray() const { return instance.Get() != static_cast<const T*>(this); }

protected:
    /// Registers this component as `instance`, or removes it as a duplicate.
    void Awake() override {
        T* self = static_cast<T*>(this);
        T* registered = instance.Get();
        if (registered != nullptr && registered != self) {
            Logger::Log("Duplicate singleton found for " + registered->sceneObject().name() +
                            ". Destroying this: " + sceneObject().name(),
                        Logger::LogLevel::Warning);
            engine::Destroy(&sceneObject());
            return;
        }
        instance = self;
    }
};

// A checked reference, never an owning one: process-wide by nature (one per type, as the static field
// of the design), yet it cannot keep a dropped engine context's component alive or reachable.
template <class T> engine::Ref<T> SingletonComponent<T>::instance;

} // namespace game
