#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"

namespace game {

class GridCell;

/// The occupant of a grid cell: a breakable object or a road tile. A cell holds at most one.
class GridElement : public engine::Component {
public:
    /// Raised just before the element is destroyed because it leaves its cell (collectables lying on a
    /// road tile listen to move elsewhere).
    engine::Event<> GridElementDestroyedEvent;

    /// Takes `owner` as the cell that holds this element; road tiles extend it to animate in.
    virtual void Initialize(GridCell* owner);
    /// The cell that holds this element, or null.
    GridCell* GetOwnerCell() const { return ownerCell_.Get(); }
    /// Destroys the element's scene object (at the end of the frame); road tiles return to their pool.
    virtual void DestroyGridElement();
    /// Raises GridElementDestroyedEvent, then DestroyGridElement(); the cell's link is left as it is.
    void RemoveGridElement();

protected:
    GridElement() = default;

private:
    // Scene data links a stage's breakables to their cells without Initialize.
    friend class GridCell;

    engine::Ref<GridCell> ownerCell_;
};

} // namespace game
