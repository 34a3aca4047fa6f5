/*
 * Provides integer grid vectors in two and three dimensions that work as values, map keys, hash
 * keys and fmt arguments. Float vectors come in through the floor, ceil and round conversions, and
 * lengths go back out through a float vector. Arithmetic stays in int throughout, so sums,
 * products and squared lengths must fit in one. Ordering compares components in turn, while the
 * std::hash specialisations pack components into 64 bits and scramble them. The fmt formatters
 * reuse ToString, so logged and converted text agree.
 */
#pragma once

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <fmt/core.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// An integer 2D point or offset (grid cells); ordered lexicographically (x, then y) for map keys.
struct Vector2Int {
    // Declaration order is part of the behaviour: the defaulted comparison goes through members in
    // this order, so (1, 9) sorts before (2, 0), and the brace initialisers below rely on it too.
    int x = 0;
    int y = 0;

    // --- Constants ---

    static constexpr Vector2Int Zero() { return {0, 0}; }
    static constexpr Vector2Int One() { return {1, 1}; }
    static constexpr Vector2Int Up() { return {0, 1}; }
    static constexpr Vector2Int Down() { return {0, -1}; }
    static constexpr Vector2Int Left() { return {-1, 0}; }
    static constexpr Vector2Int Right() { return {1, 0}; }

    // --- Conversions ---

    /// Each component rounded down.
    static Vector2Int FloorToInt(const Vector2& v) {
        // Rounding down differs from a plain cast below zero: (-0.5, 0.5) lands in cell (-1, 0),
        // where a cast would give (0, 0).
        return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)};
    }
    /// Each component rounded up.
    static Vector2Int CeilToInt(const Vector2& v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y)}; }
    /// Each component rounded to nearest, halves to even.
    static Vector2Int RoundToInt(const Vector2& v) {
        // Ties go to the even neighbour: 0.5 becomes 0, while 1.5 and 2.5 both become 2.
        return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)};
    }
    // A float holds whole numbers exactly only up to 16777216; beyond that neighbouring ints can
    // merge, as 16777217 does with 16777216.
    constexpr Vector2 ToVector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }

    // --- Length ---

    constexpr int SqrMagnitude() const { return x * x + y * y; }
    // Converts to float before measuring, so it does not go through the int sum of SqrMagnitude;
    // (3, 4) gives 5.
    float Magnitude() const { return ToVector2().Magnitude(); }
    static float Distance(const Vector2Int& a, const Vector2Int& b);

    // --- Operations ---

    static constexpr Vector2Int Scale(const Vector2Int& a, const Vector2Int& b) {
        // Multiplies component by component, which is not a dot product: (2, 3) and (4, 5) give
        // (8, 15).
        return {a.x * b.x, a.y * b.y};
    }
    static constexpr Vector2Int Min(const Vector2Int& a, const Vector2Int& b);
    static constexpr Vector2Int Max(const Vector2Int& a, const Vector2Int& b);

    // Each component reads only its own counterpart, so v += v is well defined and doubles v.
    constexpr Vector2Int& operator+=(const Vector2Int& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2Int& operator-=(const Vector2Int& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }

    /// Exact equality and lexicographic order (x first, then y).
    friend constexpr auto operator<=>(const Vector2Int&, const Vector2Int&) = default;

    // --- Text ---

    /// "(x, y)".
    std::string ToString() const;
};

/// An integer 3D point or offset; ordered lexicographically (x, y, then z) for map keys.
struct Vector3Int {
    // As in the 2D type, member order sets the sort order: z decides only when x and y are both
    // equal.
    int x = 0;
    int y = 0;
    int z = 0;

    // --- Constants ---

    static constexpr Vector3Int Zero() { return {0, 0, 0}; }
    static constexpr Vector3Int One() { return {1, 1, 1}; }
    static constexpr Vector3Int Up() { return {0, 1, 0}; }
    static constexpr Vector3Int Down() { return {0, -1, 0}; }
    static constexpr Vector3Int Left() { return {-1, 0, 0}; }
    static constexpr Vector3Int Right() { return {1, 0, 0}; }
    static constexpr Vector3Int Forward() { return {0, 0, 1}; }
    static constexpr Vector3Int Back() { return {0, 0, -1}; }

    // --- Conversions ---

