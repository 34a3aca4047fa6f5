#pragma once

#include "engine/core/Ref.h"
#include "engine/routines/Routine.h"
#include "game/toolkit/SingletonComponent.h"

#include <vector>

namespace game {

class GridCell;

/// Ends the level with success once the road covers the whole outermost ring of the grid. The ring is
/// collected when the stage starts; the check runs after every rebuild of the path while the level is
/// active (a stage reopened with its road already on the ring ends as soon as the path exists).
class EndingManager : public SingletonComponent<EndingManager> {
public:
    /// The cells of the outermost ring; empty until the stage has started.
    const std::vector<engine::Ref<GridCell>>& outerGridCells() const { return outerGridCells_; }
    /// Handler of the path's rebuild: while the level is active and the ring is covered, reports the last
    /// layer to the grid manager and ends the level with success.
    void CheckEndingState();
    /// True when every cell of the outermost ring holds a road tile (true for an empty ring).
    bool RoadIsFullyCompleted() const;

protected:
    void Awake() override;
    void Start() override;

private:
    /// Collects the ring, waits for the first path, then ends the level at once or arms the check.
    engine::Routine ArmEndingCheck();

    std::vector<engine::Ref<GridCell>> outerGridCells_;
};

} // namespace game
