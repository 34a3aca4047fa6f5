/*
 * Runs the four upgrade buttons on a headless stage and checks where they sit, what their labels
 * say, that a tap spends gold and adds a car part, and that reloaded content reaches buttons
 * already built. Each test makes its own UpgradeStage and calls WaitUntilReady before reading a
 * button, since the first state is computed in frames after construction. Expected prices come
 * from the content file, from the fixture's TestEconomy or from JSON written by the test.
 */
#include "game/upgrades/UpgradeButtonBuilder.h"
#include "engine/log/LogCapture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/hud/HudBuilder.h"
#include "tests/game/upgrades/UpgradeFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace engine;
using game::EconomyContent;
using game::LoadEconomyContent;
using game::test::UpgradeStage;
using game::test::UpgradeStageOptions;

namespace {

/// The texts of the labels under `object`, in hierarchy order.
std::vector<std::string> Labels(const SceneObject& object) {
    std::vector<std::string> labels;
    for (const Text* text : object.GetComponentsInChildren<Text>(true)) {
        labels.push_back(text->text());
    }
    return labels;
}

TEST(UpgradeButtonBuilder, BuildsTheFourButtonsSideBySideInTheHudPanelPricedFromTheContentFile) {
    const EconomyContent content =
        LoadEconomyContent((game::test::ContentFolder() / "economy.json").string());
    // The expected prices below are read from this content, so a failed load ends the test here.
    ASSERT_TRUE(content.ok());
    UpgradeStage s({.content = content, .withHud = true});
    s.WaitUntilReady();
    RectTransform* panel = s.hudBottomPanel;
    ASSERT_NE(panel, nullptr);

    // Same order as the names below, and the left-to-right order that the loop expects on screen.
    const std::vector<Component*> buttons{s.add, s.merge, s.speed, s.capacity};
    const std::vector<std::string> names{"AddButton", "MergeButton", "SpeedButton", "CapacityButton"};
    const Rect panelRect = panel->ScreenRect();
    // Holds the right edge of the previous button. It starts at the panel's left edge, so the
    // first pass checks containment and the later ones check for overlap.
    float right = panelRect.x;
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const SceneObject& object = buttons[i]->sceneObject();
        EXPECT_EQ(object.name(), names[i]);
        EXPECT_EQ(object.transform().parent(), &panel->transform());
        const Rect rect = RectTransform::Of(const_cast<SceneObject&>(object)).ScreenRect();
        EXPECT_GE(rect.x, right) << "left to right, without overlap";
        // The small tolerance absorbs float rounding in the summed edges.
        EXPECT_LE(rect.x + rect.width, panelRect.x + panelRect.width + 0.01f);
        EXPECT_GE(rect.y, panelRect.y);
        EXPECT_LE(rect.y + rect.height, panelRect.y + panelRect.height + 0.01f);
        EXPECT_GT(rect.width, 100.0f);
        right = rect.x + rect.width;
    }
    // Reads the level 1 price from the loaded content, so new numbers in the file do not break the
    // test.
    const auto price = [&content](const char* record) {
        return std::to_string(content.Find(record)->GetUpgradeGoldCost(1));
    };
    // The price and MAX are expected together: the list holds the button's texts whether or not
    // they apply at this level.
    EXPECT_EQ(Labels(s.add->sceneObject()),
              (std::vector<std::string>{"Add", price("AddEconomy"), "MAX", "Lvl 1"}));
    EXPECT_EQ(Labels(s.merge->sceneObject()),
              (std::vector<std::string>{"Merge", price("MergeEconomy"), "N/A", "Lvl 1"}));
    EXPECT_EQ(Labels(s.speed->sceneObject()),
              (std::vector<std::string>{"Speed", price("SpeedEconomy"), "Lvl 1"}));
    EXPECT_EQ(Labels(s.capacity->sceneObject()),
              (std::vector<std::string>{"Capacity", price("CapacityEconomy"), "Lvl 1"}));
    EXPECT_EQ(s.add->maxHolder->name(), "MaxHolder");
    EXPECT_EQ(s.add->costIconHolder->name(), "CostIconHolder");
    EXPECT_EQ(s.merge->naHolder->name(), "NaHolder");
    EXPECT_EQ(s.add->costText->text(), price("AddEconomy"));
    EXPECT_EQ(s.speed->levelText->text(), "Lvl 1");
}

