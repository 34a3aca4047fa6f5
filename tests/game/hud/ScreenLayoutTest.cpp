/*
 * Covers the small components that fit the UI to the screen, from parsing a simulated safe area to
 * its effect on the finished HUD. Insets are given to Screen, which derives the safe rectangle
 * from its current size; the components turn that rectangle into anchors or extra height. Several
 * of them do their work as soon as they are added, so the tests set the screen, the insets and the
 * canvas first. Others need a frame, and there the host is stepped before the check.
 */
#include "game/hud/ScreenLayout.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuild.h"
#include "game/economy/BuffManager.h"
#include "game/economy/StatManager.h"
#include "game/hud/HudBuilder.h"
#include "game/scenes/StageBuild.h"
#include "tests/game/scenes/StageFixtures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace engine;

namespace {

/// A root canvas of the screen's size (scale 1) and a child rectangle on it.
RectTransform& ElementOnCanvas(const char* name) {
    SceneObject* canvasObject = SceneObject::Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    RectTransform& canvas = RectTransform::Of(*canvasObject);
    // Anchors from (0, 0) to (1, 1) with no extra size stretch the child over the whole canvas, so
    // its anchors can be read as fractions of the screen. A host must exist before this helper is
    // called.
    return CreateElement(name, canvas.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

// --- The simulated safe area ---

TEST(SafeAreaInsets, ParseTakesPixelPairsAndNamedShapesAndRefusesTheRest) {
    struct Case {
        const char* text;
        std::optional<SafeAreaInsets> expected;
    };
    // "none" is a valid answer with zero insets, which differs from the empty result for text that
    // is refused. The named shape is stored as fractions of the height, not as pixels. A third
    // number makes the text invalid instead of being ignored.
    const std::vector<Case> cases{
        {"100,0", SafeAreaInsets{.top = 100, .bottom = 0}},
        {"52,40", SafeAreaInsets{.top = 52, .bottom = 40}},
        {"none", SafeAreaInsets{}},
        {"notch", SafeAreaInsets{.top = 132.0f / 2436, .bottom = 102.0f / 2436, .fractionOfHeight = true}},
        {"", std::nullopt},
        {"100", std::nullopt},
        {"-1,0", std::nullopt},
        {"10,x", std::nullopt},
        {"10,20,30", std::nullopt},
        {"phone", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseSafeAreaInsets(c.text), c.expected);
    }
}

TEST(SafeAreaInsets, TheScreenKeepsThemThroughEveryResize) {
    HeadlessHost host;
    Screen::SetSafeAreaInsets({.top = 100, .bottom = 30});
    // The rectangle starts at the bottom inset, y = 30, and is 960 - 100 - 30 = 830 tall.
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 30, 540, 830}));
    Screen::SetSize(1080, 2400);
    // Pixel insets keep their size when the screen grows: 2400 - 130 = 2270.
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 30, 1080, 2270}));
    // A named shape scales with the height.
    Screen::SetSafeAreaInsets(*ParseSafeAreaInsets("notch"));
    // The shape leaves 2202 of 2436 parts free, so on 2400 pixels the height is about 2169.5.
    EXPECT_NEAR(Screen::safeArea().height, 2400.0f * (2436 - 132 - 102) / 2436, 0.01f);
    // Insets larger than the screen leave a row.
    Screen::SetSafeAreaInsets({.top = 5000, .bottom = 5000});
    // The two insets add up to 10000 pixels on a screen of 2400. The height is held at 1 or more,
    // so it never becomes zero or negative.
    EXPECT_GE(Screen::safeArea().height, 1);
}

// --- The components ---

TEST(NotchSafeArea, AHundredPixelTopNotchOnA2400PixelScreenPutsTheTopAnchorBelowIt) {
    HeadlessHost host;
    Screen::SetSize(1080, 2400);
    // Set before the component is added, because the anchors are checked right after that with no
    // frame in between.
    Screen::SetSafeAreaInsets({.top = 100, .bottom = 0});
    RectTransform& rect = ElementOnCanvas("Safe");
    rect.sceneObject().AddComponent<game::NotchSafeArea>();
    EXPECT_EQ(rect.anchorMin(), (Vector2{0, 0}));
    EXPECT_FLOAT_EQ(rect.anchorMax().x, 1);
    // 2300 / 2400 is about 0.958, so the top anchor lies exactly 100 pixels below the screen's
    // edge.
    EXPECT_FLOAT_EQ(rect.anchorMax().y, (2400.0f - 100) / 2400);
    host.Step();
    EXPECT_FLOAT_EQ(rect.ScreenRect().y + rect.ScreenRect().height, 2300);
}

