#pragma once

namespace engine {
class Scene;
}

namespace game {

struct StageDef;
struct StageSceneObjects;

/// Stage installer of the road loop: a "Roads" object with the RoadManager, PathManager and
/// EndingManager, a "RoadTiles" parent for the tiles, and the road tile's recipe (RoadModels.h) added to
/// the scene's PoolingManager, which is created when the scene has none yet. Install it after the
/// grid manager and the level-progress saver.
void InstallRoadLoop(engine::Scene& scene, const StageDef& stage, const StageSceneObjects& objects);

} // namespace game
