#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

namespace engine {

/// Shared liveness record of one object: outlives the object while references to it remain.
/// Single-threaded by design (all objects live on the main thread), so the count is a plain integer.
struct Liveness {
    uint32_t refs = 1;
    bool alive = true;

    void Retain() { ++refs; }
    void Release() {
        if (--refs == 0) {
            delete this;
        }
    }
};

/// Base of everything the engine can destroy: scene objects, their transforms and components.
/// A checked reference (`Ref<T>`) to an Object reads as null from the moment it is really destroyed.
class Object {
public:
    Object() : liveness_(new Liveness) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { MarkDead(); }

    /// True until the deferred destruction really happens (a pending Destroy keeps it alive).
    bool IsAlive() const { return liveness_ != nullptr && liveness_->alive; }

    /// The liveness record, for checked references and owner-bound subscriptions.
    Liveness* liveness() const { return liveness_; }

protected:
    friend class Engine;
    /// Called by the engine at the real destruction, before the memory goes.
    void MarkDead() {
        if (liveness_ != nullptr) {
            liveness_->alive = false;
            liveness_->Release();
            liveness_ = nullptr;
        }
    }

private:
    Liveness* liveness_;
};

/// Readable name of a C++ type for log lines ("GridManager" rather than a mangled name).
std::string DemangledTypeName(const char* mangled);

template <class T> std::string TypeNameOf(const T& value) {
    return DemangledTypeName(typeid(value).name());
}

} // namespace engine
