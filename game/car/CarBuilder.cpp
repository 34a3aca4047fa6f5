#include "game/car/CarBuilder.h"

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/scene/Scene.h"
#include "game/car/CarController.h"
#include "game/car/CarDevControls.h"
#include "game/car/CarModels.h"

#include <memory>

namespace game {

namespace {

/// Spin of the hammers in degrees per second at the base speed.
constexpr float HAMMER_ROT_SPEED = 720;

} // namespace

CarController* BuildCar(engine::SceneObject& root, bool developmentBuild) {
    // The controller gathers its parts when it wakes, so nothing wakes before the whole car is built (a
    // scene build holds the wakes back already; a car built into a running scene needs its own batch).
    const engine::Engine::AwakeBatch batch(engine::Engine::Current());
    auto* car = root.AddComponent<CarController>(developmentBuild);
    car->carPartTemplate = MakeCarPartTemplate(HAMMER_ROT_SPEED);
    car->carAddEffect = MakeCarAddEffectTemplate();

    auto material = std::make_shared<engine::Material>(engine::Shader::TOON_OPAQUE);
    material->name = "CarFixedParts";
    BuildFixedCarPart(*engine::SceneObject::Create("CarFront", &root.transform()), BuildFrontPartMesh(),
                      material);
    BuildFixedCarPart(*engine::SceneObject::Create("CarEngine", &root.transform()), BuildSecondPartMesh(),
                      material);
    engine::SceneObject* wagon = engine::SceneObject::Create(car->carPartTemplate.name, &root.transform());
    car->carPartTemplate.build(*wagon);

    if (developmentBuild) {
        root.AddComponent<CarDevControls>(true);
    }
    return car;
}

} // namespace game
