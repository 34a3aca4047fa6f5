#include "game/collect/CollectionBuilder.h"

#include "engine/core/Engine.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "game/car/CarController.h"
#include "game/car/CarPart.h"
#include "game/collect/CollectableController.h"
#include "game/collect/CollectableHandler.h"
#include "game/collect/CollectableJobHandler.h"
#include "game/collect/CollectableManager.h"
#include "game/collect/CollectableModels.h"
#include "game/collect/ExchangeManager.h"
#include "game/collect/ExchangeModels.h"
#include "game/collect/StackController.h"
#include "game/services/Logger.h"
#include "game/toolkit/PoolingManager.h"

namespace game {

using engine::Vector3;

namespace {

const NamedLogger LOG("CollectInstaller");

/// The layout of both piles: the station takes the car's pile over as it lies, so they match.
constexpr int32_t PILE_ROW = 3;
constexpr int32_t PILE_COLUMN = 2;
constexpr float PILE_SPACING = 0.2f;
constexpr float PILE_Y_SPACING = 0.14f;
/// A piece about half a unit across, its mesh halved on a pile, stands about a fifth of a unit there.
constexpr float PILE_COLLECTABLE_SCALE = 0.8f;
/// Where the car's pile rests on its part: on top of the engine wagon's generator and tank.
constexpr Vector3 CAR_PILE_POSITION{0, 0.6f, 0};

void ConfigurePile(StackController& stack) {
    stack.row = PILE_ROW;
    stack.column = PILE_COLUMN;
    stack.spacing = PILE_SPACING;
    stack.ySpacing = PILE_Y_SPACING;
    stack.collectableScale = PILE_COLLECTABLE_SCALE;
}

/// The layout's origin that centres a layer on its holder.
Vector3 CentredPileOrigin() {
    return {-PILE_SPACING * static_cast<float>(PILE_ROW - 1) / 2, 0,
            -PILE_SPACING * static_cast<float>(PILE_COLUMN - 1) / 2};
}

void BuildStation(engine::Scene& scene, int32_t capacity) {
    engine::SceneObject* station = scene.Create("ExchangeStation");
    const ExchangeStationModel model = BuildExchangeStationModel(station->transform());

    auto* stack = station->AddComponent<StackController>();
    ConfigurePile(*stack);
    stack->maxStackCount = capacity;
    stack->holder = model.stackHolder;
    stack->stackRoot = model.stackRoot;

    auto* exchange = station->AddComponent<ExchangeManager>();
    exchange->carStopPos = model.carStopPos;
    exchange->topMesh = model.topMesh;
    exchange->pc = model.particles;
    exchange->mesh = model.root;
}

} // namespace

std::shared_ptr<PoolRecipe> MakeCollectableRecipe(int32_t startingPoolSize) {
    auto recipe = std::make_shared<PoolRecipe>();
    recipe->name = "Collectable";
    recipe->startingPoolSize = startingPoolSize;
    std::shared_ptr<engine::Material> material = CollectableModels::SharedMaterial();
    recipe->poolableTemplate = {"Collectable", [material](engine::SceneObject& root) {
                                    auto* piece = root.AddComponent<CollectableController>();
                                    engine::SceneObject* mesh =
                                        engine::SceneObject::Create("meshParent", &root.transform());
                                    mesh->AddComponent<engine::MeshFilter>();
                                    mesh->AddComponent<engine::MeshRenderer>(material);
                                    piece->meshParent = &mesh->transform();
                                }};
    return recipe;
}

CollectableHandler* BuildCarPile(engine::SceneObject& carPart) {
    engine::SceneObject* pile = engine::SceneObject::Create("CarPile", &carPart.transform());
    engine::SceneObject* holder = engine::SceneObject::Create("PileHolder", &pile->transform());
    holder->transform().SetLocalPosition(CAR_PILE_POSITION);
    engine::SceneObject* root = engine::SceneObject::Create("PileRoot", &holder->transform());
    root->transform().SetLocalPosition(CentredPileOrigin());

    auto* stack = pile->AddComponent<StackController>();
    ConfigurePile(*stack);
    stack->maxStackCount = CAR_STACK_CAPACITY;
    stack->holder = &holder->transform();
    stack->stackRoot = &root->transform();

    auto* handler = pile->AddComponent<CollectableHandler>();
    handler->stackIncreaseAmount = CAR_STACK_INCREASE_AMOUNT;
    return handler;
}

CollectableHandler* BuildCollection(engine::Scene& scene, PoolingManager& pooling, CarController* car) {
    std::shared_ptr<PoolRecipe> recipe = MakeCollectableRecipe();
    pooling.poolRecipes.push_back(recipe);

    engine::SceneObject* collection = scene.Create("Collectables");
    auto* manager = collection->AddComponent<CollectableManager>();
    manager->collectableRecipe = recipe;
    for (int32_t i = 0; i < COLLECTABLE_MESH_TYPE_COUNT; ++i) {
        const auto type = static_cast<CollectableMeshType>(i);
        manager->collectableMeshDatabase.data.push_back({type, CollectableModels::Meshes(type)});
    }
    collection->AddComponent<CollectableJobHandler>()->collectRange = COLLECT_RANGE;

    // The station's pile holds whatever one car pile brings; its capacity only documents that.
    BuildStation(scene, CAR_STACK_CAPACITY);

    std::vector<CarPart*> parts;
    if (car != nullptr) {
        parts = car->sceneObject().GetComponentsInChildren<CarPart>(true);
    }
    if (parts.size() < 2) {
        LOG.LogError("no car with two fixed parts in the stage: nothing can be picked up");
        return nullptr;
    }
    // The second fixed part never leaves the car, unlike the wagons that merge away.
    return BuildCarPile(parts[1]->sceneObject());
}

} // namespace game
