/*
 * Reads and sets the clock of whichever engine is current at the moment of the call; nothing is
 * kept here between calls. While inFixedStep is set, deltaTime, time and timeAsDouble answer with
 * the fixed-step values, and the other readers return their field regardless.
 */
#include "engine/time/Time.h"

#include "engine/core/Engine.h"

#include <algorithm>

namespace engine::Time {

namespace {
TimeState& State() {
    return Engine::Current().time();
}
} // namespace

float deltaTime() {
    const TimeState& t = State();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float unscaledDeltaTime() {
    return State().unscaledDeltaTime;
}
float time() {
    // Inside a fixed step the clock reads the step's own time, as FixedUpdate code expects.
    const TimeState& t = State();
    return static_cast<float>(t.inFixedStep ? t.fixedTime : t.time);
}
float unscaledTime() {
    return static_cast<float>(State().unscaledTime);
}
double timeAsDouble() {
    const TimeState& t = State();
    return t.inFixedStep ? t.fixedTime : t.time;
}
double unscaledTimeAsDouble() {
    return State().unscaledTime;
}
float realtimeSinceStartup() {
    return static_cast<float>(State().realtimeSinceStartup);
}
int frameCount() {
    return static_cast<int>(State().frameCount);
}
float timeScale() {
    return State().timeScale;
}
void SetTimeScale(float scale) {
    // A negative scale becomes 0, and so does NaN, since max keeps its first argument when the
    // comparison fails.
    State().timeScale = std::max(0.0f, scale);
}
float fixedDeltaTime() {
    return State().fixedDeltaTime;
}
void SetFixedDeltaTime(float step) {
    // The floor keeps the step above zero: 0 or -1 becomes 0.0001.
    State().fixedDeltaTime = std::max(0.0001f, step);
}
float fixedTime() {
    return static_cast<float>(State().fixedTime);
}

} // namespace engine::Time
