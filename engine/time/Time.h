#pragma once

#include <cstdint>

namespace engine {

/// The clock state of one engine context; advanced once per frame by the engine.
struct TimeState {
    float deltaTime = 0;         ///< frame interval x time scale (fixedDeltaTime inside FixedUpdate)
    float unscaledDeltaTime = 0; ///< frame interval, capped at maximumDeltaTime
    double time = 0;             ///< scaled seconds since start, at the beginning of this frame
    double unscaledTime = 0;     ///< real seconds since start, at the beginning of this frame
    double realtimeSinceStartup = 0;
    double fixedTime = 0;   ///< scaled time of the last fixed step
    int64_t frameCount = 0; ///< +1 per frame; the first frame is 1
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    bool inFixedStep = false;
};

/// Read and set the current engine context's clock, with the component engine's names.
/// Scaled time stops at time scale 0 (no fixed steps, scaled waits stall); real time goes on.
namespace Time {
float deltaTime();
float unscaledDeltaTime();
float time();
float unscaledTime();
double timeAsDouble();
double unscaledTimeAsDouble();
float realtimeSinceStartup();
int frameCount();
float timeScale();
void SetTimeScale(float scale);
float fixedDeltaTime();
void SetFixedDeltaTime(float step);
float fixedTime();
} // namespace Time

} // namespace engine
