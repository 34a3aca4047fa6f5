/*
 * Checks a panel's fade and, with it, whether the panel or the play surface below takes a tap.
 * Show, Hide and Toggle set a target, and the frames that follow move the canvas group's alpha
 * towards it. The group blocks touches only while its alpha is above 0.99. Probes on both layers
 * count the touches they receive, so the tests can tell where a tap landed.
 */
#include "game/toolkit/CanvasVisibilityController.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/input/Input.h"
#include "engine/log/LogCapture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiTestScene.h"

#include <gtest/gtest.h>

using namespace engine;
using game::CanvasVisibilityController;
using ui_test::TouchSurfaceProbe;

namespace {

/// A full-screen panel (group, image, pointer probe and the controller) on a canvas above a
/// full-screen play surface.
struct CanvasVisibilityControllerTest : ::testing::Test {
    // Declared first, so the engine exists when the canvases below are created by their
    // initialisers.
    HeadlessHost host;
    // The order -1 puts the play surface under the popup canvas, whose order is 1. A tap reaches
    // this surface only when the panel lets it through.
    Canvas* playCanvas = ui_test::MakeCanvas("PlayCanvas", -1);
    TouchSurfaceProbe* surface = ui_test::MakeImage("Surface", playCanvas->transform(), {0, 0, 540, 960})
                                     ->sceneObject()
                                     .AddComponent<TouchSurfaceProbe>();
    Canvas* popupCanvas = ui_test::MakeCanvas("PopupCanvas", 1);
    CanvasVisibilityController* panel = nullptr;
    CanvasGroup* group = nullptr;
    TouchSurfaceProbe* panelProbe = nullptr;

    void MakePanel(bool startHidden) {
        // The group and the graphics sit on a child, as panels are usually built; the controller finds
        // the group on Awake, after the whole template exists.
        SceneObject* object =
            Instantiate(Template{"Panel",
                                 [&](SceneObject& root) {
                                     // Set inside the template, before the controller wakes,
                                     // because the starting state is applied at that moment.
                                     root.AddComponent<CanvasVisibilityController>()->startHidden =
                                         startHidden;
                                     RectTransform& content =
                                         ui_test::MakeElement("Content", root.transform(), {0, 0, 540, 960});
                                     content.sceneObject().AddComponent<CanvasGroup>();
                                     content.sceneObject().AddComponent<Image>();
                                     content.sceneObject().AddComponent<TouchSurfaceProbe>();
                                 }},
                        &popupCanvas->transform());
        panel = object->GetComponent<CanvasVisibilityController>();
        group = object->GetComponentInChildren<CanvasGroup>();
        panelProbe = object->GetComponentInChildren<TouchSurfaceProbe>();
        // The controller must have picked up the child's group itself. The tests read their alpha
        // from that group, so a different one would make their checks meaningless.
        ASSERT_EQ(panel->canvas.Get(), group);
    }

