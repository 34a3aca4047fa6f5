/*
 * Builds a small stage with the HUD on it and checks both where the HUD's parts land on the screen
 * and how earned resources reach the counters. Build must run first in each test, since it creates
 * the managers, fills in the stage's objects and runs one frame. From there the tests go through
 * the resource manager to a controller, change its amount and read the text of the matching
 * counter.
 */
#include "game/hud/HudBuilder.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "engine/ui/SpriteCatalog.h"
#include "engine/ui/Text.h"
#include "game/demolition/BreakableObject.h"
#include "game/demolition/CoinBreakableObject.h"
#include "game/economy/BuffManager.h"
#include "game/economy/ResourceManager.h"
#include "game/economy/StatManager.h"
#include "game/scenes/StageBuild.h"
#include "game/scenes/StageScene.h"
#include "tests/game/scenes/StageFixtures.h"
#include "tests/support/StageHarness.h"

#include "sdk/ads/TestAdViews.h"

#include <gtest/gtest.h>

using namespace engine;
using game::ResourceController;
using game::ResourceManager;
using game::ResourceType;

namespace {

/// The small stage with a camera, the stat and buff managers and the HUD, as the stage build adds them.
struct HudBuilderTest : ::testing::Test {
    HeadlessHost host;
    game::StageSceneObjects built;
    RectTransform* bottomPanel = nullptr;

    void Build() {
        // The camera and the two managers come in a step listed ahead of InstallHud, so they are
        // part of the stage the HUD is put on.
        const game::StageBuild build = game::BuildStage(
            host.engine().activeScene(), game::test::SmallStage(), game::test::SmallCatalog(),
            {[](game::StageBuild& stage) {
                 Scene& scene = stage.scene;
                 SceneObject* camera = scene.Create("Main Camera");
                 camera->AddComponent<Camera>()->SetTagMain(true);
                 camera->transform().SetPosition({0, 12, -8});
                 // LookAt turns the camera from where it stands, so the position has to be set
                 // before it.
                 camera->transform().LookAt({0, 0, 0});
                 scene.Create("StatManager")->AddComponent<game::StatManager>();
                 scene.Create("BuffManager")->AddComponent<game::BuffManager>();
             },
             &game::InstallHud});
        built = build.objects;
        bottomPanel = build.hudBottomPanel.Get();
        // A failed ASSERT in a helper returns from the helper only; the test that called Build
        // would carry on.
        ASSERT_TRUE(built.ok());
        host.Step();
    }

    // Finds a counter by its object's name, which ties the tests to the names the HUD gives its
    // texts. The first match is returned, or nullptr if there is none.
    static Text* CounterOf(const char* name) {
        for (Text* text : FindObjectsOfType<Text>(true)) {
            if (text->sceneObject().name() == name) {
                return text;
            }
        }
        return nullptr;
    }
};

TEST_F(HudBuilderTest, BuildsTheCanvasCountersAndTheBottomStripOverThePlayArea) {
    Build();
    ResourceManager* resources = ResourceManager::instance.Get();
    ASSERT_NE(resources, nullptr);
    ResourceController* gold = resources->GetResource(ResourceType::Gold);
    ResourceController* ticket = resources->GetResource(ResourceType::Ticket);
    ASSERT_NE(gold, nullptr);
    ASSERT_NE(ticket, nullptr);
    EXPECT_FALSE(gold->iconSprite().empty());
    EXPECT_NE(SpriteCatalog::Current().Find(gold->iconSprite()), nullptr) << "the coin is drawn in code";
    EXPECT_NE(SpriteCatalog::Current().Find(resources->GetResourceSprite(ResourceType::Ticket)), nullptr);

    const Canvas* canvas = nullptr;
    for (Canvas* each : FindObjectsOfType<Canvas>()) {
        if (each->sceneObject().name() == game::HUD_CANVAS_NAME) {
            canvas = each;
        }
    }
    ASSERT_NE(canvas, nullptr);
    EXPECT_GT(canvas->sortingOrder, -100);

    // On a phone twice the reference width, the strip is the full width and 190 reference pixels tall, just
    // above the banner's strip along the bottom edge.
    Screen::SetSize(1080, 2340);
    RectTransform* strip = bottomPanel;
    ASSERT_NE(strip, nullptr);
    // No frame runs between the resize and this call, so the rectangle must already follow the new
    // screen size. The canvas is 540 units wide, which makes one unit 1080 / 540 = 2 pixels and
    // the 190 unit strip 380 pixels tall.
    const Rect onScreen = strip->ScreenRect();
    EXPECT_FLOAT_EQ(onScreen.x, 0);
    EXPECT_FLOAT_EQ(onScreen.y, 2 * sdk::ads::BANNER_HEIGHT);
    EXPECT_FLOAT_EQ(onScreen.width, 1080);
    EXPECT_FLOAT_EQ(onScreen.height, 2 * game::HUD_BOTTOM_PANEL_HEIGHT);
    EXPECT_EQ(strip->transform().childCount(), 0);
    const Rect icon = gold->resourceIcon()->ScreenRect();
    // Screen y grows upwards from the bottom edge, so a value above 2040 means the icon starts
    // within the top 300 pixels.
    EXPECT_GT(icon.y, 2340 - 300) << "the gold icon is in the top bar";

    Text* counter = CounterOf("GoldCounter");
    ASSERT_NE(counter, nullptr);
    gold->AddResource(75);
    // Read without a step in between: adding to the resource has to update the counter's text at
    // once.
    EXPECT_EQ(counter->text(), "75");
    ticket->AddPersistentResource(3);
    EXPECT_EQ(CounterOf("TicketCounter")->text(), "3");
}

TEST_F(HudBuilderTest, ACoinBreakablesGoldFliesThroughTheIncomeStatIntoTheCounter) {
    Build();
    // Set before the crystal is hit, so that the payout of 5 becomes 5 * 3 = 15.
    game::BuffManager::instance->incomeBuffMuliplier = 3;

    game::CoinBreakableObject* crystal = nullptr;
    for (const Ref<game::BreakableObject>& breakable : built.breakables) {
        // The stage lists its breakables by their base type, so the cast picks out the one that
        // pays coins. If there were several, the last would be used.
        if (auto* coin = dynamic_cast<game::CoinBreakableObject*>(breakable.Get())) {
            crystal = coin;
        }
    }
    ASSERT_NE(crystal, nullptr);
    crystal->TakeDamage(1, nullptr); // pays its price of 5, tripled
    ResourceController* gold = ResourceManager::instance->GetResource(ResourceType::Gold);
    EXPECT_EQ(gold->FlyingIcons().size(), size_t(game::CoinBreakableObject::GOLD_ICON_COUNT));
    // The icons are already in flight here while the amount is still 0. The gold is added on
    // arrival, so code that reads the amount right after a hit sees the old value.
    EXPECT_EQ(gold->GetResource(), 0) << "credited on arrival";
    // Long enough for the icons to land. However the payout is shared among them, the total must
    // come to exactly 15.
    host.StepSeconds(1.5);
    EXPECT_EQ(gold->GetResource(), 15);
    EXPECT_EQ(CounterOf("GoldCounter")->text(), "15");
}

} // namespace
