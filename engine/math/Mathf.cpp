#include "engine/math/Mathf.h"

#include <algorithm>

namespace engine::Mathf {

// --- Comparison and clamping ---

bool Approximately(float a, float b) {
    // Relative tolerance for ordinary magnitudes; near zero a fixed floor so 0 vs -0 and denormals match.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

// --- Interpolation ---

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) {
        return target;
    }
    return current + Sign(target - current) * maxDelta;
}

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    // Padé-style approximation of exp(-omega dt) for a critically damped spring (Game Programming Gems 4).
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot: landing past the target snaps onto it at rest. (The reference divides
    // (output - target) / deltaTime here, which is 0, or NaN for a zero delta time.)
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = 0.0f;
    }
    return output;
}

// --- Wrapping and angles (degrees) ---

float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    return delta;
}

float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) {
        return target;
    }
    return MoveTowards(current, current + delta, maxDelta);
}

// --- Rounding ---

float Round(float f) {
    // Explicit half-to-even instead of nearbyint: the result must not depend on the FPU rounding mode.
    const float lower = std::floor(f);
    const float fraction = f - lower; // exact for floats
    if (fraction > 0.5f) {
        return lower + 1.0f;
    }
    if (fraction < 0.5f) {
        return lower;
    }
    return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

int RoundToInt(float f) {
    return static_cast<int>(Round(f));
}

int FloorToInt(float f) {
    return static_cast<int>(std::floor(f));
}

int CeilToInt(float f) {
    return static_cast<int>(std::ceil(f));
}

} // namespace engine::Mathf
