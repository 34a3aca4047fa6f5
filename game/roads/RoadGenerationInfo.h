#pragma once

#include "engine/math/VectorInt.h"

#include <cstdint>

namespace game {

/// One step of the road search: how many candidate directions it has consumed and the direction it
/// tried last. A fresh step starts with the direction from its cell back to the previous road cell, so
/// that its quarter turns offer left, straight on and right, in that order.
struct RoadGenerationInfo {
    /// Candidate directions consumed, 0 to 3.
    int32_t lastDirectionIndex = 0;
    /// The direction last tried, in cell coordinates.
    engine::Vector2Int roadDir{};

    RoadGenerationInfo() = default;
    explicit RoadGenerationInfo(engine::Vector2Int direction) : roadDir(direction) {}

    /// (x, y) turned a quarter: (y, -x).
    static constexpr engine::Vector2Int QuarterTurn(engine::Vector2Int direction) {
        return {direction.y, -direction.x};
    }
};

} // namespace game
