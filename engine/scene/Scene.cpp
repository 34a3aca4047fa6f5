/*
 * Passes object creation and root lookup on to the engine together with this scene, which holds no
 * object list itself.
 */
#include "engine/scene/Scene.h"

#include "engine/core/Engine.h"

namespace engine {

SceneObject* Scene::Create(std::string name, Transform* parent) {
    return engine_->CreateObject(std::move(name), parent, this);
}

std::vector<SceneObject*> Scene::GetRootObjects() const {
    return engine_->RootObjectsOf(this);
}

} // namespace engine