TEST(HeaderController, GrowsByTheBottomInsetInCanvasUnitsAndKeepsItsHeightWithoutOne) {
    struct Case {
        int bottomInset;
        float expectedHeight;
    };
    // The screen is 1080 wide and the canvas matches 540: two pixels to a unit.
    for (const Case& c : {Case{0, 56}, Case{40, 76}}) {
        SCOPED_TRACE(c.bottomInset);
        // A host for each case, so that no screen size or inset carries over from the case before.
        HeadlessHost host;
        Screen::SetSize(1080, 1920);
        Screen::SetSafeAreaInsets({.top = 0, .bottom = static_cast<float>(c.bottomInset)});
        SceneObject* canvasObject = SceneObject::Create("Canvas");
        auto* canvas = canvasObject->AddComponent<Canvas>();
        // The reference width decides how many pixels make a unit, so it has to be in place before
        // the controller converts the inset.
        canvas->referenceResolution = {540, 960};
        RectTransform& strip = CreateElement("Strip", RectTransform::Of(*canvasObject).transform(), {0, 0},
                                             {1, 0}, {0.5f, 0}, {0, 0}, {0, 56});
        strip.sceneObject().AddComponent<game::HeaderController>();
        EXPECT_FLOAT_EQ(strip.sizeDelta().y, c.expectedHeight);
        // Once only.
        strip.sceneObject().SetActive(false);
        // Switching the object off and on must not add the inset again; a second growth would give
        // 96 in the case of 40.
        strip.sceneObject().SetActive(true);
        EXPECT_FLOAT_EQ(strip.sizeDelta().y, c.expectedHeight);
    }
}

TEST(LayoutForceUpdater, LaysTheGroupOutEveryFrameWithItsSpacingUnchanged) {
    HeadlessHost host;
    RectTransform& row = ElementOnCanvas("Row");
    auto* group = row.sceneObject().AddComponent<HorizontalLayoutGroup>();
    group->spacing = 7;
    RectTransform& child = CreateElement("Child", row.transform(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 50});
    row.sceneObject().AddComponent<game::LayoutForceUpdater>();
    // The first frame lets the group place the child, so the move below starts from a finished
    // layout.
    host.Step();
    // A move the group cannot see (its last inputs hold the laid-out place) is undone at the next frame.
    child.SetAnchoredPosition({123, 45});
    host.Step();
    group->RebuildIfNeeded();
    EXPECT_NE(child.anchoredPosition(), (Vector2{123, 45}));
    // The forced layout must leave the spacing as it was set, or the row would drift from its
    // design over many frames.
    EXPECT_FLOAT_EQ(group->spacing, 7);
}

TEST(MaskEnabler, SwitchesOnTheMaskOfItsObject) {
    HeadlessHost host;
    RectTransform& rect = ElementOnCanvas("Masked");
    auto* mask = rect.sceneObject().AddComponent<Mask>();
    // Switched off before the enabler is added, so that the check can tell its work from the
    // mask's initial state.
    mask->SetEnabled(false);
    rect.sceneObject().AddComponent<game::MaskEnabler>();
    EXPECT_TRUE(mask->enabled());
}

TEST(EventSystemDeduplicator, ASecondEventSystemWithItGoesAndOneWithoutItStays) {
    {
        // The braces end this host's life before the second one starts, which keeps the event
        // systems of the two halves apart.
        HeadlessHost host;
        SceneObject* persistent = SceneObject::Create("EventSystem");
        persistent->AddComponent<EventSystem>();
        SceneObject* stageOwn = SceneObject::Create("StageEventSystem");
        stageOwn->AddComponent<EventSystem>();
        // A Ref turns false once its object is destroyed, so it can still be tested after the
        // step, when the plain pointer may no longer be used.
        const Ref<SceneObject> kept(persistent);
        const Ref<SceneObject> second(stageOwn);
        // Added only when both event systems exist. The object that carries this component is the
        // one that goes, and it is gone after the next frame.
        stageOwn->AddComponent<game::EventSystemDeduplicator>();
        host.Step();
        EXPECT_TRUE(kept);
        EXPECT_FALSE(second);
        EXPECT_EQ(EventSystem::ActiveCount(), 1u);
    }
    {
        // Alone, an event system with the component stays.
        HeadlessHost host;
        SceneObject* alone = SceneObject::Create("EventSystem");
        alone->AddComponent<EventSystem>();
        const Ref<SceneObject> kept(alone);
        alone->AddComponent<game::EventSystemDeduplicator>();
        host.Step();
        EXPECT_TRUE(kept);
        EXPECT_EQ(EventSystem::current(), alone->GetComponent<EventSystem>());
    }
}

// --- In the HUD ---

TEST(HudSafeArea, TheTopBarAndTheButtonsStripKeepClearOfANotchAndAHomeBar) {
    HeadlessHost host;
    // Set before the stage is built, so the HUD's components find the insets when they are added.
    Screen::SetSafeAreaInsets({.top = 60, .bottom = 40});
    const game::StageBuild build =
        game::BuildStage(host.engine().activeScene(), game::test::SmallStage(), game::test::SmallCatalog(),
                         {[](game::StageBuild& stage) {
                              stage.scene.Create("StatManager")->AddComponent<game::StatManager>();
                              stage.scene.Create("BuffManager")->AddComponent<game::BuffManager>();
                          },
                          &game::InstallHud});
    host.Step();
    RectTransform* topBar = nullptr;
    for (RectTransform* rect : FindObjectsOfType<RectTransform>(true)) {
        if (rect->sceneObject().name() == "HudTopBar") {
            topBar = rect;
        }
    }
    ASSERT_NE(topBar, nullptr);
    const Rect top = topBar->ScreenRect();
    // The screen is 960 pixels tall, so the bar's upper edge may reach 900 at most.
    EXPECT_LE(top.y + top.height, 960 - 60);
    const Rect strip = build.hudBottomPanel->ScreenRect();
    // Above the home bar and the banner's strip over it.
    EXPECT_GE(strip.y, 40 + 56 - 0.01f);
}

} // namespace
