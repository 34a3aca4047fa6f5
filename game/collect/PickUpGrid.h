#pragma once

#include "engine/math/Vector3.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace game {

/// Ids (the pick-up walk's views) bucketed by where they lie in x and z, so that the few near the car's front
/// are found without visiting the rest. Each id is in at most one cell; the caller keeps the positions.
class PickUpGrid {
public:
    /// World size of a cell's side: about the pick-up range, so a query reads a handful of cells.
    static constexpr float CELL_SIZE = 2.0f;
    /// A query spanning more cells than this reads every filled cell instead.
    static constexpr int64_t MAX_QUERY_CELLS = 64;

    /// Whether `position` can be bucketed at all (a non-finite one cannot).
    static bool Placeable(const engine::Vector3& position) {
        return std::isfinite(position.x) && std::isfinite(position.z);
    }
    /// Puts `id` into the cell of `position` (which must be placeable), moving it out of its old one.
    void Place(int32_t id, const engine::Vector3& position);
    /// Takes `id` out of its cell; nothing when it is in none.
    void Remove(int32_t id);
    /// Whether `id` is in the cell of `position`.
    bool PlacedAt(int32_t id, const engine::Vector3& position) const;
    bool Contains(int32_t id) const {
        return static_cast<size_t>(id) < slots_.size() && slots_[static_cast<size_t>(id)].at >= 0;
    }

    /// Calls `visit(id)` for every id whose cell meets the square of half-side `range` (plus a margin for
    /// rounding) around `centre` in x and z: every id within `range` of it is among them. `visit` must not
    /// change the grid.
    template <class Visit> void ForEachNear(const engine::Vector3& centre, float range, Visit&& visit) const;

private:
    struct Slot {
        uint64_t key = 0;
        /// Index in its cell's list; -1 when in no cell.
        int32_t at = -1;
    };

    static int32_t CellOf(float coordinate);
    static uint64_t Key(int32_t x, int32_t z) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
    }

    std::unordered_map<uint64_t, std::vector<int32_t>> cells_;
    /// By id.
    std::vector<Slot> slots_;
};

template <class Visit>
void PickUpGrid::ForEachNear(const engine::Vector3& centre, float range, Visit&& visit) const {
    // The margin keeps an id whose float distance test passes at the very edge of the range inside the cells
    // read, whatever the rounding of the differences.
    const float margin = 1e-3f * (1.0f + std::fabs(centre.x) + std::fabs(centre.z) + range);
    const float reach = range + margin;
    const float x0 = centre.x - reach;
    const float x1 = centre.x + reach;
    const float z0 = centre.z - reach;
    const float z1 = centre.z + reach;
    const bool bounded = std::isfinite(x0) && std::isfinite(x1) && std::isfinite(z0) && std::isfinite(z1);
    if (bounded) {
        const int32_t cx0 = CellOf(x0);
        const int32_t cx1 = CellOf(x1);
        const int32_t cz0 = CellOf(z0);
        const int32_t cz1 = CellOf(z1);
        const int64_t count = (static_cast<int64_t>(cx1) - cx0 + 1) * (static_cast<int64_t>(cz1) - cz0 + 1);
        if (count <= MAX_QUERY_CELLS) {
            for (int32_t cx = cx0; cx <= cx1; ++cx) {
                for (int32_t cz = cz0; cz <= cz1; ++cz) {
                    const auto found = cells_.find(Key(cx, cz));
                    if (found != cells_.end()) {
                        for (const int32_t id : found->second) {
                            visit(id);
                        }
                    }
                }
            }
            return;
        }
    }
    // A huge or unbounded range (or a front off every finite cell): every filled cell may hold a hit.
    for (const auto& [key, ids] : cells_) {
        for (const int32_t id : ids) {
            visit(id);
        }
    }
}

} // namespace game
