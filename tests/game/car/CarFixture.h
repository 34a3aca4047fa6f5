#pragma once

#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "game/car/BreakableHandler.h"
#include "game/car/CarBuilder.h"
#include "game/car/CarController.h"
#include "game/car/CarPart.h"
#include "game/car/MergeableCarPart.h"
#include "game/demolition/BreakableObject.h"
#include "game/economy/BuffManager.h"
#include "game/economy/StatManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameStarter.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridManager.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/InputManager.h"
#include "game/presentation/SoundLibrary.h"
#include "game/presentation/TouchSurface.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadLoopBuilder.h"
#include "game/roads/RoadManager.h"
#include "game/scenes/StageBuild.h"
#include "game/scenes/StageScene.h"
#include "tests/game/grid/GridManagerFixture.h"
#include "tests/game/scenes/StageFixtures.h"
#include "tests/support/StageHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace game::test {

/// SmallCatalog with every kind's health set to `health` (sturdy breakables keep the road as it is).
inline BreakableCatalog CatalogWithHealth(float health) {
    BreakableCatalog catalog = SmallCatalog();
    for (BreakableKindDef& kind : catalog.kinds) {
        kind.maxHealth = health;
    }
    return catalog;
}

struct CarStageOptions {
    /// Where saves go; empty: nothing is saved.
    std::string dataFolder{};
    bool developmentBuild = false;
    /// Add an AudioManager with the game's sounds.
    bool withAudio = false;
    /// Start the level as soon as the car stands on the path (otherwise the test taps).
    bool startLevel = true;
};

/// A built stage with everything the car meets in play: the level-progress saver and game manager, the
/// breakables under the grid manager, the road loop, stats and buffs, input over a full-screen play area
/// and the car itself (installed after the input, as in the game), each in its own headless context.
class CarStage : public StageHarness {
public:
    explicit CarStage(const StageDef& stage, const BreakableCatalog& catalog = SmallCatalog(),
                      CarStageOptions options = {})
        : StageHarness(stage, catalog,
                       {&InstallCore, &InstallGrid, &InstallRoadLoop,
                        [options](StageBuild& build) { InstallServices(build, options); }, &InstallCar},
                       {.dataFolder = options.dataFolder, .stage = {.dev = options.developmentBuild}}),
          options(options), objects(build.objects) {
        car = CarController::instance.Get();
        path = PathManager::instance.Get();
        roads = RoadManager::instance.Get();
        grid = GridManager::instance.Get();
        game = GameManager::instance.Get();
        input = InputManager::instance.Get();
        buffs = BuffManager::instance.Get();
        audio = AudioManager::instance.Get();
    }

    CarStageOptions options;
    const StageSceneObjects& objects;
    CarController* car = nullptr;
    PathManager* path = nullptr;
    RoadManager* roads = nullptr;
    GridManager* grid = nullptr;
    GameManager* game = nullptr;
    InputManager* input = nullptr;
    BuffManager* buffs = nullptr;
    AudioManager* audio = nullptr;

    static constexpr int FINGER = 0;
    static constexpr engine::Vector2 PLAY_POINT{270, 480};

    /// Steps until the car stands on the path with its record restored, then starts the level if asked.
    void WaitUntilPlaced() {
        ASSERT_NE(car, nullptr);
        ASSERT_TRUE(host.StepUntil([this] { return car->partsPlaced(); }, 30));
        if (options.startLevel) {
            game->StartGame();
        }
    }
    /// Puts a finger on the play area and runs the frame that applies it.
    void PressFinger() {
        engine::Input::InjectTouch(FINGER, engine::TouchPhase::Began, PLAY_POINT);
        host.Step();
    }
    void ReleaseFinger() {
        engine::Input::InjectTouch(FINGER, engine::TouchPhase::Ended, PLAY_POINT);
        host.Step();
    }

    // --- The car ---

    const std::vector<engine::Ref<CarPart>>& Parts() const { return car->GetCarParts(); }
    MergeableCarPart* Mergeable(size_t index) const {
        return dynamic_cast<MergeableCarPart*>(Parts().at(index).Get());
    }
    /// The merge levels from index 2 on.
    std::vector<int32_t> Levels() const {
        std::vector<int32_t> levels;
        for (size_t i = 2; i < Parts().size(); ++i) {
            levels.push_back(Mergeable(i)->GetMergeLevel());
        }
        return levels;
    }
    /// Gives the car exactly these mergeable levels (non-increasing), spawning parts as a loaded record does.
    void SetLevels(const std::vector<int32_t>& levels) {
        ASSERT_LE(Parts().size(), levels.size() + 2) << "the car already has more parts";
        car->saveData.speedMultiplier = car->moveSpeedMultiplier;
        car->saveData.mergelevels = levels;
        car->Load();
        ASSERT_EQ(Levels(), levels);
    }
    /// The tail's path point.
    float TailPathPoint() const {
        const float count = static_cast<float>(path->path().size());
        float tail =
            path->currentPathPoint() - path->pathDelayOffset * static_cast<float>(Parts().size() - 1);
        while (tail < 0) {
            tail += count;
        }
        return tail;
    }

    // --- The grid ---

    BreakableObject* BreakableIn(engine::Vector2Int cell) const { return BreakableAt(objects, cell); }
    /// The cell on the left of travel at road entry `k`.
    engine::Vector2Int LeftOfRoad(size_t k) const {
        const auto& loop = roads->roads();
        const engine::Vector2Int here = loop[k]->gridPosition();
        const engine::Vector2Int d = loop[(k + 1) % loop.size()]->gridPosition() - here;
        return here + engine::Vector2Int{-d.y, d.x};
    }
    /// Whether road entries k - 1, k and k + 1 lie on one line.
    bool IsStraight(size_t k) const {
        const auto& loop = roads->roads();
        const size_t n = loop.size();
        const engine::Vector2Int a = loop[(k + n - 1) % n]->gridPosition();
        const engine::Vector2Int b = loop[k]->gridPosition();
        const engine::Vector2Int c = loop[(k + 1) % n]->gridPosition();
        return b - a == c - b;
    }

private:
    static void InstallServices(StageBuild& build, const CarStageOptions& options) {
        engine::Scene& scene = build.scene;
        scene.Create("StatManager")->AddComponent<StatManager>();
        scene.Create("BuffManager")->AddComponent<BuffManager>();
        if (options.withAudio) {
            scene.Create("AudioManager")->AddComponent<AudioManager>(SoundLibrary::MakeAudioData(8000));
        }
        scene.Create("InputManager")->AddComponent<InputManager>();
        engine::SceneObject* canvas = scene.Create("PlayAreaCanvas");
        canvas->AddComponent<engine::Canvas>()->sortingOrder = -100;
        engine::RectTransform::Of(*canvas);
        engine::SceneObject* surface = scene.Create("PlayArea", &canvas->transform());
        engine::RectTransform& rect = engine::RectTransform::Of(*surface);
        rect.SetAnchors({0, 0}, {1, 1});
        rect.SetSizeDelta({0, 0});
        surface->AddComponent<engine::Image>()->SetColor(engine::Color{1, 1, 1, 0});
        surface->AddComponent<TouchSurface>();
        if (!options.startLevel) {
            surface->AddComponent<GameStarter>(); // the first tap starts the level, as in the game
        }
    }
};

} // namespace game::test