TEST(UpgradeButtonBuilder, WithoutAHudPanelTheButtonsGetABottomStripOfTheirOwnCanvas) {
    // Without withHud the fixture passes a null panel to BuildUpgradeButtons, which leads to the
    // separate strip.
    UpgradeStage s;
    s.WaitUntilReady();
    EXPECT_EQ(s.hudBottomPanel, nullptr);
    const Transform* strip = s.add->transform().parent();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->sceneObject().name(), "UpgradeButtonStrip");
    ASSERT_NE(strip->parent(), nullptr);
    EXPECT_NE(strip->parent()->sceneObject().GetComponent<Canvas>(), nullptr);
    EXPECT_EQ(s.capacity->transform().parent(), strip);
    const Rect rect = RectTransform::Of(s.add->sceneObject()).ScreenRect();
    // This sum is the button's upper edge, with y measured from the bottom of the screen.
    EXPECT_LT(rect.y + rect.height, 200.0f) << "along the bottom edge";
}

TEST(UpgradeButtonBuilder, ATapOnTheAddButtonBuysAPartThroughTheInterface) {
    UpgradeStage s;
    s.WaitUntilReady();
    s.SetGold(100);
    s.host.StepFrames(2);
    const size_t parts = s.car->GetCarParts().size();
    // Tap steps one frame for the press and one for the release, so the purchase can be checked
    // straight after it.
    s.Tap(*s.add);
    EXPECT_EQ(s.car->GetCarParts().size(), parts + 1);
    // TestEconomy prices the first add at 10 x 1 x (1 + 1) = 20.
    EXPECT_EQ(s.gold->GetResource(), 100 - 20);
}

TEST(UpgradeButtonBuilder, AReloadedContentFileRepricesTheLiveButtonsAndLogsItsFaults) {
    engine::test::TempFolder folder;
    const std::string path = folder.Path() + "/economy.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the reload reads it. The capacity cost of 0 is the deliberate fault.
    std::ofstream(path) << R"({"economy": [
        {"name": "AddEconomy", "cost": 50, "multiplier": 1},
        {"name": "MergeEconomy", "cost": 15, "multiplier": 1},
        {"name": "SpeedEconomy", "cost": 12, "multiplier": 5},
        {"name": "CapacityEconomy", "cost": 0, "multiplier": 1}],
        "buttonAnimation": {"activeButtonScale": 1.5, "activeButtonDuration": 0.08, "rotation": [0, 0, 12],
        "rotateDuration": 0.3, "elasticity": 1, "vibrato": 10, "scaleDuration": 0.1, "scaleEndValue": 0.9}})";
    UpgradeStage s;
    s.WaitUntilReady();
    s.SetGold(100);
    // Still the fixture's price of 20, well within 100 gold.
    ASSERT_TRUE(s.add->buttonIsAvailable());

    LogCapture log;
    const EconomyContent content = game::ReloadEconomyContent(path);
    EXPECT_EQ(content.faults.size(), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "economy[3].cost: expected an integer from 1"));
    // 50 x 1 x 2 = 100, equal to the gold held. No frame is stepped after the reload, so the new
    // price must be in place when the call returns.
    EXPECT_EQ(s.add->costText->text(), "100");
    EXPECT_TRUE(s.add->buttonIsAvailable()) << "exactly the price";
    // 12 x 5 x 2 = 120, which is 20 more than the gold held.
    EXPECT_EQ(s.speed->CurrentPrice(), 120);
    EXPECT_FALSE(s.speed->buttonIsAvailable());
    EXPECT_EQ(s.capacity->CurrentPrice(),
              game::BuiltInEconomyContent().Find("CapacityEconomy")->GetUpgradeGoldCost(1))
        << "the broken record falls back to the built-in one";
    // The reload carries the animation values to the live buttons as well as the prices.
    EXPECT_FLOAT_EQ(s.merge->buttonValueSO.activeButtonScale, 1.5f);
}

} // namespace
