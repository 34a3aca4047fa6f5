#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Engine;
class SceneObject;
class Scene;
class Transform;

/// One entry of the build list: a scene is a function that creates its objects.
struct SceneBuilder {
    std::string name;
    std::function<void(Scene&)> build;
};

/// A loaded scene: the objects created while it was built (or later, while it was active).
class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex)
        : engine_(&engine), name_(std::move(name)), buildIndex_(buildIndex) {}

    const std::string& name() const { return name_; }
    /// Index in the build list; -1 for the start-up scene and the scene of objects kept across loads.
    int buildIndex() const { return buildIndex_; }

    /// Creates an object in this scene, under `parent` when given.
    SceneObject* Create(std::string name, Transform* parent = nullptr);

    /// The objects of this scene that have no parent, in creation order.
    std::vector<SceneObject*> GetRootObjects() const;

    Engine& engine() const { return *engine_; }

private:
    Engine* engine_;
    std::string name_;
    int buildIndex_;
};

} // namespace engine
