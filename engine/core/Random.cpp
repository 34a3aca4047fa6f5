/*
 * Forwards every draw to the current engine context and keeps no state here, so switching contexts
 * also switches the sequence.
 */
#include "engine/core/Random.h"

#include "engine/core/Engine.h"

namespace engine::Random {

float Value() {
    return Engine::Current().random().Value();
}
float Range(float min, float max) {
    return Engine::Current().random().Range(min, max);
}
int Range(int min, int max) {
    return Engine::Current().random().Range(min, max);
}
Vector2 InsideUnitCircle() {
    return Engine::Current().random().InsideUnitCircle();
}
Vector3 InsideUnitSphere() {
    return Engine::Current().random().InsideUnitSphere();
}
Vector3 OnUnitSphere() {
    return Engine::Current().random().OnUnitSphere();
}
// Reseeds the one source that all callers in this context share, shifting their later draws too.
void InitState(uint64_t seed) {
    Engine::Current().random().Seed(seed);
}

} // namespace engine::Random
