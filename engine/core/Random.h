#pragma once

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cstdint>

namespace engine {

/// The current engine context's random source, with the component engine's names. All engine
/// randomness draws from it, so a seeded run repeats exactly.
namespace Random {
/// A value in [0, 1], both ends included.
float Value();
/// A value in [min, max], both ends included.
float Range(float min, float max);
/// An integer in [min, max); min when they are equal.
int Range(int min, int max);
/// A point inside or on the unit circle, uniformly.
Vector2 InsideUnitCircle();
Vector3 InsideUnitSphere();
Vector3 OnUnitSphere();
void InitState(uint64_t seed);
} // namespace Random

} // namespace engine
