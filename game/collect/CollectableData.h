#pragma once

#include "engine/math/VectorInt.h"
#include "game/collect/SerializableVector2Int.h"
#include "game/persistence/SaveData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace game {

class CollectableController;

/// One piece lying on a road: its price, its debris kind and the cell of its road.
struct CollectableRoadData {
    int32_t price = 0;
    /// A CollectableMeshType value.
    int32_t collectableTypeIndex = 0;
    SerializableVector2Int collectableRoadPos{};

    bool operator==(const CollectableRoadData&) const = default;
    RECORD_FIELDS(CollectableRoadData, price, collectableTypeIndex, collectableRoadPos)
};

/// The pieces lying on the stage's roads. Entries are matched by value: pieces equal in price, kind and
/// cell are interchangeable, so the first equal entry stands for any of them.
/// JSON: {"roadData":[{"price":3,"collectableTypeIndex":9,"collectableRoadPos":{"x":0,"y":-2}}]}
struct CollectableData : SaveData {
    static constexpr std::size_t STARTING_CAPACITY = 50;

    std::vector<CollectableRoadData> roadData = WithCapacity(STARTING_CAPACITY);

    /// The index of the first entry with that kind, price and cell; -1 when there is none.
    int32_t GetRoadDataIndex(int32_t index, int32_t price, engine::Vector2Int roadPos) const;
    /// The same for the piece's kind, price and the cell its save entry names (its road's cell); -1 when
    /// the piece has no road.
    int32_t GetRoadDataIndex(const CollectableController& collectable) const;

    bool operator==(const CollectableData&) const = default;
    RECORD_FIELDS_WITH_BASE(CollectableData, SaveData, roadData)

private:
    static std::vector<CollectableRoadData> WithCapacity(std::size_t capacity) {
        std::vector<CollectableRoadData> list;
        list.reserve(capacity);
        return list;
    }
};

} // namespace game
