/*
 * Links an occupant to its cell and, on removal, raises the event before asking for the object's
 * destruction.
 */
#include "game/grid/GridElement.h"

#include "engine/core/Engine.h"
#include "game/grid/GridCell.h"

namespace game {

void GridElement::Initialize(GridCell* owner) {
    ownerCell_ = owner;
}

void GridElement::DestroyGridElement() {
    engine::Destroy(&sceneObject());
}

void GridElement::RemoveGridElement() {
    GridElementDestroyedEvent.Invoke();
    DestroyGridElement();
}

} // namespace game
