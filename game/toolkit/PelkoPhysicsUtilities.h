#pragma once

#include "engine/core/Engine.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Physics.h"
#include "game/toolkit/PelkoCollectionExtensions.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace game {

/// Sphere and oriented-box overlap queries whose hits land in shared result buffers, so that no query
/// allocates: one collider buffer for every query and one buffer per component type, each BUFFER_SIZE
/// long. The buffers belong to the current engine context (created on first use, dropped with it), so a
/// buffer never holds pointers into a context that is gone.
///
/// Views. Every returned view points into a shared buffer: a collider view is valid until the next query
/// of any overlapper, a component view until the next query for the same component type. Copy what you
/// keep (as Refs, across frames). Main thread only, and not reentrant: a FindAndProcess callback must not
/// run another query while its loop still needs the current results.
class PelkoPhysicsUtilities {
public:
    PelkoPhysicsUtilities() = delete;

    static constexpr std::int32_t BUFFER_SIZE = 1024;

    /// A read-only window on a shared buffer (the slots are fixed, the objects are not).
    template <class T> using ReadOnlyView = std::span<T* const>;
    /// Callback of the FindAndProcess operations; any callable taking a T* also works.
    template <class T> using ProcessDelegate = std::function<void(T*)>;

    // --- Shared buffers ---

    /// The current context's collider buffer that every overlap query writes into.
    static std::span<engine::Collider*, BUFFER_SIZE> colliderCache();
    /// The current context's buffer for components of type T, created on first request.
    template <class T> static std::span<T*, BUFFER_SIZE> GetCachedComponentArray();

    // --- Overlappers ---

    /// A reusable query: its fields say where and what to look for, and can be set by designers when the
    /// overlapper is a field of a scene component.
    class BaseOverlapper {
    public:
        virtual ~BaseOverlapper() = default;

        /// Sort the hits by distance from `center`, nearest first.
        bool sortByDistance = false;
        /// Centre of the query in world space; the owner moves it before querying.
        engine::Vector3 center{};
        engine::QueryTriggerInteraction triggerInteraction = engine::QueryTriggerInteraction::UseGlobal;
        /// The layers searched; all of them unless set.
        engine::LayerMask mask = engine::Physics::AllLayers;

        /// Runs the query into colliderCache() and returns the number of hits, at most BUFFER_SIZE (further
        /// hits are dropped).
        virtual std::int32_t PerformCachedOverlap() = 0;

        /// Runs the query; the hits (nearest first when sortByDistance), or an empty view. Only the current
        /// hits are sorted: entries of the buffer behind them are left as they are.
        ReadOnlyView<engine::Collider> GetOverlappingColliders();

        /// Runs the query and packs, in hit order, the T of each hit's collider (or, with checkRigidbody,
        /// of the body it is attached to; a collider without a body gives nothing) at the start of T's
        /// buffer; a view of those, empty when none was found.
        template <class T> ReadOnlyView<T> GetOverlappingComponents(bool checkRigidbody = false);

        /// Calls callback(collider) for each hit of GetOverlappingColliders, in order.
        template <class Fn> void FindAndProcessOverlappedColliders(Fn&& callback);

        /// Calls callback(component) for each hit that has a T (looked up as GetOverlappingComponents does),
        /// in order, without packing them.
        template <class T, class Fn>
        void FindAndProcessOverlappedComponents(Fn&& callback, bool checkRigidbody = false);
    };

    /// A sphere of `radius` at `center`.
    class SphereOverlapper : public BaseOverlapper {
    public:
        float radius = 0.5f;

        std::int32_t PerformCachedOverlap() override;
    };

    /// A box of `halfExtents` at `center`, turned by `orientation`.
    class BoxOverlapper : public BaseOverlapper {
    public:
        engine::Vector3 halfExtents{0.5f, 0.5f, 0.5f};
        engine::Quaternion orientation = engine::Quaternion::Identity();

        std::int32_t PerformCachedOverlap() override;
    };

    /// The shared buffers of one engine context, as a module so that they go with it.
    class Buffers : public engine::EngineModule {
    public:
        std::array<engine::Collider*, BUFFER_SIZE> colliders{};

        template <class T> std::array<T*, BUFFER_SIZE>& ComponentArray() {
            std::unique_ptr<Erased>& slot = componentArrays_[std::type_index(typeid(T))];
            if (slot == nullptr) {
                slot = std::make_unique<Typed<T>>();
            }
            return static_cast<Typed<T>&>(*slot).items;
        }

    private:
        struct Erased {
            virtual ~Erased() = default;
        };
        template <class T> struct Typed : Erased { std::array<T*, BUFFER_SIZE> items{}; };
        std::unordered_map<std::type_index, std::unique_ptr<Erased>> componentArrays_;
    };

private:
    static Buffers& CurrentBuffers() { return engine::Engine::Current().GetOrAddModule<Buffers>(); }

    template <class T> static T* ComponentOf(const engine::Collider* collider, bool checkRigidbody) {
        if (!checkRigidbody) {
            return collider->GetComponent<T>();
        }
        T* found = nullptr;
        PelkoMiscExtensions::TryGetRigidbodyComponent<T>(collider, found);
        return found;
    }
};

// --- Templates ---

template <class T>
std::span<T*, PelkoPhysicsUtilities::BUFFER_SIZE> PelkoPhysicsUtilities::GetCachedComponentArray() {
    static_assert(std::is_base_of_v<engine::Component, T>, "component buffers hold components");
    return CurrentBuffers().ComponentArray<T>();
}

template <class T>
PelkoPhysicsUtilities::ReadOnlyView<T>
PelkoPhysicsUtilities::BaseOverlapper::GetOverlappingComponents(bool checkRigidbody) {
    const ReadOnlyView<engine::Collider> hits = GetOverlappingColliders();
    const std::span<T*, BUFFER_SIZE> packed = GetCachedComponentArray<T>();
    std::size_t found = 0;
    for (engine::Collider* collider : hits) {
        if (T* component = ComponentOf<T>(collider, checkRigidbody)) {
            packed[found++] = component;
        }
    }
    return ReadOnlyView<T>(packed.data(), found);
}

template <class Fn>
void PelkoPhysicsUtilities::BaseOverlapper::FindAndProcessOverlappedColliders(Fn&& callback) {
    for (engine::Collider* collider : GetOverlappingColliders()) {
        callback(collider);
    }
}

template <class T, class Fn>
void PelkoPhysicsUtilities::BaseOverlapper::FindAndProcessOverlappedComponents(Fn&& callback,
                                                                               bool checkRigidbody) {
    for (engine::Collider* collider : GetOverlappingColliders()) {
        if (T* component = ComponentOf<T>(collider, checkRigidbody)) {
            callback(component);
        }
    }
}

} // namespace game
