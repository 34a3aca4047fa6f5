#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/math/VectorInt.h"

namespace engine {

/// A regular grid of boxes laid out by its object's transform: cell (0, 0, 0) has its corner at the
/// transform's world position, cells run along the transform's rotated axes, and each is `cellSize`
/// (times the transform's lossy scale) big. The game's cell coordinates (x, y) are this layout's cell
/// (x, z): the city lies in the ground plane and the layout's y is height.
///
/// WorldToCell inverts CellToWorld on cell corners for every cell whose corners float world positions can
/// tell apart (negative cells included): a point less than one float step short of a cell's corner counts
/// as on that corner, since CellToWorld itself had to round the corner to the nearest float.
class GridLayout : public Component {
public:
    GridLayout() = default;
    explicit GridLayout(const Vector3& cellSize) : cellSize(cellSize) {}

    /// Size of one cell in the layout's own space. An axis of size 0 puts every point in cell 0 along it.
    Vector3 cellSize{1, 1, 1};

    // --- Cells and the world ---

    /// The cell holding `world`: each layout axis rounded down, clamped to the int range; NaN gives 0.
    Vector3Int WorldToCell(const Vector3& world) const;
    /// The world position of the cell's corner (its lowest point along each layout axis).
    Vector3 CellToWorld(const Vector3Int& cell) const;
    /// The world position of the cell's centre.
    Vector3 GetCellCenterWorld(const Vector3Int& cell) const;

    // --- Cells and the layout's own space ---

    /// The cell holding a point of the layout's unscaled local space (cell times cellSize).
    Vector3Int LocalToCell(const Vector3& local) const;
    /// The local position of the cell's corner.
    Vector3 CellToLocal(const Vector3Int& cell) const;
};

} // namespace engine
