/*
 * Exercises the car's development shortcuts in a headless stage, both through injected key presses
 * and through direct calls on the component. Results are read back from the car as merge levels,
 * part count and speed multiplier. Each test first waits until the car is placed, because the
 * starting parts it counts from exist only then.
 */
#include "game/car/CarDevControls.h"
#include "engine/input/Input.h"
#include "engine/log/LogCapture.h"
#include "tests/game/car/CarFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using game::CarDevControls;
using game::test::CarStage;
using game::test::CarStageOptions;
using game::test::SmallStage;

namespace {

// The release gets a frame of its own, so the key is up again before the next press is injected.
void PressKey(CarStage& s, Key key) {
    Input::InjectKey(key, true);
    s.host.Step();
    Input::InjectKey(key, false);
    s.host.Step();
}

TEST(CarDevControls, KeysAddMergeAndBuySpeedInADevelopmentBuild) {
    CarStage s(SmallStage(), game::test::SmallCatalog(), CarStageOptions{.developmentBuild = true});
    s.WaitUntilPlaced();
    ASSERT_NE(s.car->GetComponent<CarDevControls>(), nullptr);
    PressKey(s, Key::P);
    // Levels() skips the first two parts, so {0, 0} means four parts: the three the car starts
    // with plus the one just added.
    EXPECT_EQ(s.Levels(), (std::vector<int32_t>{0, 0}));
    PressKey(s, Key::M);
    EXPECT_EQ(s.Levels(), (std::vector<int32_t>{1}));
    PressKey(s, Key::S);
    EXPECT_EQ(s.car->GetMoveSpeedMultiplier(), 2);
}

TEST(CarDevControls, AReleaseBuildHasNoUpgradeKeys) {
    CarStage s(SmallStage());
    s.WaitUntilPlaced();
    EXPECT_EQ(s.car->GetComponent<CarDevControls>(), nullptr);
    // Even one added by hand ignores the keys when told it is a release build.
    auto* controls = s.car->sceneObject().AddComponent<CarDevControls>(false);
    PressKey(s, Key::P);
    PressKey(s, Key::S);
    EXPECT_EQ(s.Levels(), (std::vector<int32_t>{0}));
    EXPECT_EQ(s.car->GetMoveSpeedMultiplier(), 1);
    EXPECT_TRUE(controls->AddPart()); // the operations themselves still work
    EXPECT_EQ(s.Levels(), (std::vector<int32_t>{0, 0}));
}

TEST(CarDevControls, TheOperationsMakeTheChecksTheButtonsMake) {
    CarStage s(SmallStage(), game::test::SmallCatalog(), CarStageOptions{.developmentBuild = true});
    s.WaitUntilPlaced();
    auto* controls = s.car->GetComponent<CarDevControls>();
    // The car starts with three parts, so a limit of 4 leaves room for exactly one AddPart before
    // the next is refused.
    s.car->maxCarParts = 4;
    LogCapture log;
    EXPECT_FALSE(controls->MergeParts()); // a single mergeable part
    EXPECT_TRUE(controls->AddPart());
    EXPECT_FALSE(controls->AddPart()); // full
    EXPECT_EQ(s.Parts().size(), 4u);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "CarDevControls | the car is full"));
    EXPECT_TRUE(controls->MergeParts());
    EXPECT_TRUE(controls->BuySpeed());
    EXPECT_EQ(s.Levels(), (std::vector<int32_t>{1}));
}

} // namespace
