#pragma once

#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/log/LogCapture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "game/car/CarBuilder.h"
#include "game/car/CarController.h"
#include "game/car/MergeableCarPart.h"
#include "game/economy/BuffManager.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/economy/StatManager.h"
#include "game/flow/GameManager.h"
#include "game/grid/GridManager.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/InputManager.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadLoopBuilder.h"
#include "game/scenes/StageBuild.h"
#include "game/scenes/StageScene.h"
#include "game/upgrades/AddButtonManager.h"
#include "game/upgrades/CapacityButtonManager.h"
#include "game/upgrades/EconomyContent.h"
#include "game/upgrades/MergeButtonManager.h"
#include "game/upgrades/RemoteEconomyDataFetcher.h"
#include "game/upgrades/SpeedButtonManager.h"
#include "game/upgrades/UpgradeButtonBuilder.h"
#include "tests/game/scenes/StageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace game::test {

/// Prices the tests count on, whatever the designer's numbers: the first add, merge, speed and capacity
/// levels cost 20, 30, 24 and 20.
inline EconomyContent TestEconomy() {
    EconomyContent content = BuiltInEconomyContent();
    content.records = {{.name = "AddEconomy", .cost = 10, .multiplier = 1},
                       {.name = "MergeEconomy", .cost = 15, .multiplier = 1},
                       {.name = "SpeedEconomy", .cost = 12, .multiplier = 1},
                       {.name = "CapacityEconomy", .cost = 10, .multiplier = 1}};
    return content;
}

struct UpgradeStageOptions {
    /// Where saves go; empty: nothing is written.
    std::string dataFolder{};
    /// The prices and feedback the buttons are built with.
    EconomyContent content = TestEconomy();
    /// Put a remote economy fetcher in the entry scene first.
    bool withFetcher = false;
    /// Build the game's HUD and install the buttons into it as the game does (InstallHud, InstallUpgrades);
    /// otherwise the buttons build their own strip and the fixture its own gold counter.
    bool withHud = false;
};

/// A built stage with what the upgrade buttons meet in play: the level-progress saver, the road and the
/// car, a Gold controller under the resource manager, an audio manager without sounds (so each sound asked
/// for leaves a warning line to count) and the four buttons, each in its own headless context.
class UpgradeStage {
public:
    explicit UpgradeStage(UpgradeStageOptions options = {})
        : options(std::move(options)),
          host(engine::HeadlessHostConfig{.dataFolder = this->options.dataFolder}) {
        if (this->options.withFetcher) {
            fetcher = engine::SceneObject::Create("RemoteEconomyDataFetcher")
                          ->AddComponent<RemoteEconomyDataFetcher>();
        }
        const bool withHud = this->options.withHud;
        std::vector<StageInstaller> installers{
            &InstallCore, &InstallGrid, &InstallRoadLoop,
            [withHud](StageBuild& build) { InstallServices(build, withHud); }, &InstallCar};
        if (withHud) {
            installers.insert(installers.end(), {&InstallHud, &InstallUpgrades});
        } else {
            installers.emplace_back([this](StageBuild& build) {
                buttons = BuildUpgradeButtons(build.scene, nullptr, this->options.content);
            });
        }
        const StageDef stage = SmallStage();
        const BreakableCatalog catalog = SmallCatalog();
        const StageBuild build =
            BuildStage(host.engine().activeScene(), stage, catalog, installers, &this->options.content);
        objects = build.objects;
        hudBottomPanel = build.hudBottomPanel.Get();
        car = CarController::instance.Get();
        saver = LevelProgressSaver::instance.Get();
        if (ResourceManager* resources = ResourceManager::instance.Get()) {
            gold = resources->GetResource(ResourceType::Gold);
        }
        add = AddButtonManager::instance.Get();
        merge = MergeButtonManager::instance.Get();
        speed = SpeedButtonManager::instance.Get();
        capacity = CapacityButtonManager::instance.Get();
    }