    /// Taps the middle of the screen; true when the panel took it.
    bool TapHitsPanel() {
        // Compares the counter before and after, so earlier taps do not matter. A tap takes two
        // frames, and a running fade moves on during both.
        const int before = panelProbe->downs;
        Input::InjectTouch(1, TouchPhase::Began, {270, 480});
        host.Step();
        Input::InjectTouch(1, TouchPhase::Ended, {270, 480});
        host.Step();
        return panelProbe->downs > before;
    }
};

TEST_F(CanvasVisibilityControllerTest, StartsHiddenOrShownAsTheDesignerSet) {
    for (const bool hidden : {true, false}) {
        SceneObject* object =
            Instantiate(Template{"Panel",
                                 [&](SceneObject& root) {
                                     auto* g = root.AddComponent<CanvasGroup>();
                                     // The group begins half transparent, so neither the hidden
                                     // nor the shown case can pass by being left as it was.
                                     g->SetAlpha(0.5f);
                                     root.AddComponent<CanvasVisibilityController>()->startHidden = hidden;
                                 }},
                        &popupCanvas->transform());
        // No frame is stepped: the group already has its final alpha and blocking state on
        // creation, and the target agrees with it, so no fade follows.
        const auto* controller = object->GetComponent<CanvasVisibilityController>();
        const auto* found = object->GetComponent<CanvasGroup>();
        EXPECT_EQ(controller->canvas.Get(), found);
        EXPECT_EQ(found->alpha(), hidden ? 0 : 1);
        EXPECT_EQ(found->blocksRaycasts(), !hidden);
        EXPECT_EQ(controller->alpha.targetValue, hidden ? 0 : 1);
        EXPECT_EQ(controller->alpha.smoothing, 15);
    }
}

TEST_F(CanvasVisibilityControllerTest, ShownPanelTakesTouchesOnlyOnceNearlyOpaque) {
    // Starts hidden, then taps again and again during the fade until the panel takes a tap. The
    // limit of 60 ends the loop if it never does.
    MakePanel(true);
    panel->Show();
    int fallThroughsWhileVisible = 0;
    int taps = 0;
    bool everHit = false;
    for (; taps < 60 && !everHit; ++taps) {
        // The group's state at the start of the next frame is what the tap meets.
        const float alphaBefore = group->alpha();
        const bool hit = TapHitsPanel();
        // The alpha read before the tap decides the result, since the group's state from the last
        // frame is what the touch meets. At 0.98 the tap must fall through; at 0.995 the panel
        // takes it.
        EXPECT_EQ(hit, alphaBefore > 0.99f) << "alpha " << alphaBefore;
        EXPECT_EQ(group->blocksRaycasts(), group->alpha() > 0.99f);
        fallThroughsWhileVisible += !hit && alphaBefore > 0.1f ? 1 : 0;
        everHit = hit;
    }
    EXPECT_TRUE(everHit);
    EXPECT_GT(fallThroughsWhileVisible, 0); // it was already visible while letting taps through
    // The counter includes the tap that hit the panel. If the eighth tap is the first to hit, the
    // surface has received seven.
    EXPECT_EQ(surface->downs, taps - 1);    // every tap before reached the play area

    host.StepFrames(30);
    // Exponential easing alone comes ever closer to 1; exact equality requires the last bit to be
    // set outright.
    EXPECT_EQ(group->alpha(), 1); // snapped to the end
}

TEST_F(CanvasVisibilityControllerTest, HiddenPanelStopsTakingTouchesAsSoonAsItFades) {
    MakePanel(false);
    host.Step();
    // First shows that the fully visible panel takes taps, so the miss after Hide is an effect of
    // the fade.
    EXPECT_TRUE(TapHitsPanel());
    panel->Hide();
    // After one frame the panel is only partly faded and still visible, yet a tap already passes
    // through it.
    host.Step();
    EXPECT_LT(group->alpha(), 1);
    EXPECT_GT(group->alpha(), 0);
    EXPECT_FALSE(TapHitsPanel());
    host.StepFrames(60);
    EXPECT_EQ(group->alpha(), 0);
}

// Toggle flips the target and not the current alpha, so two calls in a row work without a frame
// between them.
TEST_F(CanvasVisibilityControllerTest, ToggleTwiceReturnsTheTarget) {
    MakePanel(true);
    panel->Toggle();
    EXPECT_EQ(panel->alpha.targetValue, 1);
    panel->Toggle();
    EXPECT_EQ(panel->alpha.targetValue, 0);
    // A target between the two ends counts as shown when it is 0.7, so the toggle hides the panel.
    panel->alpha.targetValue = 0.7f;
    panel->Toggle();
    EXPECT_EQ(panel->alpha.targetValue, 0);
}

TEST_F(CanvasVisibilityControllerTest, PanelWithoutGroupIsReportedAndLeftAlone) {
    // The capture has to exist before the controller is created to hold a warning given on waking.
    LogCapture log;
    auto* controller = SceneObject::Create("Lonely")->AddComponent<CanvasVisibilityController>();
    // Showing a panel without a group and stepping it must not fail; there is simply nothing to
    // apply the alpha to.
    controller->Show();
    host.StepFrames(3);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "CanvasVisibilityController | Lonely has no canvas group"));
    EXPECT_GT(controller->alpha.currentValue, 0); // the fade itself still runs
}

} // namespace
