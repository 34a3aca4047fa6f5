#pragma once

#include "engine/core/SceneObject.h"
#include "engine/math/Vector3.h"
#include "game/collect/CollectableManager.h"
#include "game/economy/BuffManager.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/economy/StatManager.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace game::test {

/// One call of CollectableManager::SpawnCollectable.
struct Drop {
    CollectableMeshType type;
    engine::Vector3 spawnPos;
    RoadElement* road;
    int32_t amount;
    int32_t price;
};

/// The stage's collectable manager, recording what the breakables throw instead of spawning it.
class DropRecorder : public CollectableManager {
public:
    std::vector<Drop> drops;

    void SpawnCollectable(CollectableMeshType type, const engine::Vector3& spawnPos, RoadElement* road,
                          int32_t amount, int32_t price) override {
        drops.push_back({type, spawnPos, road, amount, price});
    }

protected:
    void Start() override {} // no record to restore
};

/// One call of ResourceController::AddScatteredResource.
struct ScatteredPayment {
    int32_t amount;
    engine::Vector3 worldPos;
    int32_t iconCount;
    float scatterScale;
};

/// A Gold controller recording the scattered payments made to it, then crediting them as the real one
/// does without a camera.
class GoldRecorder : public ResourceController {
public:
    GoldRecorder() : ResourceController(ResourceType::Gold) {}
    std::vector<ScatteredPayment> scattered;

    void AddScatteredResource(int32_t amount, const engine::Vector3& worldPos, int32_t iconCount,
                              float scatterScale, std::function<void()> callback = {}) override {
        scattered.push_back({amount, worldPos, iconCount, scatterScale});
        AddResource(amount);
        if (callback) {
            callback();
        }
    }
};

/// What a payer meets in a stage: the stats and buffs, and a resource registry whose Gold records its
/// payments, each on its own root object of the current scene. Create before the first frame.
struct PaymentProbes {
    StatManager* stats = nullptr;
    BuffManager* buffs = nullptr;
    GoldRecorder* gold = nullptr;
    DropRecorder* drops = nullptr;

    PaymentProbes() {
        stats = engine::SceneObject::Create("StatManager")->AddComponent<StatManager>();
        buffs = engine::SceneObject::Create("BuffManager")->AddComponent<BuffManager>();
        engine::SceneObject* registry = engine::SceneObject::Create("ResourceManager");
        gold = engine::SceneObject::Create("Gold", &registry->transform())->AddComponent<GoldRecorder>();
        registry->AddComponent<ResourceManager>();
        drops = engine::SceneObject::Create("Collectables")->AddComponent<DropRecorder>();
    }
};

} // namespace game::test
