#pragma once

#include "game/grid/BreakableElement.h"
#include "game/grid/BreakableKindDef.h"

#include <utility>

namespace game {

/// Holds the kind of a breakable that a stage's map put into a cell, so that the grid, the road and the
/// tests have a standing breakable to work with. It carries no behaviour of its own beyond standing or
/// not: BreakableObject takes its place and uses `kind` as its designer values.
class PlaceholderBreakable : public BreakableElement {
public:
    explicit PlaceholderBreakable(BreakableKindDef kindDef) : kind(std::move(kindDef)) {}

    /// The designer values of this breakable's kind.
    const BreakableKindDef kind;

    /// True until DestroyBreakableObject.
    bool IsValidTarget() const override { return !destroyed_; }
    /// Marks the object destroyed (once); it stays in its cell.
    void DestroyBreakableObject() override { destroyed_ = true; }

private:
    bool destroyed_ = false;
};

} // namespace game
