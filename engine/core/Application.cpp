/*
 * Keeps the frame-rate, vertical sync and sleep switches in a module of the current engine, made
 * with its defaults on first use, so a new engine starts afresh and a call without a current
 * engine trips its assertion.
 */
#include "engine/core/Application.h"

#include "engine/core/Engine.h"

#include <algorithm>

namespace engine {

namespace {

/// Application switches of one engine context.
struct ApplicationModule : EngineModule {
    int targetFrameRate = -1;
    int vSyncCount = 1;
    bool neverSleep = false;
};

ApplicationModule& State() {
    return Engine::Current().GetOrAddModule<ApplicationModule>();
}

} // namespace

namespace Application {

int targetFrameRate() {
    return State().targetFrameRate;
}
void SetTargetFrameRate(int framesPerSecond) {
    // Zero and negative rates are both stored as -1.
    State().targetFrameRate = framesPerSecond <= 0 ? -1 : framesPerSecond;
}
int vSyncCount() {
    return State().vSyncCount;
}
void SetVSyncCount(int count) {
    // A count of 7 is stored as 4, and -2 as 0.
    State().vSyncCount = std::clamp(count, 0, 4);
}
bool neverSleep() {
    return State().neverSleep;
}
void SetNeverSleep(bool value) {
    State().neverSleep = value;
}

} // namespace Application

} // namespace engine
