#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {

/// A four-component vector for shader values (a backend uploads it as a vec4); an aggregate.
struct Vector4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    /// (v.x, v.y, v.z, w).
    static constexpr Vector4 FromVector3(const Vector3& v, float w = 0) { return {v.x, v.y, v.z, w}; }
    /// The colour's channels as (r, g, b, a).
    static constexpr Vector4 FromColor(const Color& c) { return {c.r, c.g, c.b, c.a}; }
    constexpr Vector3 ToVector3() const { return {x, y, z}; }
    constexpr Color ToColor() const { return {x, y, z, w}; }
};

/// Approximate equality: the squared distance is below 1e-10.
constexpr bool operator==(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    const float dw = a.w - b.w;
    return dx * dx + dy * dy + dz * dz + dw * dw < 1e-10f;
}
constexpr bool operator!=(const Vector4& a, const Vector4& b) {
    return !(a == b);
}

} // namespace engine
