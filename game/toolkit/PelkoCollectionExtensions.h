#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/services/Logger.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace game {

// --- Shared helpers ---

class PelkoExtensionsUtils {
public:
    PelkoExtensionsUtils() = delete;

    /// Orders components nearest first by the squared distance of their world positions from
    /// `originPosition`; null entries go last.
    class DistanceComparer {
    public:
        DistanceComparer() = default;
        explicit DistanceComparer(const engine::Vector3& origin) : originPosition(origin) {}

        engine::Vector3 originPosition{};

        /// Negative when a is nearer than b, positive when farther, 0 when equally near.
        int Compare(const engine::Component* a, const engine::Component* b) const {
            if (a == nullptr || b == nullptr) {
                return (a == nullptr ? 1 : 0) - (b == nullptr ? 1 : 0);
            }
            const float da = (a->transform().position() - originPosition).SqrMagnitude();
            const float db = (b->transform().position() - originPosition).SqrMagnitude();
            return da < db ? -1 : (db < da ? 1 : 0);
        }
        /// a strictly nearer than b: the strict weak order std::sort needs.
        bool operator()(const engine::Component* a, const engine::Component* b) const {
            return Compare(a, b) < 0;
        }
    };
};

// --- Lists ---

class PelkoListExtensions {
public:
    PelkoListExtensions() = delete;

    /// A uniformly random element of the list (drawn from the engine's random source) into `element`;
    /// false, with `element` reset, for an empty list. The list is unchanged.
    template <class T> static bool TryGetRandom(const std::vector<T>& list, T& element) {
        if (list.empty()) {
            element = T{};
            return false;
        }
        element = list[RandomIndex(list.size())];
        return true;
    }

    /// As TryGetRandom, and the element is removed; the others keep their order.
    template <class T> static bool TryPopRandom(std::vector<T>& list, T& element) {
        if (list.empty()) {
            element = T{};
            return false;
        }
        const auto at = list.begin() + static_cast<std::ptrdiff_t>(RandomIndex(list.size()));
        element = std::move(*at);
        list.erase(at);
        return true;
    }

private:
    static std::size_t RandomIndex(std::size_t count) {
        return static_cast<std::size_t>(engine::Engine::Current().random().Range(0, static_cast<int>(count)));
    }
};

// --- Arrays ---

class PelkoArrayExtensions {
public:
    PelkoArrayExtensions() = delete;

    /// Sorts the components nearest first by the squared distance of their world positions from `position`
    /// (equal distances in no set order; nulls last). Never allocates.
    template <class T, std::size_t N>
    static void SortByDistance(std::span<T*, N> array, const engine::Vector3& position) {
        SortRange(array.data(), position, 0, array.size());
    }
    /// Sorts only array[start, start + length) that way; a range that leaves the array is logged as an error
    /// and cut to the array.
    template <class T, std::size_t N>
    static void SortByDistance(std::span<T*, N> array, const engine::Vector3& position, int start,
                               int length) {
        SortChecked(array.data(), array.size(), position, start, length);
    }
    /// As the span form, for a vector.
    template <class T> static void SortByDistance(std::vector<T*>& array, const engine::Vector3& position) {
        SortRange(array.data(), position, 0, array.size());
    }
    /// As the span form with a range, for a vector.
    template <class T>
    static void SortByDistance(std::vector<T*>& array, const engine::Vector3& position, int start,
                               int length) {
        SortChecked(array.data(), array.size(), position, start, length);
    }

private:
    template <class T>
    static void SortChecked(T** data, std::size_t size, const engine::Vector3& position, int start,
                            int length) {
        const auto count = static_cast<long long>(size);
        long long from = start;
        long long to = static_cast<long long>(start) + length;
        if (start < 0 || length < 0 || to > count) {
            NamedLogger("PelkoArrayExtensions")
                .LogError("SortByDistance range " + std::to_string(start) + "+" + std::to_string(length) +
                          " leaves an array of " + std::to_string(size) + "; sorting what lies inside");
            from = std::clamp(from, 0LL, count);
            to = std::clamp(to, from, count);
        }
        SortRange(data, position, static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    }

    template <class T>
    static void SortRange(T** data, const engine::Vector3& position, std::size_t start, std::size_t length) {
        static_assert(std::is_base_of_v<engine::Component, T>, "SortByDistance sorts components");
        std::sort(data + start, data + start + length, PelkoExtensionsUtils::DistanceComparer(position));
    }
};

// --- Misc ---

class PelkoMiscExtensions {
public:
    PelkoMiscExtensions() = delete;

    /// The T component on the body the collider is attached to; false, with `component` null, when the
    /// collider is null, has no body, or its body has no T.
    template <class T> static bool TryGetRigidbodyComponent(const engine::Collider* collider, T*& component) {
        component = nullptr;
        if (collider == nullptr) {
            return false;
        }
        const engine::Rigidbody* body = collider->attachedRigidbody();
        if (body == nullptr) {
            return false;
        }
        component = body->GetComponent<T>();
        return component != nullptr;
    }
};

} // namespace game
