#pragma once

#include "engine/math/VectorInt.h"
#include "engine/serialize/JsonFault.h"
#include "engine/serialize/RecordFields.h"
#include "game/grid/CollectableMeshType.h"
#include "game/grid/LevelGridData.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace game {

/// One fault found in a content file: which file, where in it ("gridSide",
/// "levelGridData.gridLayerData[1].layerIndex", "map row 3, column 7"), and what was expected there.
using ContentFault = engine::JsonFault;

/// A stage: a square city grid of `gridSide` cells per side around a centre square of `centreSide`,
/// with the breakables of its map, its layer table and the debris set its city is drawn from. Filled
/// from a content/stages file (see content/README.md); in tests, written with designated initialisers.
struct StageDef {
    /// Shown to the player.
    std::string name{};
    /// The debris set of the city's buildings.
    DebrisSet theme = DebrisSet::Plain;
    /// Cells per side of the whole grid.
    int32_t gridSide = 0;
    /// Cells per side of the centre square (empty: the road's first loop runs round its inside).
    int32_t centreSide = 0;
    /// Map character to breakable kind id (content/breakables.json); keys are single characters.
    std::map<std::string, std::string> legend{};
    /// gridSide rows of gridSide characters, the first row the top edge (highest y), the first
    /// character of a row its left edge (lowest x); '.' is an empty cell.
    std::vector<std::string> map{};
    /// The layer table of this stage's rings.
    LevelGridDataSO levelGridData{};

    RECORD_FIELDS(StageDef, name, theme, gridSide, centreSide, legend, map, levelGridData)

    // --- Geometry (meaningful for a valid definition) ---

    /// Number of rings around the centre square.
    int32_t RingCount() const { return (gridSide - centreSide) / 2; }
    /// The cells of the whole grid in cell coordinates, (0, 0) the centre cell.
    CellBounds Bounds() const { return GridBoundsOf(gridSide, centreSide); }
    /// The cell of map row `row` and column `column` (both from 0).
    engine::Vector2Int CellAt(int32_t row, int32_t column) const;
    /// The map character of a cell; '.' for a cell outside the map.
    char CharAt(engine::Vector2Int cell) const;
};

/// The character of an empty map cell.
inline constexpr char EMPTY_CELL = '.';

} // namespace game
