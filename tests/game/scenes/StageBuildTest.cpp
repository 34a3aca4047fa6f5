/*
 * Builds a small stage through the harness and checks that the car, the pile, the exchange station
 * and the HUD buttons are connected, then taps the buttons with injected touches and reads the
 * effect on the car and the pile. The taps share one stage and one gold balance and depend on
 * their order: a part has to be bought before there is a pair to merge. A death test covers an
 * installer list with a gap in it.
 */
#include "game/scenes/StageBuild.h"

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/car/CarController.h"
#include "game/collect/CollectableHandler.h"
#include "game/collect/ExchangeManager.h"
#include "game/collect/StackController.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/ending/GameCanvasManager.h"
#include "game/roads/RoadManager.h"
#include "game/upgrades/AddButtonManager.h"
#include "game/upgrades/CapacityButtonManager.h"
#include "game/upgrades/MergeButtonManager.h"
#include "game/upgrades/SpeedButtonManager.h"
#include "tests/game/scenes/StageFixtures.h"
#include "tests/support/StageHarness.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using test::StageHarness;

/// Breakables that stand through every test, so the road keeps its first loop.
BreakableCatalog SturdyCatalog() {
    BreakableCatalog catalog = test::SmallCatalog();
    for (BreakableKindDef& kind : catalog.kinds) {
        // The small catalog's healths run from 8 to 80, so this value puts breaking out of reach
        // within a test's few frames.
        kind.maxHealth = 1e9f;
    }
    return catalog;
}

/// A tap on the button's centre, through input and the interface, as a player taps.
void Tap(StageHarness& s, const engine::Component& button) {
    const engine::Rect rect = engine::RectTransform::Of(button.sceneObject()).ScreenRect();
    const engine::Vector2 centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
    // Both injected events use the same touch id, so the release belongs to this press.
    engine::Input::InjectTouch(3, engine::TouchPhase::Began, centre);
    // The press gets a frame of its own, so the press and the release fall in different frames.
    s.host.Step();
    engine::Input::InjectTouch(3, engine::TouchPhase::Ended, centre);
    s.host.StepFrames(2);
}

TEST(StageBuild, TheGamesInstallersConnectEveryButtonTheStationAndThePile) {
    StageHarness s(test::SmallStage(), SturdyCatalog());
    ASSERT_TRUE(s.objects().ok());
    ASSERT_TRUE(s.StepUntilReady());
    s.host.StepFrames(3); // the buttons' first state comes one frame after the stage is ready

    CarController* car = s.build.car.Get();
    CollectableHandler* pile = s.build.pile.Get();
    ASSERT_NE(car, nullptr);
    ASSERT_NE(pile, nullptr);
    EXPECT_EQ(CarController::instance.Get(), car);
    EXPECT_TRUE(car->partsPlaced());
    ASSERT_NE(ExchangeManager::instance.Get(), nullptr);
    EXPECT_EQ(ExchangeManager::instance->collectableHandler(), pile) << "the station takes this car's pile";
    // The station and the pile must hold two different stacks; sharing one would mix what is
    // carried with what is handed in.
    EXPECT_NE(ExchangeManager::instance->stackController(), pile->stackController());
    EXPECT_NE(GameCanvasManager::instance.Get(), nullptr) << "the end panel can hide the HUD";
    ASSERT_TRUE(s.build.hudBottomPanel);
    // The assertion inside ends the test at the first missing manager, before its transform is
    // used.
    for (const engine::Component* button : std::initializer_list<const engine::Component*>{
             AddButtonManager::instance.Get(), MergeButtonManager::instance.Get(),
             SpeedButtonManager::instance.Get(), CapacityButtonManager::instance.Get()}) {
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->transform().IsChildOf(s.build.hudBottomPanel->transform()));
    }

    ResourceController* gold = ResourceManager::instance->GetResource(ResourceType::Gold);
    // The taps below are paid from this gold, so it must cover all four purchases; the last line
    // checks that some of it was spent.
    gold->ModifyResource(10000);
    s.host.Step();

    // Serves as the reference twice: buying gives parts + 1, and merging two parts into one brings
    // the count back to parts.
    const size_t parts = car->GetCarParts().size();
    Tap(s, *AddButtonManager::instance);
    EXPECT_EQ(car->GetCarParts().size(), parts + 1) << "a bought part is on the car";

    Tap(s, *MergeButtonManager::instance);
    EXPECT_EQ(car->GetCarParts().size(), parts) << "the two level-0 parts became one";

    const float speed = car->GetMoveSpeedMultiplier();
    Tap(s, *SpeedButtonManager::instance);
    EXPECT_GT(car->GetMoveSpeedMultiplier(), speed);

    // Read before the tap, so the check can demand a rise of exactly one stackIncreaseAmount.
    const int32_t capacity = pile->stackController()->maxStackCount;
    Tap(s, *CapacityButtonManager::instance);
    EXPECT_EQ(pile->stackController()->maxStackCount, capacity + pile->stackIncreaseAmount);
    EXPECT_LT(gold->GetResource(), 10000);
}

// The list goes from the grid straight to the collection and leaves out InstallCar, so the run
// must end with a message that names both installers.
TEST(StageBuildDeathTest, AnInstallerMissingTheOneBeforeItSaysWhich) {
    // In this style the child process runs the test binary again from the start, instead of
    // continuing from a fork of a process that may hold threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            StageHarness s(test::SmallStage(), SturdyCatalog(),
                           {&InstallCore, &InstallGrid, &InstallCollection});
        },
        "InstallCollection needs the car of InstallCar");
}

} // namespace
} // namespace game
