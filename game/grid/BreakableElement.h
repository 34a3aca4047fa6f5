#pragma once

#include "game/grid/GridElement.h"

namespace game {

/// What the grid asks of a breakable object standing in a cell: whether it still stands and how to
/// destroy it. BreakableObject (buildings, trees, stones, coin objects) derives from this; wherever the
/// grid code speaks of "a cell holding a BreakableObject" it tests for this type.
class BreakableElement : public GridElement {
public:
    /// True while the object has health left and its collider is enabled.
    virtual bool IsValidTarget() const = 0;
    /// Destroys the object once: it stays in its cell, inactive, until the road takes the cell.
    virtual void DestroyBreakableObject() = 0;

protected:
    BreakableElement() = default;
};

} // namespace game
