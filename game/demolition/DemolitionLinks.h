#pragma once

#include "engine/core/Engine.h"
#include "engine/events/Event.h"
#include "engine/math/Vector3.h"
#include "game/grid/CollectableMeshType.h"

#include <cstdint>
#include <functional>

namespace game {

class RoadElement;

/// Where a breakable's hits reach the parts of the game that collect and pay: the collectables on the
/// road, the income stat, the gold counter and the piggy bank. Each outlet forwards to the operation its
/// owner names (given beside it); the owner fills it in when it starts, and until then the outlet does
/// what the game does without that part (nothing spawned, no buff, no payment). One per engine context,
/// so each test gets fresh outlets.
class DemolitionLinks : public engine::EngineModule {
public:
    /// The current context's links.
    static DemolitionLinks& Current() { return engine::Engine::Current().GetOrAddModule<DemolitionLinks>(); }

    // --- Outlets ---

    /// CollectableManager::SpawnCollectable(collectableType, spawnPos, targetRoad, spawnAmount,
    /// collectablePrice): throws spawnAmount pieces onto targetRoad (none without a road).
    std::function<void(CollectableMeshType collectableType, const engine::Vector3& spawnPos,
                       RoadElement* targetRoad, int32_t spawnAmount, int32_t collectablePrice)>
        spawnCollectable;
    /// StatManager::GetStat(baseValue, IncomeStat): the income with the running buffs.
    std::function<float(float baseValue)> getIncomeStat;
    /// ResourceManager::GetResource(Gold)->AddScatteredResource(amount, worldPos, iconCount, scatterScale,
    /// no callback): gold flies from worldPos to the counter and is added.
    std::function<void(int32_t amount, const engine::Vector3& worldPos, int32_t iconCount,
                       float scatterScale)>
        addScatteredGold;
    /// PiggyBankPopUp::AddGoldPiggyBank(receivedGold).
    std::function<void(int32_t receivedGold)> addGoldPiggyBank;

    // --- Calls ---

    void SpawnCollectable(CollectableMeshType collectableType, const engine::Vector3& spawnPos,
                          RoadElement* targetRoad, int32_t spawnAmount, int32_t collectablePrice) const {
        if (spawnCollectable) {
            spawnCollectable(collectableType, spawnPos, targetRoad, spawnAmount, collectablePrice);
        }
    }
    /// The base value unchanged while no stat owner is linked.
    float GetIncomeStat(float baseValue) const {
        return getIncomeStat ? getIncomeStat(baseValue) : baseValue;
    }
    void AddScatteredGold(int32_t amount, const engine::Vector3& worldPos, int32_t iconCount,
                          float scatterScale) const {
        if (addScatteredGold) {
            addScatteredGold(amount, worldPos, iconCount, scatterScale);
        }
    }
    void AddGoldPiggyBank(int32_t receivedGold) const {
        if (addGoldPiggyBank) {
            addGoldPiggyBank(receivedGold);
        }
    }

    // --- Events ---

    /// The static AddedResourceAmountEvent of the coin breakables, kept per context.
    engine::Event<int32_t> addedResourceAmountEvent;
};

} // namespace game
