#include "game/economy/ResourceManager.h"

#include "engine/core/SceneObject.h"
#include "game/services/Logger.h"

namespace game {

void ResourceManager::Awake() {
    SingletonComponent<ResourceManager>::Awake();
    if (IsStray()) {
        return;
    }
    CollectControllers();
}

void ResourceManager::CollectControllers() {
    resourceControllers_.clear();
    resourceDict_.clear();
    for (ResourceController* controller : sceneObject().GetComponentsInChildren<ResourceController>(true)) {
        resourceControllers_.emplace_back(controller);
        // Later children overwrite earlier ones of the same type.
        resourceDict_[controller->resourceType()] = controller;
    }
}

ResourceController* ResourceManager::GetResource(ResourceType resourceType) {
    auto found = resourceDict_.find(resourceType);
    if (found == resourceDict_.end() || found->second.Get() == nullptr) {
        // Controllers added after the registry woke (built in code rather than with the scene) are
        // picked up on first use.
        CollectControllers();
        found = resourceDict_.find(resourceType);
    }
    if (found == resourceDict_.end() || found->second.Get() == nullptr) {
        NamedLogger("ResourceManager")
            .LogError("no controller for resource " + ResourceTypeName(resourceType));
        return nullptr;
    }
    return found->second.Get();
}

std::string ResourceManager::GetResourceSprite(ResourceType resourceType) {
    const ResourceController* controller = GetResource(resourceType);
    return controller != nullptr ? controller->iconSprite() : std::string{};
}

} // namespace game