    UpgradeStageOptions options;
    engine::HeadlessHost host;
    RemoteEconomyDataFetcher* fetcher = nullptr;
    StageSceneObjects objects;
    /// The HUD's strip, with `withHud`.
    engine::RectTransform* hudBottomPanel = nullptr;
    UpgradeButtons buttons;
    CarController* car = nullptr;
    LevelProgressSaver* saver = nullptr;
    ResourceController* gold = nullptr;
    AddButtonManager* add = nullptr;
    MergeButtonManager* merge = nullptr;
    SpeedButtonManager* speed = nullptr;
    CapacityButtonManager* capacity = nullptr;

    /// Steps until the car stands on the path and every button has computed its first state.
    void WaitUntilReady() {
        ASSERT_NE(car, nullptr);
        ASSERT_TRUE(add && merge && speed && capacity);
        ASSERT_TRUE(host.StepUntil(
            [this] {
                return car->partsPlaced() && add->startedUp() && merge->startedUp() && speed->startedUp() &&
                       capacity->startedUp();
            },
            60));
    }
    /// Sets the gold total to `amount` (from any total).
    void SetGold(int32_t amount) {
        ASSERT_NE(gold, nullptr);
        const int32_t change = amount - gold->GetResource();
        if (change > 0) {
            gold->ModifyResource(change);
        } else if (change < 0) {
            ASSERT_TRUE(gold->TrySpendResource(-change));
        }
        ASSERT_EQ(gold->GetResource(), amount);
    }
    /// A press as the button's click delivers it.
    template <class T> static void Press(T& button) { button.upgradeButton()->onClick.Invoke(); }
    /// A real tap at the centre of the button's rectangle, through input and the interface.
    void Tap(engine::Component& button) {
        const engine::Rect rect = engine::RectTransform::Of(button.sceneObject()).ScreenRect();
        const engine::Vector2 centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
        engine::Input::InjectTouch(1, engine::TouchPhase::Began, centre);
        host.Step();
        engine::Input::InjectTouch(1, engine::TouchPhase::Ended, centre);
        host.Step();
    }
    /// Gives the car exactly these mergeable levels (non-increasing), as a loaded record does.
    void SetCarLevels(const std::vector<int32_t>& levels) {
        car->saveData.speedMultiplier = car->moveSpeedMultiplier;
        car->saveData.mergelevels = levels;
        car->Load();
    }
    std::vector<int32_t> CarLevels() const {
        std::vector<int32_t> levels;
        const auto& parts = car->GetCarParts();
        for (size_t i = 2; i < parts.size(); ++i) {
            levels.push_back(dynamic_cast<MergeableCarPart*>(parts[i].Get())->GetMergeLevel());
        }
        return levels;
    }

private:
    static void InstallServices(StageBuild& build, bool withHud) {
        engine::Scene& scene = build.scene;
        scene.Create("StatManager")->AddComponent<StatManager>();
        scene.Create("BuffManager")->AddComponent<BuffManager>();
        scene.Create("AudioManager")->AddComponent<AudioManager>();
        scene.Create("InputManager")->AddComponent<InputManager>();
        if (withHud) {
            return; // the HUD brings the gold counter
        }
        engine::SceneObject* registry = scene.Create("ResourceManager");
        scene.Create("Gold", &registry->transform())->AddComponent<ResourceController>(ResourceType::Gold);
        registry->AddComponent<ResourceManager>();
    }
};

/// How many lines asked for the sound `name` that the fixture's audio manager does not have.
inline size_t SoundRequests(const engine::LogCapture& log, std::string_view name) {
    const std::string text = "no sound configured for " + std::string(name);
    const std::vector<std::string> messages = log.Messages();
    return static_cast<size_t>(
        std::count_if(messages.begin(), messages.end(),
                      [&](const std::string& message) { return message.find(text) != std::string::npos; }));
}

} // namespace game::test
