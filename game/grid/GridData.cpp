/*
 * Edits the list of damaged breakables, keeping to one entry per cell by looking the position up
 * before writing. The lookup is a linear search, and an index it returns holds only until the next
 * erase.
 */
#include "game/grid/GridData.h"

#include "game/demolition/BreakableObject.h"
#include "game/grid/GridCell.h"

#include <algorithm>

namespace game {

int32_t GridData::GetBreakableObjectIndex(engine::Vector2Int breakablePos) const {
    for (size_t i = 0; i < breakableObjects.size(); ++i) {
        if (breakableObjects[i].breakablePos == breakablePos) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void GridData::UpdateBreakableObjects(engine::Vector2Int breakablePos, float takenDamage) {
    const int32_t index = GetBreakableObjectIndex(breakablePos);
    if (index >= 0) {
        breakableObjects[static_cast<size_t>(index)].takenDamage = takenDamage;
        return;
    }
    // The braces follow the field order of BreakableObjectData: damage first, then position.
    breakableObjects.push_back({takenDamage, breakablePos});
}

void GridData::UpdateBreakableObjects(const BreakableObject& breakable) {
    if (const GridCell* cell = breakable.GetOwnerCell()) {
        UpdateBreakableObjects(cell->gridPosition(), breakable.takenDamageAmount);
    }
}

void GridData::RemoveBreakableObject(engine::Vector2Int breakablePos) {
    const int32_t index = GetBreakableObjectIndex(breakablePos);
    // An absent cell gives -1, which must never reach the iterator arithmetic.
    if (index >= 0) {
        breakableObjects.erase(breakableObjects.begin() + index);
    }
}

} // namespace game
