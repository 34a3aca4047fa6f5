#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/VectorInt.h"
#include "engine/routines/Routine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Material;
}

namespace game {

class GridCellHost;
class GridElement;
struct PoolRecipe;

/// One cell of a stage's city grid: its coordinates, its links to the eight neighbours and at most one
/// occupant (a breakable object or a road tile). Cells live under the grid manager's object, which they
/// reach as their GridCellHost.
class GridCell : public engine::Component {
public:
    enum class Direction : int32_t {
        Up = 0,
        Down = 1,
        Right = 2,
        Left = 3,
        UpperRight = 4,
        UpperLeft = 5,
        LowerRight = 6,
        LowerLeft = 7,
    };

    // --- Designer and layer values ---

    /// Multiplier of the maximum health of a breakable in this cell; set from the cell's layer.
    float maxHealthMultiplier = 1;
    /// Multiplier of the number of collectables a breakable in this cell drops; set from the cell's layer.
    float collectableAmountMultiplier = 1;
    /// The occupant the designer placed; only chooses the editor marker's material.
    engine::Ref<GridElement> initialCellElement;
    /// Editor marker of an empty cell and of an occupied cell.
    std::shared_ptr<engine::Material> cellMaterial;
    std::shared_ptr<engine::Material> transparentCellMaterial;

    // --- Coordinates and neighbours ---

    /// The cell's coordinates; (0, 0) until the cell is linked.
    engine::Vector2Int gridPosition() const { return gridPosition_; }
    /// True once the coordinates and neighbours are set (they never change afterwards).
    bool IsLinked() const { return linked_; }
    /// Sets the coordinates and looks up the eight neighbours with `findCell` (null: no neighbour there).
    /// Runs when the cell is first enabled, through the grid manager; a scene builder that knows the
    /// layout may run it earlier. Later calls are ignored.
    void LinkNeighbours(engine::Vector2Int position,
                        const std::function<GridCell*(engine::Vector2Int)>& findCell);

    /// The neighbour at (x, y+1), (x, y-1), (x+1, y), (x-1, y) and the diagonals; null at the border.
    GridCell* upperCell() const { return upperCell_.Get(); }
    GridCell* lowerCell() const { return lowerCell_.Get(); }
    GridCell* rightCell() const { return rightCell_.Get(); }
    GridCell* leftCell() const { return leftCell_.Get(); }
    GridCell* upperRightCell() const { return upperRightCell_.Get(); }
    GridCell* upperLeftCell() const { return upperLeftCell_.Get(); }
    GridCell* lowerRightCell() const { return lowerRightCell_.Get(); }
    GridCell* lowerLeftCell() const { return lowerLeftCell_.Get(); }

    /// True when `cell` is one of the eight neighbours (null never is).
    bool NeighborsContain(const GridCell* cell) const;
    /// The 8 neighbours (lower, upper, right, left, upper-right, upper-left, lower-right, lower-left) or
    /// the 4 (lower, upper, right, left); missing ones stay as null entries. Empty until linked.
    const std::vector<engine::Ref<GridCell>>& GetCellNeighbors(bool includeCorners) const {
        return includeCorners ? neighboursWithCorners_ : neighboursWithoutCorners_;
    }
    /// The neighbour in that direction; null at the border or for a value outside the enumeration.
    GridCell* GetCellNeighbor(Direction direction) const;
    /// True when one of the eight neighbours holds a breakable, standing or destroyed.
    bool HasBreakableObjectAsNeighbor() const;
    /// The neighbours (8 or 4) that hold no breakable; a destroyed breakable still counts as one, except
    /// when this cell itself holds a destroyed breakable. Missing neighbours are not counted.
    int32_t GetNeighboursWithoutBreakablesCount(bool includeCorners) const;

    // --- Occupant ---

    /// The occupant, or null.
    GridElement* GetCellElement() const { return currentElement_.Get(); }
    /// Replaces the occupant: with a recipe, by a new element requested from its pool and placed in this
    /// cell; without, by nothing (emptying a breakable's cell checks the neighbours for stranded breakables a
    /// frame later). The grid manager hears of the change first, then the old occupant raises its
    /// GridElementDestroyedEvent and is destroyed. Returns the new occupant or null.
    GridElement* ChangeCellElement(const PoolRecipe* elementRecipe);
    /// Empties the cell while a saved level is restored: the old occupant raises its destroyed event and is
    /// destroyed; no grid notification, no stranded check.
    void RemoveCellElementOnLevelLoad();
    /// Links an element placed in this cell by the stage's scene data (both ways), with no notification
    /// and no Initialize; the designer's placement also chooses the editor marker.
    void LinkSceneElement(GridElement& element);

    // --- Stranded breakables ---

    /// Destroys this cell's standing breakable when, walking outwards from the centre through empty cells,
    /// a road tile comes before any breakable: the road has passed it by on its inner side.
    void CheckIfCellElementIsStranded();
    /// Routine: one frame later (the road tiles of this frame are placed by then), runs the stranded check
    /// on every neighbour holding a breakable.
    engine::Routine CheckForStrandedNeighbors();

    // --- Editor marker ---

    /// Gives the marker the material of an empty cell, or the transparent one when the designer placed an
    /// occupant.
    void UpdateEditorMaterial();

protected:
    void Awake() override;
    void Start() override;

private:
    GridCellHost* FindHost() const;

    engine::Vector2Int gridPosition_{};
    bool linked_ = false;
    engine::Ref<GridElement> currentElement_;

    engine::Ref<GridCell> upperCell_;
    engine::Ref<GridCell> lowerCell_;
    engine::Ref<GridCell> rightCell_;
    engine::Ref<GridCell> leftCell_;
    engine::Ref<GridCell> upperRightCell_;
    engine::Ref<GridCell> upperLeftCell_;
    engine::Ref<GridCell> lowerRightCell_;
    engine::Ref<GridCell> lowerLeftCell_;
    std::vector<engine::Ref<GridCell>> neighboursWithCorners_;
    std::vector<engine::Ref<GridCell>> neighboursWithoutCorners_;
};

} // namespace game
