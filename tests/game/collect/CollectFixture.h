#pragma once

#include "engine/audio/AudioSynth.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "game/car/CarBuilder.h"
#include "game/car/CarController.h"
#include "game/car/CarPart.h"
#include "game/collect/CollectableController.h"
#include "game/collect/CollectableHandler.h"
#include "game/collect/CollectableJobHandler.h"
#include "game/collect/CollectableManager.h"
#include "game/collect/CollectionBuilder.h"
#include "game/collect/ExchangeManager.h"
#include "game/collect/StackController.h"
#include "game/economy/BuffManager.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/economy/StatManager.h"
#include "game/flow/GameManager.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridManager.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/presentation/AudioManager.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadElement.h"
#include "game/roads/RoadLoopBuilder.h"
#include "game/roads/RoadManager.h"
#include "game/scenes/StageScene.h"
#include "tests/game/car/CarFixture.h"
#include "tests/game/scenes/StageFixtures.h"
#include "tests/support/StageHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game::test {

struct CollectStageOptions {
    /// Where saves go; empty: nothing is saved.
    std::string dataFolder{};
    /// Add an AudioManager whose coin and drop sounds last a second (so a test sees each start).
    bool withAudio = false;
};

/// A built stage with the whole collection loop: saver and game manager, grid, road loop, stats and
/// buffs, a gold counter, the car, then the collection installer, in its own headless context. The level
/// is not started, so the car stays wherever a test puts its front; breakables are sturdy by default so
/// the road keeps its first loop (SmallStage: the loop runs round the inside of the 4 x 4 centre).
class CollectStage : public StageHarness {
public:
    explicit CollectStage(const StageDef& stage = SmallStage(),
                          const BreakableCatalog& catalog = CatalogWithHealth(100000),
                          CollectStageOptions options = {})
        : StageHarness(stage, catalog,
                       {&InstallCore, &InstallGrid, &InstallRoadLoop,
                        [options](StageBuild& build) { InstallServices(build, options); }, &InstallCar,
                        &InstallCollection},
                       {.dataFolder = options.dataFolder}),
          options(std::move(options)), objects(build.objects) {
        car = CarController::instance.Get();
        path = PathManager::instance.Get();
        roads = RoadManager::instance.Get();
        grid = GridManager::instance.Get();
        game = GameManager::instance.Get();
        saver = LevelProgressSaver::instance.Get();
        buffs = BuffManager::instance.Get();
        audio = AudioManager::instance.Get();
        manager = CollectableManager::instance.Get();
        jobs = CollectableJobHandler::instance.Get();
        exchange = ExchangeManager::instance.Get();
        gold = ResourceManager::instance.Get() != nullptr
                   ? ResourceManager::instance->GetResource(ResourceType::Gold)
                   : nullptr;
        if (car != nullptr) {
            handler = car->sceneObject().GetComponentInChildren<CollectableHandler>(true);
        }
        if (handler != nullptr) {
            carStack = handler->stackController();
        }
    }

    CollectStageOptions options;
    const StageSceneObjects& objects;
    CarController* car = nullptr;
    PathManager* path = nullptr;
    RoadManager* roads = nullptr;
    GridManager* grid = nullptr;
    GameManager* game = nullptr;
    LevelProgressSaver* saver = nullptr;
    BuffManager* buffs = nullptr;
    AudioManager* audio = nullptr;
    CollectableManager* manager = nullptr;
    CollectableJobHandler* jobs = nullptr;
    ExchangeManager* exchange = nullptr;
    ResourceController* gold = nullptr;
    CollectableHandler* handler = nullptr;
    StackController* carStack = nullptr;

    /// Steps until the car stands on the path and the pieces and the pile are restored, then lets the
    /// station settle beside its road.
    void WaitUntilReady() {
        ASSERT_NE(car, nullptr);
        ASSERT_NE(handler, nullptr);
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(host.StepUntil(
            [this] { return car->partsPlaced() && handler->loaded() && manager->restored(); }, 60));
        host.StepSeconds(0.3);
    }

    // --- The car ---

    CarPart& Front() const { return *car->GetCarParts().front(); }
    /// Puts the car's front at `position` (the level is not running, so it stays there).
    void PlaceFront(const engine::Vector3& position) const { Front().PlaceAt(position); }
    /// Puts `prices.size()` pieces on the car's pile as pick-ups do.
    void LoadCar(const std::vector<int32_t>& prices) const {
        for (const int32_t price : prices) {
            CollectableController* piece =
                manager->RequestCollectable(CollectableMeshType::BuildingRed, price);
            ASSERT_NE(piece, nullptr);
            piece->LoadCollected();
            handler->AddStackElement(piece);
        }
    }

    // --- The grid ---

    RoadElement* RoadAt(engine::Vector2Int cell) const {
        const GridCell* found = objects.CellAt(cell);
        return found != nullptr ? dynamic_cast<RoadElement*>(found->GetCellElement()) : nullptr;
    }
    /// The world position of a cell's centre.
    engine::Vector3 WorldOf(engine::Vector2Int cell) const { return grid->GetWorldPos(cell); }
    /// Throws `count` blue pieces of `price` from the centre of the road cell `cell` onto its road.
    void SpawnOnRoad(engine::Vector2Int cell, int32_t count, int32_t price) const {
        manager->SpawnCollectable(CollectableMeshType::BuildingBlue, WorldOf(cell), RoadAt(cell), count,
                                  price);
    }

private:
    static void InstallServices(StageBuild& build, const CollectStageOptions& options) {
        engine::Scene& scene = build.scene;
        scene.Create("StatManager")->AddComponent<StatManager>();
        scene.Create("BuffManager")->AddComponent<BuffManager>();
        engine::SceneObject* resources = scene.Create("Resources");
        resources->AddComponent<ResourceManager>();
        scene.Create("Gold", &resources->transform())->AddComponent<ResourceController>(ResourceType::Gold);
        if (options.withAudio) {
            const auto tone = [](const char* name) {
                return engine::AudioSynth::Tone(name, {.frequency = 440, .duration = 1.0f, .amplitude = 0.5f},
                                                8000);
            };
            using Effect = AudioManager::SoundEffectType;
            scene.Create("AudioManager")
                ->AddComponent<AudioManager>(std::vector<AudioManager::AudioData>{
                    {.clip = tone("Coin"), .soundType = Effect::Coin},
                    {.clip = tone("Drop"), .soundType = Effect::CollectableDrop}});
        }
    }
};

} // namespace game::test
