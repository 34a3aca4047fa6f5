#include "game/roads/EndingManager.h"

#include "game/flow/GameManager.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridManager.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadElement.h"
#include "game/roads/RoadManager.h"
#include "game/services/Logger.h"

#include <algorithm>
#include <limits>

namespace game {

namespace {

const NamedLogger LOG("EndingManager");

} // namespace

void EndingManager::Awake() {
    SingletonComponent::Awake();
}

void EndingManager::Start() {
    StartRoutine(ArmEndingCheck());
}

engine::Routine EndingManager::ArmEndingCheck() {
    GridManager* grid = GridManager::instance.Get();
    if (grid == nullptr) {
        LOG.LogError("no GridManager in the stage: the level cannot end by the road");
        co_return;
    }
    // The ring is picked by coordinates rather than by the cells' scene order, which a scene may list
    // differently; on a square grid both give the same 4 x side - 4 cells.
    const std::vector<GridCell*> cells = grid->sceneObject().GetComponentsInChildren<GridCell>(true);
    int xMin = std::numeric_limits<int>::max();
    int xMax = std::numeric_limits<int>::min();
    int yMin = xMin;
    int yMax = xMax;
    for (const GridCell* cell : cells) {
        const engine::Vector2Int p = cell->gridPosition();
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }
    outerGridCells_.clear();
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
        const engine::Vector2Int p = (*it)->gridPosition();
        if (p.x == xMin || p.x == xMax || p.y == yMin || p.y == yMax) {
            outerGridCells_.emplace_back(*it);
        }
    }

    co_await engine::WaitUntil(&RoadManager::IsStageReady);

    if (RoadIsFullyCompleted()) {
        // Reopened with the road already on the ring: the stage was won before it was left.
        if (GameManager* game = GameManager::instance.Get()) {
            game->EndGame(true);
        }
        co_return;
    }
    PathManager::instance->NewPathGeneratedEvent.Subscribe(this, &EndingManager::CheckEndingState);
}

void EndingManager::CheckEndingState() {
    GameManager* game = GameManager::instance.Get();
    if (game == nullptr || !game->isLevelActive || !RoadIsFullyCompleted()) {
        return;
    }
    if (GridManager* grid = GridManager::instance.Get()) {
        grid->CheckEndGameLayerNo();
    }
    game->EndGame(true);
}

bool EndingManager::RoadIsFullyCompleted() const {
    return std::all_of(outerGridCells_.begin(), outerGridCells_.end(), [](const engine::Ref<GridCell>& cell) {
        return cell && dynamic_cast<const RoadElement*>(cell->GetCellElement()) != nullptr;
    });
}

} // namespace game
