#pragma once

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cstdint>

namespace engine {

/// A seedable PCG32 (XSH-RR) generator; every draw is plain integer and IEEE float arithmetic,
/// so a seed gives the same sequence with any compiler or standard library. Copying snapshots
/// the state: the copy continues with the same draws.
class RandomSource {
public:
    static constexpr std::uint64_t DEFAULT_SEED = 0x853c49e6748fea9bULL;
    static constexpr std::uint64_t DEFAULT_STREAM = 0xda3e39cb94b95bdbULL >> 1;

    /// Seeded with DEFAULT_SEED.
    RandomSource() { Seed(DEFAULT_SEED); }
    explicit RandomSource(std::uint64_t seed, std::uint64_t stream = DEFAULT_STREAM) { Seed(seed, stream); }

    // --- State ---

    /// Restarts the sequence for this seed (and stream), as a fresh source would.
    void Seed(std::uint64_t seed, std::uint64_t stream = DEFAULT_STREAM);

    // --- Draws ---

    /// The next 32 raw bits.
    std::uint32_t NextUInt();
    /// Uniform in [0, bound); 0 for a zero bound. Unbiased.
    std::uint32_t NextUInt(std::uint32_t bound);
    /// Uniform float in [0, 1], both ends reachable.
    float Value();
    /// Uniform float between a and b, both ends included (either order).
    float Range(float a, float b);
    /// Uniform integer in [a, b); a when a == b; (b, a] when b < a.
    int Range(int a, int b);
    /// Uniform point of the unit disc, |p| <= 1.
    Vector2 InsideUnitCircle();
    /// Uniform point of the unit ball, |p| <= 1.
    Vector3 InsideUnitSphere();
    /// Uniform unit direction.
    Vector3 OnUnitSphere();
    /// Uniform rotation.
    Quaternion RotationUniform();
    /// Colour from hue, saturation and value each drawn uniformly within its bounds (in [0, 1]).
    Color ColorHSV(float hueMin = 0, float hueMax = 1, float saturationMin = 0, float saturationMax = 1,
                   float valueMin = 0, float valueMax = 1, float alphaMin = 1, float alphaMax = 1);

    /// Same state: both sources will produce the same draws.
    friend bool operator==(const RandomSource& a, const RandomSource& b) = default;

private:
    std::uint64_t state_ = 0;
    std::uint64_t increment_ = 1;
};

} // namespace engine
