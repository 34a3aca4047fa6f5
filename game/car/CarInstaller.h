#pragma once

#include "game/scenes/StageScene.h"

namespace engine {
class Scene;
class SceneObject;
} // namespace engine

namespace game {

class CarController;

/// Builds the car on `root`: the CarController first (so that it moves the parts before their hammers
/// sweep, in every frame), then the front part, the second fixed part and one mergeable part, each from
/// CarModels; with `developmentBuild` also the CarDevControls. Returns the controller.
CarController* BuildCar(engine::SceneObject& root, bool developmentBuild);

/// Stage installer of the car: a "Car" object built by BuildCar. Install it after the InputManager (whose
/// touch state it reads in the same frame) and after the level-progress saver and the path.
StageManagerInstaller MakeCarInstaller(bool developmentBuild);

/// MakeCarInstaller(false).
void InstallCar(engine::Scene& scene, const StageDef& stage, const StageSceneObjects& objects);

} // namespace game
