#pragma once

#include "engine/math/VectorInt.h"
#include "game/persistence/SaveData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace game {

class BreakableObject;

/// The saved damage of one breakable that has been hit and still stands.
struct BreakableObjectData {
    float takenDamage = 0;
    engine::Vector2Int breakablePos{};

    bool operator==(const BreakableObjectData&) const = default;
    RECORD_FIELDS(BreakableObjectData, takenDamage, breakablePos)
};

/// The saved state of a stage's breakables: which cells hold a destroyed breakable, which cells the road
/// has emptied, and the damage of every breakable that was hit and still stands. A breakable's record goes
/// untouched -> damaged (an entry) -> destroyed (a position, entry gone) -> removed (position moved on).
/// JSON: {"destroyedBreakablePoses":[{"x":2,"y":5}],"removedBreakablePoses":[{"x":3,"y":5}],
/// "breakableObjects":[{"takenDamage":12.5,"breakablePos":{"x":-1,"y":6}}]}
struct GridData : SaveData {
    /// Cells whose breakable has been destroyed but still stands in the cell.
    std::vector<engine::Vector2Int> destroyedBreakablePoses = WithCapacity<engine::Vector2Int>(10);
    /// Cells whose breakable has been removed from the grid.
    std::vector<engine::Vector2Int> removedBreakablePoses = WithCapacity<engine::Vector2Int>(50);
    /// Breakables that have taken damage and are not destroyed.
    std::vector<BreakableObjectData> breakableObjects = WithCapacity<BreakableObjectData>(20);

    /// The index of the entry for that cell in breakableObjects; -1 when there is none.
    int32_t GetBreakableObjectIndex(engine::Vector2Int breakablePos) const;
    /// Sets the cell's entry to takenDamage, appending one when the cell has none (never a second).
    void UpdateBreakableObjects(engine::Vector2Int breakablePos, float takenDamage);
    /// UpdateBreakableObjects with the breakable's cell and its damage so far; a breakable without a
    /// cell is not recorded.
    void UpdateBreakableObjects(const BreakableObject& breakable);
    /// Removes the cell's entry from breakableObjects, if it has one.
    void RemoveBreakableObject(engine::Vector2Int breakablePos);

    bool operator==(const GridData&) const = default;
    RECORD_FIELDS_WITH_BASE(GridData, SaveData, destroyedBreakablePoses, removedBreakablePoses,
                            breakableObjects)

private:
    template <class T> static std::vector<T> WithCapacity(std::size_t capacity) {
        std::vector<T> list;
        list.reserve(capacity);
        return list;
    }
};

} // namespace game
