#pragma once

#include <cmath>
#include <limits>

// Scalar helpers with the component engine's exact edge behaviour (clamping, angle wrapping,
// rounding). Everything here is pure: no engine state, time or randomness.
namespace engine::Mathf {

// --- Constants ---

constexpr float PI = 3.14159265358979f;
constexpr float Deg2Rad = PI / 180.0f;
constexpr float Rad2Deg = 180.0f / PI;
/// The smallest positive (denormal) float.
constexpr float Epsilon = 1.401298e-45f;
constexpr float Infinity = std::numeric_limits<float>::infinity();
constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

// --- Comparison and clamping ---

/// True when a and b differ by less than a relative 1e-6 (or 8 smallest floats near zero).
bool Approximately(float a, float b);

/// value limited to [min, max]; min wins when the bounds are crossed.
constexpr float Clamp(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
}

/// value limited to [min, max]; min wins when the bounds are crossed.
constexpr int Clamp(int value, int min, int max) {
    return value < min ? min : (value > max ? max : value);
}

/// value limited to [0, 1].
constexpr float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

/// +1 for zero and positive values, -1 for negative ones.
constexpr float Sign(float f) {
    return f >= 0.0f ? 1.0f : -1.0f;
}

// --- Interpolation ---

/// a + (b - a) t with t clamped to [0, 1].
constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

/// a + (b - a) t for any t.
constexpr float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

/// Where value lies between a and b as a fraction in [0, 1]; 0 when a == b.
constexpr float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

/// current moved towards target by at most maxDelta, never past it.
float MoveTowards(float current, float target, float maxDelta);

/// Hermite interpolation between from and to with t clamped to [0, 1].
float SmoothStep(float from, float to, float t);

/// Critically damped approach of current to target over roughly smoothTime seconds; updates velocity.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);

// --- Wrapping and angles (degrees) ---

/// t wrapped into [0, length].
float Repeat(float t, float length);

/// t bounced back and forth within [0, length].
float PingPong(float t, float length);

/// Shortest signed difference target - current in degrees, in (-180, 180].
float DeltaAngle(float current, float target);

/// Lerp that takes the short way round 360 degrees; t clamped.
float LerpAngle(float a, float b, float t);

/// MoveTowards for angles in degrees, taking the short way round.
float MoveTowardsAngle(float current, float target, float maxDelta);

// --- Rounding ---

/// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
int RoundToInt(float f);

/// Largest integer <= f.
int FloorToInt(float f);

/// Smallest integer >= f.
int CeilToInt(float f);

/// Nearest integral value as a float, halves to even.
float Round(float f);

} // namespace engine::Mathf
