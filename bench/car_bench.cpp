// Cost of one frame of a stage with the car driving through it: a dense city of 500 breakables round a
// road loop of 76 cells, the car at 3 parts and at 60 parts, against the same stage with no car. The
// breakables are too sturdy to fall, so every frame does the same work: the car moves its parts, each
// hammer sweeps its stretch with probes and hits what stands beside the road.
#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"
#include "game/car/CarBuilder.h"
#include "game/car/CarController.h"
#include "game/economy/BuffManager.h"
#include "game/economy/StatManager.h"
#include "game/flow/GameManager.h"
#include "game/grid/GridManager.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/presentation/InputManager.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadManager.h"
#include "game/scenes/StageBuild.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr int32_t GRID_SIDE = 30;
constexpr int32_t CENTRE_SIDE = 20;

game::StageDef DenseStage() {
    std::vector<std::string> map(GRID_SIDE, std::string(GRID_SIDE, 'A'));
    const int32_t ring = (GRID_SIDE - CENTRE_SIDE) / 2;
    for (int32_t row = ring; row < GRID_SIDE - ring; ++row) {
        map[static_cast<size_t>(row)] = std::string(static_cast<size_t>(ring), 'A') +
                                        std::string(static_cast<size_t>(CENTRE_SIDE), '.') +
                                        std::string(static_cast<size_t>(ring), 'A');
    }
    game::LevelGridDataSO table{.name = "Dense_LayerData"};
    for (int32_t layer = 1; layer <= ring; ++layer) {
        table.gridLayerData.push_back({layer, 1.0f, 1.0f});
    }
    return {.name = "Dense",
            .theme = game::DebrisSet::Plain,
            .gridSide = GRID_SIDE,
            .centreSide = CENTRE_SIDE,
            .legend = {{"A", "house_blue"}, {"t", "tree_green"}},
            .map = std::move(map),
            .levelGridData = std::move(table)};
}

game::BreakableCatalog SturdyCatalog() {
    return {.kinds = {{.id = "house_blue", .maxHealth = 1e12f}, {.id = "tree_green", .maxHealth = 1e12f}}};
}

void InstallServices(game::StageBuild& build) {
    Scene& scene = build.scene;
    scene.Create("StatManager")->AddComponent<game::StatManager>();
    scene.Create("BuffManager")->AddComponent<game::BuffManager>();
    scene.Create("InputManager")->AddComponent<game::InputManager>();
}

/// Builds the stage, with the car at `parts` parts driving by itself at full speed, or with no car at 0.
void BuildDrivingStage(HeadlessHost& host, int32_t parts, benchmark::State& state) {
    // Sixty idle shakes and the hits' flashes and shakes: room made once rather than grown mid-run.
    Tween::SetCapacity(512, 64);
    std::vector<game::StageInstaller> managers{&game::InstallCore, &InstallServices, &game::InstallGrid,
                                               &game::InstallRoadLoop};
    if (parts > 0) {
        managers.emplace_back(&game::InstallCar);
    }
    const game::StageDef stage = DenseStage();
    const game::BreakableCatalog catalog = SturdyCatalog();
    const game::StageSceneObjects objects =
        game::BuildStage(host.engine().activeScene(), stage, catalog, managers).objects;
    if (!objects.ok()) {
        state.SkipWithError("the dense stage was refused");
        return;
    }
    game::PathManager* path = game::PathManager::instance.Get();
    if (path == nullptr || !host.StepUntil(&game::RoadManager::IsStageReady, 30)) {
        state.SkipWithError("no road loop");
        return;
    }
    game::GameManager::instance->StartGame();
    if (parts == 0) {
        return;
    }
    game::CarController* car = game::CarController::instance.Get();
    if (!host.StepUntil([car] { return car->partsPlaced(); }, 30)) {
        state.SkipWithError("the car was never placed");
        return;
    }
    // Levels falling from 6 to 0 along the car, as a long game leaves them.
    while (static_cast<int32_t>(car->GetCarParts().size()) < parts) {
        const int32_t remaining = parts - static_cast<int32_t>(car->GetCarParts().size());
        car->SpawnNewCarPart(remaining / 9);
    }
    car->autoMove = true;
    host.StepSeconds(2); // full speed, every part started
}

void BM_StageFrameWithCar(benchmark::State& state) {
    HeadlessHost host;
    const auto parts = static_cast<int32_t>(state.range(0));
    BuildDrivingStage(host, parts, state);
    for (auto _ : state) {
        host.Step();
    }
    if (parts > 0) {
        const game::CarController* car = game::CarController::instance.Get();
        state.counters["parts"] = static_cast<double>(car->GetCarParts().size());
        state.counters["speed"] = car->GetCarSpeed();
    }
    state.counters["loop_cells"] = static_cast<double>(game::PathManager::instance->path().size());
}

BENCHMARK(BM_StageFrameWithCar)->Arg(0)->Arg(3)->Arg(60)->Unit(benchmark::kMicrosecond);

} // namespace
