#pragma once

#include "engine/math/VectorInt.h"
#include "engine/serialize/RecordFields.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// --- Layer table records ---

/// One entry of a layer table: the multipliers of the breakables in layer `layerIndex` and above (up to
/// the next entry). Layer 1 is the ring touching the centre square.
struct GridLayerData {
    int32_t layerIndex = 0;
    float maxHealthMultiplier = 0;
    float collectableAmountMultiplier = 0;

    RECORD_FIELDS(GridLayerData, layerIndex, maxHealthMultiplier, collectableAmountMultiplier)
};

/// A stage's layer table (an asset record, replaceable by the remote table stored under its `name`).
struct LevelGridDataSO {
    /// The record's name; the remote payload replaces the table of the record with this name.
    std::string name{};
    /// The entries, in any order.
    std::vector<GridLayerData> gridLayerData{};
    /// One-entry cache of the last GetLayerData: the layer asked for and the entry's position (-1: none).
    /// Run-time state, so not part of the record's JSON.
    int32_t lastLayerIndex = 0;
    int32_t lastDataIndex = -1;

    RECORD_FIELDS(LevelGridDataSO, name, gridLayerData)

    /// The entry that applies to `layerIndex`: the one with the highest layerIndex not above it (the
    /// first listed on a tie); null when none qualifies. Valid until the table changes.
    const GridLayerData* GetLayerData(int32_t layerIndex);
};

// --- Layers of cells ---

/// An inclusive rectangle of cell coordinates.
struct CellBounds {
    int32_t xMin = 0;
    int32_t xMax = -1;
    int32_t yMin = 0;
    int32_t yMax = -1;

    bool Contains(engine::Vector2Int cell) const {
        return cell.x >= xMin && cell.x <= xMax && cell.y >= yMin && cell.y <= yMax;
    }
    int32_t width() const { return xMax - xMin + 1; }
    int32_t height() const { return yMax - yMin + 1; }
};

/// The centre square of side `centerGridSize` around cell (0, 0): for an even side -h to h - 1 on both
/// axes, for an odd side -h to h on x and -h - 1 to h - 1 on y (h = side / 2).
CellBounds CenterSquareBounds(int32_t centerGridSize);
/// The whole grid: the centre square grown by (totalGridSize - centerGridSize) / 2 rings on every side.
CellBounds GridBoundsOf(int32_t totalGridSize, int32_t centerGridSize);
/// The layer of a cell: 0 inside the centre square, 1 for the ring touching it, and so on outwards.
int32_t GridLayerOf(engine::Vector2Int cell, int32_t centerGridSize);

} // namespace game
