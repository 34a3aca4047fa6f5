#pragma once

#include "engine/math/Vector3.h"
#include "engine/math/VectorInt.h"

namespace game {

class GridCell;
class GridElement;

/// What a grid cell asks of the grid manager that owns it: the world-to-cell mapping, the lookup of cells
/// by coordinates and the notification of a changed occupant. The grid manager implements this
/// interface; a cell finds it among its parents (cells live under the grid manager's object).
class GridCellHost {
public:
    virtual ~GridCellHost() = default;

    /// The cell coordinates of a world position (height ignored).
    virtual engine::Vector2Int GetCellPos(const engine::Vector3& worldPos) const = 0;
    /// The cell at those coordinates, or null.
    virtual GridCell* GetCell(engine::Vector2Int cellPos) const = 0;
    /// Called by GridCell::ChangeCellElement after the cell's occupant changed from `oldElement` (may be
    /// null) to the cell's current element.
    virtual void InvokeGridCellUpdatedEvent(GridCell& cell, GridElement* oldElement) = 0;
};

} // namespace game
