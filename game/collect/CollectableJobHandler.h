#pragma once

#include "engine/core/Ref.h"
#include "game/toolkit/SingletonComponent.h"

#include <cstdint>
#include <vector>

namespace engine {
class Transform;
}

namespace game {

class CollectableController;
class CollectableHandler;
class StackController;

/// Finds, once a frame, the pieces lying within reach of the car's front and has them picked up, in the
/// order they were registered, for as long as the car's pile has room.
class CollectableJobHandler : public SingletonComponent<CollectableJobHandler> {
public:
    /// Starting capacity of the list of pieces on the roads.
    static constexpr int32_t BUFFER_SIZE = 512;

    // --- Designer values ---

    /// Pick-up radius around the car's front part.
    float collectRange = 1.6f;

    // --- Taken from the car when starting ---

    engine::Ref<engine::Transform> firstCarPart;
    engine::Ref<StackController> carStack;
    engine::Ref<CollectableHandler> collectableHandler;

    /// Adds a piece lying on a road to the end of the list.
    void RegisterCollectable(CollectableController* collectable);
    /// The pieces on the roads, in registration order.
    const std::vector<engine::Ref<CollectableController>>& activeCollectables() const {
        return activeCollectables_;
    }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    /// Takes the car's front part, pile and handler; false while the car lacks one of them.
    bool TakeCar();

    std::vector<engine::Ref<CollectableController>> activeCollectables_;
    bool carMissingReported_ = false;
};

} // namespace game
