/*
 * Holds the out-of-line parts of the integer vectors: distances, taken as the length of the
 * integer difference, and the "(x, y)" style text.
 */
#include "engine/math/VectorInt.h"

#include <fmt/format.h>

namespace engine {

float Vector2Int::Distance(const Vector2Int& a, const Vector2Int& b) {
    return (a - b).Magnitude();
}

std::string Vector2Int::ToString() const {
    return fmt::format("({}, {})", x, y);
}

float Vector3Int::Distance(const Vector3Int& a, const Vector3Int& b) {
    return (a - b).Magnitude();
}

std::string Vector3Int::ToString() const {
    return fmt::format("({}, {}, {})", x, y, z);
}

} // namespace engine
