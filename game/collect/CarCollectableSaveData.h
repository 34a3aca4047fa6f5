#pragma once

#include "game/persistence/SaveData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace game {

/// One piece on the car's pile: its price and its debris kind.
struct CollectableTypeData {
    int32_t price = 0;
    /// A CollectableMeshType value.
    int32_t typeIndex = 0;

    bool operator==(const CollectableTypeData&) const = default;
    RECORD_FIELDS(CollectableTypeData, price, typeIndex)
};

/// The car's pile: its capacity and its pieces, bottom first.
/// JSON: {"maxStackCount":60,"collectableData":[{"price":3,"typeIndex":9}]}
struct CarCollectableSaveData : SaveData {
    static constexpr int32_t DEFAULT_MAX_STACK_COUNT = 50;
    static constexpr std::size_t STARTING_CAPACITY = 100;

    int32_t maxStackCount = DEFAULT_MAX_STACK_COUNT;
    std::vector<CollectableTypeData> collectableData = WithCapacity(STARTING_CAPACITY);

    bool operator==(const CarCollectableSaveData&) const = default;
    RECORD_FIELDS_WITH_BASE(CarCollectableSaveData, SaveData, maxStackCount, collectableData)

private:
    static std::vector<CollectableTypeData> WithCapacity(std::size_t capacity) {
        std::vector<CollectableTypeData> list;
        list.reserve(capacity);
        return list;
    }
};

} // namespace game
