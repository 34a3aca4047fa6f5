#include "game/grid/GridCell.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/render/MeshRenderer.h"
#include "game/grid/BreakableElement.h"
#include "game/grid/GridCellHost.h"
#include "game/grid/GridElement.h"
#include "game/services/Logger.h"
#include "game/toolkit/Pooling.h"

namespace game {

using engine::Ref;
using engine::Vector2Int;

namespace {

const NamedLogger LOG("GridCell");

int SignOf(int value) {
    return (value > 0) - (value < 0);
}

bool HoldsBreakable(const GridCell& cell) {
    return dynamic_cast<BreakableElement*>(cell.GetCellElement()) != nullptr;
}

} // namespace

// --- Lifecycle ---

void GridCell::Awake() {
    // The marker only shows the layout in an editor; in play the cell is invisible.
    if (auto* marker = GetComponent<engine::MeshRenderer>()) {
        marker->SetEnabled(false);
    }
}

void GridCell::Start() {
    if (linked_) {
        return; // the scene builder linked it from the layout it laid out
    }
    // Every cell registered with the grid manager when it was created, so all neighbours can be found now.
    GridCellHost* host = FindHost();
    if (host == nullptr) {
        LOG.LogError(fmt::format("'{}' has no grid manager above it and stays without neighbours",
                                 sceneObject().name()));
        return;
    }
    LinkNeighbours(host->GetCellPos(transform().position()),
                   [host](Vector2Int position) { return host->GetCell(position); });
}

GridCellHost* GridCell::FindHost() const {
    return GetComponentInParent<GridCellHost>(true);
}

// --- Coordinates and neighbours ---

void GridCell::LinkNeighbours(Vector2Int position, const std::function<GridCell*(Vector2Int)>& findCell) {
    if (linked_) {
        return;
    }
    linked_ = true;
    gridPosition_ = position;
    const int x = position.x;
    const int y = position.y;
    upperCell_ = findCell({x, y + 1});
    lowerCell_ = findCell({x, y - 1});
    rightCell_ = findCell({x + 1, y});
    leftCell_ = findCell({x - 1, y});
    upperRightCell_ = findCell({x + 1, y + 1});
    upperLeftCell_ = findCell({x - 1, y + 1});
    lowerRightCell_ = findCell({x + 1, y - 1});
    lowerLeftCell_ = findCell({x - 1, y - 1});
    // Missing neighbours stay as null entries so that every list keeps its length and its order.
    neighboursWithCorners_ = {lowerCell_,      upperCell_,     rightCell_,      leftCell_,
                              upperRightCell_, upperLeftCell_, lowerRightCell_, lowerLeftCell_};
    neighboursWithoutCorners_ = {lowerCell_, upperCell_, rightCell_, leftCell_};
}

bool GridCell::NeighborsContain(const GridCell* cell) const {
    if (cell == nullptr) {
        return false;
    }
    for (const Ref<GridCell>& neighbour : neighboursWithCorners_) {
        if (neighbour.Get() == cell) {
            return true;
        }
    }
    return false;
}

GridCell* GridCell::GetCellNeighbor(Direction direction) const {
    switch (direction) {
    case Direction::Up:
        return upperCell();
    case Direction::Down:
        return lowerCell();
    case Direction::Right:
        return rightCell();
    case Direction::Left:
        return leftCell();
    case Direction::UpperRight:
        return upperRightCell();
    case Direction::UpperLeft:
        return upperLeftCell();
    case Direction::LowerRight:
        return lowerRightCell();
    case Direction::LowerLeft:
        return lowerLeftCell();
    }
    return nullptr;
}

bool GridCell::HasBreakableObjectAsNeighbor() const {
    for (const Ref<GridCell>& neighbour : neighboursWithCorners_) {
        if (neighbour && HoldsBreakable(*neighbour)) {
            return true;
        }
    }
    return false;
}

// --- Occupant ---

GridElement* GridCell::ChangeCellElement(const PoolRecipe* elementRecipe) {
    // Destruction waits for the end of the frame, so the old element outlives this call.
    GridElement* oldElement = currentElement_.Get();
    if (elementRecipe != nullptr) {
        GridElement* element = nullptr;
        if (StandardPoolable* instance = elementRecipe->Request()) {
            element = instance->GetComponent<GridElement>();
            if (element == nullptr) {
                LOG.LogError(fmt::format("the element '{}' requested for '{}' has no GridElement component",
                                         instance->sceneObject().name(), sceneObject().name()));
            }
        }
        currentElement_ = element;
        if (element != nullptr) {
            element->Initialize(this);
            engine::Transform& placed = element->transform();
            placed.SetPositionAndRotation(transform().position(), engine::Quaternion::Identity());
            placed.SetParent(&transform(), true);
        }
    } else {
        currentElement_ = nullptr;
        if (dynamic_cast<BreakableElement*>(oldElement) != nullptr) {
            StartRoutine(CheckForStrandedNeighbors());
        }
    }

    if (GridCellHost* host = FindHost()) {
        host->InvokeGridCellUpdatedEvent(*this, oldElement);
    } else {
        LOG.LogError(
            fmt::format("'{}' changed its element with no grid manager to tell", sceneObject().name()));
    }

    // The old occupant goes last, also when a new element replaced it, so that the grid manager's
    // listeners still see it as it was.
    if (oldElement != nullptr) {
        oldElement->GridElementDestroyedEvent.Invoke();
        oldElement->DestroyGridElement();
    }
    return currentElement_.Get();
}

void GridCell::RemoveCellElementOnLevelLoad() {
    GridElement* old = currentElement_.Get();
    currentElement_ = nullptr;
    if (old != nullptr) {
        old->RemoveGridElement();
    }
}

void GridCell::LinkSceneElement(GridElement& element) {
    ENGINE_ASSERT(currentElement_ == nullptr, "scene data put two elements into one cell");
    currentElement_ = &element;
    element.ownerCell_ = this;
    initialCellElement = &element;
}

// --- Stranded breakables ---

void GridCell::CheckIfCellElementIsStranded() {
    auto* breakable = dynamic_cast<BreakableElement*>(GetCellElement());
    if (breakable == nullptr || !breakable->IsValidTarget()) {
        return;
    }
    const Vector2Int towardsCentre{SignOf(0 - gridPosition_.x), SignOf(0 - gridPosition_.y)};
    if (towardsCentre == Vector2Int::Zero()) {
        engine::Log::Error("Direction is zero");
        return;
    }
    // Walk away from the centre: diagonally off the axes, straight along them. The neighbour links were
    // looked up by these very coordinates, so following them visits the cells a lookup by coordinates
    // would give, and the walk ends where the grid does.
    const Vector2Int outwards{-towardsCentre.x, -towardsCentre.y};
    const auto next = [&outwards](const GridCell& from) -> GridCell* {
        if (outwards.x == 0) {
            return outwards.y > 0 ? from.upperCell() : from.lowerCell();
        }
        if (outwards.y == 0) {
            return outwards.x > 0 ? from.rightCell() : from.leftCell();
        }
        if (outwards.y > 0) {
            return outwards.x > 0 ? from.upperRightCell() : from.upperLeftCell();
        }
        return outwards.x > 0 ? from.lowerRightCell() : from.lowerLeftCell();
    };
    for (const GridCell* at = next(*this); at != nullptr; at = next(*at)) {
        const GridElement* element = at->GetCellElement();
        if (element == nullptr) {
            continue;
        }
        if (dynamic_cast<const BreakableElement*>(element) != nullptr) {
            return; // a breakable further out, standing or not: this one is not on the road's inner side
        }
        // A grid element is either a breakable or a road tile, so this is the road.
        breakable->DestroyBreakableObject();
        return;
    }
}

engine::Routine GridCell::CheckForStrandedNeighbors() {
    co_await engine::WaitFrames(1);
    for (const Ref<GridCell>& neighbour : neighboursWithCorners_) {
        if (neighbour && HoldsBreakable(*neighbour)) {
            neighbour->CheckIfCellElementIsStranded();
        }
    }
}

// --- Editor marker ---

void GridCell::UpdateEditorMaterial() {
    if (auto* marker = GetComponent<engine::MeshRenderer>()) {
        marker->SetSharedMaterial(initialCellElement ? transparentCellMaterial : cellMaterial);
    }
}

int32_t GridCell::GetNeighboursWithoutBreakablesCount(bool includeCorners) const {
    const BreakableElement* own = dynamic_cast<const BreakableElement*>(GetCellElement());
    const bool ownDestroyed = own != nullptr && !own->IsValidTarget();
    int32_t count = 0;
    for (const engine::Ref<GridCell>& neighbourRef : GetCellNeighbors(includeCorners)) {
        const GridCell* neighbour = neighbourRef.Get();
        if (neighbour == nullptr) {
            continue;
        }
        const GridElement* element = neighbour->GetCellElement();
        if (element == nullptr) {
            ++count;
            continue;
        }
        const auto* breakable = dynamic_cast<const BreakableElement*>(element);
        if (breakable == nullptr || (ownDestroyed && !breakable->IsValidTarget())) {
            ++count;
        }
    }
    return count;
}

} // namespace game
