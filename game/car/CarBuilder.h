#pragma once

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

} // namespace game
