#pragma once

#include "engine/core/Ref.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceType.h"
#include "game/toolkit/SingletonComponent.h"

#include <map>
#include <string>
#include <vector>

namespace game {

/// The scene's registry of currencies: the controllers among its children, one per type.
class ResourceManager : public SingletonComponent<ResourceManager> {
public:
    /// The controller of resourceType (where two share a type, the later in child order); none, with an
    /// error logged, when the scene has no controller of that type.
    ResourceController* GetResource(ResourceType resourceType);
    /// The icon sprite of that type's controller; empty (with the error of GetResource) without one.
    std::string GetResourceSprite(ResourceType resourceType);

protected:
    void Awake() override;

private:
    /// Finds every controller among the children, inactive ones included, and rebuilds the dictionary.
    void CollectControllers();

    std::vector<engine::Ref<ResourceController>> resourceControllers_;
    std::map<ResourceType, engine::Ref<ResourceController>> resourceDict_;
};

} // namespace game
