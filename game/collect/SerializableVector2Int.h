#pragma once

#include "engine/math/VectorInt.h"
#include "engine/serialize/RecordFields.h"

#include <cstdint>

namespace game {

/// A grid position as it is written into save files: {"x":..,"y":..}.
struct SerializableVector2Int {
    int32_t x = 0;
    int32_t y = 0;

    /// The saved form of a grid position.
    static SerializableVector2Int From(engine::Vector2Int value) { return {value.x, value.y}; }
    /// The grid position back.
    engine::Vector2Int GetValue() const { return {x, y}; }

    bool operator==(const SerializableVector2Int&) const = default;
    RECORD_FIELDS(SerializableVector2Int, x, y)
};

} // namespace game