    /// Each component rounded down.
    static Vector3Int FloorToInt(const Vector3& v) {
        return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)};
    }
    /// Each component rounded up.
    static Vector3Int CeilToInt(const Vector3& v) {
        return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y), Mathf::CeilToInt(v.z)};
    }
    /// Each component rounded to nearest, halves to even.
    static Vector3Int RoundToInt(const Vector3& v) {
        return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)};
    }
    constexpr Vector3 ToVector3() const {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }

    // --- Length ---

    constexpr int SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return ToVector3().Magnitude(); }
    static float Distance(const Vector3Int& a, const Vector3Int& b);

    // --- Operations ---

    static constexpr Vector3Int Scale(const Vector3Int& a, const Vector3Int& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static constexpr Vector3Int Min(const Vector3Int& a, const Vector3Int& b);
    static constexpr Vector3Int Max(const Vector3Int& a, const Vector3Int& b);

    constexpr Vector3Int& operator+=(const Vector3Int& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3Int& operator-=(const Vector3Int& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }

    /// Exact equality and lexicographic order (x, then y, then z).
    friend constexpr auto operator<=>(const Vector3Int&, const Vector3Int&) = default;

    // --- Text ---

    /// "(x, y, z)".
    std::string ToString() const;
};

constexpr Vector2Int operator+(const Vector2Int& a, const Vector2Int& b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2Int operator-(const Vector2Int& a, const Vector2Int& b) {
    return {a.x - b.x, a.y - b.y};
}
// Components must be above the lowest int, whose negation does not fit in an int.
constexpr Vector2Int operator-(const Vector2Int& v) {
    return {-v.x, -v.y};
}
constexpr Vector2Int operator*(const Vector2Int& v, int s) {
    return {v.x * s, v.y * s};
}
constexpr Vector2Int operator*(int s, const Vector2Int& v) {
    return {v.x * s, v.y * s};
}

constexpr Vector3Int operator+(const Vector3Int& a, const Vector3Int& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3Int operator-(const Vector3Int& a, const Vector3Int& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3Int operator-(const Vector3Int& v) {
    return {-v.x, -v.y, -v.z};
}
constexpr Vector3Int operator*(const Vector3Int& v, int s) {
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vector3Int operator*(int s, const Vector3Int& v) {
    return {v.x * s, v.y * s, v.z * s};
}

// Picks each component separately, so the result may equal neither input: (1, 5) and (3, 2) give
// (1, 2). With Max, which gives (3, 5) here, it yields the corners of the box around both points.
constexpr Vector2Int Vector2Int::Min(const Vector2Int& a, const Vector2Int& b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
}
constexpr Vector2Int Vector2Int::Max(const Vector2Int& a, const Vector2Int& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
}
constexpr Vector3Int Vector3Int::Min(const Vector3Int& a, const Vector3Int& b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
}
constexpr Vector3Int Vector3Int::Max(const Vector3Int& a, const Vector3Int& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}

namespace detail {
/// splitmix64 finaliser: spreads neighbouring cells over the whole hash range.
constexpr std::size_t MixHash(std::uint64_t value) {
    // Each xor-shift and each multiplication by an odd constant can be undone, so different 64-bit
    // inputs stay different until the final cast, which drops the upper bits where size_t is
    // narrower. Zero maps to zero.
    value ^= value >> 30u;
    value *= 0xbf58476d1ce4e5b9ULL;
    value ^= value >> 27u;
    value *= 0x94d049bb133111ebULL;
    value ^= value >> 31u;
    return static_cast<std::size_t>(value);
}
} // namespace detail

} // namespace engine

template <> struct std::hash<engine::Vector2Int> {
    std::size_t operator()(const engine::Vector2Int& v) const noexcept {
        // Going through uint32_t stops a negative y from sign-extending over x's half: (1, -1)
        // packs to 0x00000001FFFFFFFF. Each cell gets its own 64-bit value, so equal hashes can
        // only come from narrowing to size_t.
        const auto packed = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(v.x)) << 32u) |
                            static_cast<std::uint32_t>(v.y);
        return engine::detail::MixHash(packed);
    }
};

template <> struct std::hash<engine::Vector3Int> {
    std::size_t operator()(const engine::Vector3Int& v) const noexcept {
        const auto packed = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(v.x)) << 32u) |
                            static_cast<std::uint32_t>(v.y);
        // Three ints do not fit in 64 bits, so x and y are mixed before z is folded in, then all
        // is mixed again. Without the inner mix, (0, 1, 0) and (0, 0, 1) would both reach the
        // outer one as 1 and collide.
        return engine::detail::MixHash(engine::detail::MixHash(packed) ^ static_cast<std::uint32_t>(v.z));
    }
};

// Inherits the string formatter's parsing, so width and alignment apply to the whole text: "{:>8}"
// pads "(1, 2)" with two leading spaces.
template <> struct fmt::formatter<engine::Vector2Int> : fmt::formatter<std::string_view> {
    auto format(const engine::Vector2Int& v, format_context& ctx) const {
        // The temporary string lives until the full expression ends, so the view passed on stays
        // valid during the call.
        return fmt::formatter<std::string_view>::format(v.ToString(), ctx);
    }
};

template <> struct fmt::formatter<engine::Vector3Int> : fmt::formatter<std::string_view> {
    auto format(const engine::Vector3Int& v, format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(v.ToString(), ctx);
    }
};
