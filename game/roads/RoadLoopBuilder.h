#pragma once

#include <cstdint>

namespace engine {
class Scene;
}

namespace game {

class PoolingManager;
class RoadManager;

/// Builds a stage's road loop: a "Roads" object with the RoadManager, PathManager and EndingManager, a
/// "RoadTiles" parent for the tiles, and the road tile's recipe (RoadModels.h) added to `pooling` (which
/// must not have woken yet) with `firstLoopTiles` tiles made in advance.
RoadManager* BuildRoadLoop(engine::Scene& scene, PoolingManager& pooling, int32_t firstLoopTiles);

} // namespace game
