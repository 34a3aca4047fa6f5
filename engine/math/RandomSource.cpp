#include "engine/math/RandomSource.h"

namespace engine {

// --- State ---

void RandomSource::Seed(std::uint64_t seed, std::uint64_t stream) {
    // pcg32_srandom_r: the stream selects an odd increment, the seed enters between two steps.
    state_ = 0;
    increment_ = (stream << 1u) | 1u;
    NextUInt();
    state_ += seed;
    NextUInt();
}

// --- Draws ---

std::uint32_t RandomSource::NextUInt() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + increment_;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

std::uint32_t RandomSource::NextUInt(std::uint32_t bound) {
    if (bound == 0) {
        return 0;
    }
    // Reject the low 2^32 mod bound values so every residue is equally likely.
    const std::uint32_t threshold = (0u - bound) % bound;
    for (;;) {
        const std::uint32_t r = NextUInt();
        if (r >= threshold) {
            return r % bound;
        }
    }
}

float RandomSource::Value() {
    // 24 bits fill a float mantissa exactly; dividing by 2^24 - 1 (not 2^24) makes 1 reachable.
    return static_cast<float>(NextUInt() >> 8u) / 16777215.0f;
}

float RandomSource::Range(float a, float b) {
    const float t = Value();
    // This form hits a at t = 0 and b at t = 1 exactly; the clamp keeps rounding inside the ends.
    const float value = a * (1.0f - t) + b * t;
    return a < b ? Mathf::Clamp(value, a, b) : Mathf::Clamp(value, b, a);
}

int RandomSource::Range(int a, int b) {
    // Widths are taken in 64 bits: b - a overflows int for ranges wider than half the ints.
    if (a < b) {
        const auto width = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
        return static_cast<int>(a + static_cast<std::int64_t>(NextUInt(width)));
    }
    if (b < a) {
        const auto width = static_cast<std::uint32_t>(static_cast<std::int64_t>(a) - b);
        return static_cast<int>(a - static_cast<std::int64_t>(NextUInt(width)));
    }
    return a;
}

// Rejection sampling instead of sin/cos or cbrt: the library maths functions are not bit-identical
// across standard libraries, and these draws must be.
Vector2 RandomSource::InsideUnitCircle() {
    for (;;) {
        const Vector2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.SqrMagnitude() <= 1.0f) {
            return p;
        }
    }
}

Vector3 RandomSource::InsideUnitSphere() {
    for (;;) {
        const Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.SqrMagnitude() <= 1.0f) {
            return p;
        }
    }
}

Vector3 RandomSource::OnUnitSphere() {
    // Directions of uniform ball points are uniform; points near the centre have no reliable direction.
    for (;;) {
        const Vector3 p = InsideUnitSphere();
        const float sqrMagnitude = p.SqrMagnitude();
        if (sqrMagnitude > 1e-4f) {
            return p / std::sqrt(sqrMagnitude);
        }
    }
}

Quaternion RandomSource::RotationUniform() {
    // Uniform points of the 4D ball, normalised, are uniform unit quaternions: uniform rotations.
    for (;;) {
        const Quaternion q{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        const float sqrNorm = Quaternion::Dot(q, q);
        if (sqrNorm <= 1.0f && sqrNorm > 1e-4f) {
            const float norm = std::sqrt(sqrNorm);
            return {q.x / norm, q.y / norm, q.z / norm, q.w / norm};
        }
    }
}

Color RandomSource::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax,
                             float valueMin, float valueMax, float alphaMin, float alphaMax) {
    // Drawn in a fixed order (hue, saturation, value, alpha) so a seed always gives the same colour.
    const float hue = Mathf::Lerp(hueMin, hueMax, Value());
    const float saturation = Mathf::Lerp(saturationMin, saturationMax, Value());
    const float value = Mathf::Lerp(valueMin, valueMax, Value());
    Color color = Color::HSVToRGB(hue, saturation, value);
    color.a = Mathf::Lerp(alphaMin, alphaMax, Value());
    return color;
}

} // namespace engine
