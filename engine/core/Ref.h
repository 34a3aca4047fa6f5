#pragma once

#include "engine/core/Assert.h"
#include "engine/core/Object.h"

#include <cstddef>
#include <type_traits>

namespace engine {

/// A checked weak reference to an engine object: reads as null once the object is really destroyed.
/// Hold one of these for anything kept across frames; raw pointers are for use within one call.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : ptr_(object), life_(object != nullptr ? object->liveness() : nullptr) {
        if (life_ != nullptr) {
            life_->Retain();
        } else {
            ptr_ = nullptr;
        }
    }
    Ref(T& object) : Ref(&object) {}
    Ref(const Ref& other) : ptr_(other.ptr_), life_(other.life_) {
        if (life_ != nullptr) {
            life_->Retain();
        }
    }
    Ref(Ref&& other) noexcept : ptr_(other.ptr_), life_(other.life_) {
        other.ptr_ = nullptr;
        other.life_ = nullptr;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    ~Ref() { Reset(); }

    Ref& operator=(const Ref& other) {
        if (this != &other) {
            Ref copy(other);
            Swap(copy);
        }
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            Reset();
            Swap(other);
        }
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    /// The object, or null when it was never set or has been destroyed.
    T* Get() const { return life_ != nullptr && life_->alive ? ptr_ : nullptr; }

    T* operator->() const {
        T* object = Get();
        ENGINE_ASSERT(object != nullptr, "dereferenced a null or destroyed Ref");
        return object;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }

    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

    void Reset() {
        if (life_ != nullptr) {
            life_->Release();
        }
        ptr_ = nullptr;
        life_ = nullptr;
    }

private:
    void Swap(Ref& other) noexcept {
        std::swap(ptr_, other.ptr_);
        std::swap(life_, other.life_);
    }

    T* ptr_ = nullptr;
    Liveness* life_ = nullptr;
};

} // namespace engine
