#include "game/scenes/StageDef.h"

namespace game {

engine::Vector2Int StageDef::CellAt(int32_t row, int32_t column) const {
    // The map reads like a picture of the city seen from above: top row north (highest y).
    const CellBounds bounds = Bounds();
    return {bounds.xMin + column, bounds.yMax - row};
}

char StageDef::CharAt(engine::Vector2Int cell) const {
    const CellBounds bounds = Bounds();
    if (!bounds.Contains(cell)) {
        return EMPTY_CELL;
    }
    const auto row = static_cast<size_t>(bounds.yMax - cell.y);
    const auto column = static_cast<size_t>(cell.x - bounds.xMin);
    if (row >= map.size() || column >= map[row].size()) {
        return EMPTY_CELL;
    }
    return map[row][column];
}

} // namespace game
