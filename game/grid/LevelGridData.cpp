#include "game/grid/LevelGridData.h"

#include <algorithm>

namespace game {

// --- Layer table records ---

const GridLayerData* LevelGridDataSO::GetLayerData(int32_t layerIndex) {
    if (lastDataIndex >= 0 && layerIndex == lastLayerIndex &&
        static_cast<size_t>(lastDataIndex) < gridLayerData.size()) {
        return &gridLayerData[static_cast<size_t>(lastDataIndex)];
    }
    // Walking from the back and taking ties lets the entry listed first win among equal layer indices.
    int32_t found = -1;
    for (auto i = static_cast<int32_t>(gridLayerData.size()) - 1; i >= 0; --i) {
        const GridLayerData& entry = gridLayerData[static_cast<size_t>(i)];
        if (entry.layerIndex <= layerIndex &&
            (found < 0 || entry.layerIndex >= gridLayerData[static_cast<size_t>(found)].layerIndex)) {
            found = i;
        }
    }
    lastLayerIndex = layerIndex;
    lastDataIndex = found;
    return found >= 0 ? &gridLayerData[static_cast<size_t>(found)] : nullptr;
}

// --- Layers of cells ---

CellBounds CenterSquareBounds(int32_t centerGridSize) {
    const int32_t h = centerGridSize / 2;
    if (centerGridSize % 2 == 0) {
        return {-h, h - 1, -h, h - 1};
    }
    // An odd square cannot sit symmetrically on both axes; the extra row goes below the x axis.
    return {-h, h, -h - 1, h - 1};
}

CellBounds GridBoundsOf(int32_t totalGridSize, int32_t centerGridSize) {
    const int32_t rings = (totalGridSize - centerGridSize) / 2;
    const CellBounds centre = CenterSquareBounds(centerGridSize);
    return {centre.xMin - rings, centre.xMax + rings, centre.yMin - rings, centre.yMax + rings};
}

int32_t GridLayerOf(engine::Vector2Int cell, int32_t centerGridSize) {
    const int32_t h = centerGridSize / 2;
    const int32_t o = centerGridSize % 2;
    const int32_t dx = cell.x < -h ? -h - cell.x : cell.x - (h - 1 + o);
    const int32_t dy = cell.y < -h - o ? -h - o - cell.y : cell.y - (h - 1);
    return std::max({dx, dy, 0});
}

} // namespace game
