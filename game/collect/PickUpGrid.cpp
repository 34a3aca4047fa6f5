#include "game/collect/PickUpGrid.h"

#include <algorithm>

namespace game {

int32_t PickUpGrid::CellOf(float coordinate) {
    // Clamped so that far-off values share the edge cells instead of overflowing; floor and the clamp both
    // keep the order, so a range's cells still cover every coordinate inside it.
    constexpr float LIMIT = 1e9f;
    const float cell = std::floor(std::clamp(coordinate / CELL_SIZE, -LIMIT, LIMIT));
    return static_cast<int32_t>(cell);
}

void PickUpGrid::Place(int32_t id, const engine::Vector3& position) {
    const uint64_t key = Key(CellOf(position.x), CellOf(position.z));
    const auto at = static_cast<size_t>(id);
    if (at >= slots_.size()) {
        slots_.resize(at + 1);
    }
    if (slots_[at].at >= 0) {
        if (slots_[at].key == key) {
            return;
        }
        Remove(id);
    }
    std::vector<int32_t>& ids = cells_[key];
    slots_[at] = {key, static_cast<int32_t>(ids.size())};
    ids.push_back(id);
}

void PickUpGrid::Remove(int32_t id) {
    if (!Contains(id)) {
        return;
    }
    Slot& slot = slots_[static_cast<size_t>(id)];
    // Emptied cells keep their lists: pieces land on the same roads again and again.
    std::vector<int32_t>& ids = cells_[slot.key];
    const int32_t last = ids.back();
    ids[static_cast<size_t>(slot.at)] = last;
    slots_[static_cast<size_t>(last)].at = slot.at;
    ids.pop_back();
    slot.at = -1;
}

bool PickUpGrid::PlacedAt(int32_t id, const engine::Vector3& position) const {
    return Contains(id) && slots_[static_cast<size_t>(id)].key == Key(CellOf(position.x), CellOf(position.z));
}

} // namespace game
