#include "game/collect/CollectableData.h"

#include "game/collect/CollectableController.h"

namespace game {

int32_t CollectableData::GetRoadDataIndex(int32_t index, int32_t price, engine::Vector2Int roadPos) const {
    const SerializableVector2Int pos = SerializableVector2Int::From(roadPos);
    for (std::size_t i = 0; i < roadData.size(); ++i) {
        const CollectableRoadData& entry = roadData[i];
        if (entry.collectableTypeIndex == index && entry.price == price && entry.collectableRoadPos == pos) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

int32_t CollectableData::GetRoadDataIndex(const CollectableController& collectable) const {
    const std::optional<engine::Vector2Int> cell = collectable.GetRoadCellPos();
    if (!cell) {
        return -1;
    }
    return GetRoadDataIndex(collectable.collectableTypeIndex, collectable.price, *cell);
}

} // namespace game
