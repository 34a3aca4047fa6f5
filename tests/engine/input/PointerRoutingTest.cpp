/*
 * Checks which element gets a press when interface elements lie over a play area, and when a press
 * becomes a click. The host turns injected touches into presses and releases as it steps, giving a
 * press to the topmost element that takes hits; the probes and the click counter record where it
 * went. A press stays with the element it began on, so sliding or releasing elsewhere does not
 * hand it to another. Most tests change one thing, such as sorting, masking or blocking, and tap
 * the same spot to compare.
 */
#include "engine/backend/HeadlessHost.h"
#include "engine/input/Input.h"
#include "engine/log/LogCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/UiTestScene.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace engine;
using ui_test::TouchSurfaceProbe;

namespace {

/// A play area behind the interface (a full-screen surface on a canvas below) and a 100 x 100
/// button at (100, 100) on the interface canvas.
struct PointerRoutingTest : ::testing::Test {
    // Declared first, so that the engine is there before the canvases and images below are
    // created.
    HeadlessHost host;
    // The order of -10 puts this canvas below the hud at 0 and leaves room for a test to slip
    // another one in between.
    Canvas* playCanvas = ui_test::MakeCanvas("PlayCanvas", -10);
    Image* surfaceImage = ui_test::MakeImage("Surface", playCanvas->transform(), {0, 0, 540, 960});
    // Covers the whole screen, so its count of downs shows whether a press got past everything
    // above it.
    TouchSurfaceProbe* surface = surfaceImage->sceneObject().AddComponent<TouchSurfaceProbe>();
    Canvas* hud = ui_test::MakeCanvas("Hud", 0);
    Image* buttonImage = ui_test::MakeImage("Button", hud->transform(), {100, 100, 100, 100});
    Button* button = buttonImage->sceneObject().AddComponent<Button>();
    int clicks = 0;

    PointerRoutingTest() {
        button->onClick.Subscribe([this] { ++clicks; });
    }

    // Press and release get a frame each, so handlers see both by the time this returns. The
    // finger has been lifted by then, and the next Tap can use the same id.
    void Tap(const Vector2& at, int finger = 1) {
        Input::InjectTouch(finger, TouchPhase::Began, at);
        host.Step();
        Input::InjectTouch(finger, TouchPhase::Ended, at);
        host.Step();
    }
};

TEST_F(PointerRoutingTest, PressOnAButtonClicksOnceAndIsNoPlayAreaTouch) {
    Input::InjectTouch(1, TouchPhase::Began, {150, 150});
    host.Step();
    EXPECT_TRUE(button->isPressed());
    EXPECT_TRUE(Input::IsPointerOverUI(1));
    EXPECT_TRUE(Input::FindTouch(1).pressedOnUI);
    EXPECT_EQ(clicks, 0); // a click needs the release
    // The finger has slid 10 units but is still within the button, which spans 100 to 200, so this
    // counts as a click.
    Input::InjectTouch(1, TouchPhase::Ended, {160, 150});
    host.Step();
    // One more frame shows that the click is not sent a second time.
    host.Step();

    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(surface->downs, 0);
    EXPECT_EQ(surface->ups, 0);
}

TEST_F(PointerRoutingTest, PressBesideTheButtonReachesThePlayArea) {
    Tap({300, 500});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(surface->downs, 1);
    EXPECT_EQ(surface->ups, 1);
    EXPECT_EQ(surface->lastDown, (Vector2{300, 500}));
}

TEST_F(PointerRoutingTest, IsPointerOverUISeesOnlyInterfaceElements) {
    // The surface lies under both fingers; with it off, finger 2 rests on nothing at all.
    surfaceImage->sceneObject().SetActive(false);
    Input::InjectTouch(1, TouchPhase::Began, {150, 150});
    Input::InjectTouch(2, TouchPhase::Began, {300, 500});
    host.Step();
    EXPECT_TRUE(Input::IsPointerOverUI(1));
    EXPECT_FALSE(Input::IsPointerOverUI(2));
    EXPECT_FALSE(Input::FindTouch(2).pressedOnUI);
    // Sliding off the button: no longer over it, still pressed on it.
    Input::InjectTouch(1, TouchPhase::Moved, {300, 300});
    host.Step();
    EXPECT_FALSE(Input::IsPointerOverUI(1));
    EXPECT_TRUE(Input::FindTouch(1).pressedOnUI);
}

TEST_F(PointerRoutingTest, ReleaseAwayFromTheButtonOrACancelDoesNotClick) {
    Input::InjectTouch(1, TouchPhase::Began, {150, 150});
    host.Step();
    Input::InjectTouch(1, TouchPhase::Ended, {400, 400});
    host.Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->isPressed());

    Input::InjectTouch(1, TouchPhase::Began, {150, 150});
    host.Step();
    // The position is still on the button, so only the phase tells this from a click.
    Input::InjectTouch(1, TouchPhase::Canceled, {150, 150});
    host.Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(surface->downs, 0); // a press that started on the button never moves to the play area
}

TEST_F(PointerRoutingTest, NonInteractableButtonCatchesThePressWithoutClicking) {
    button->interactable = false;
    Tap({150, 150});
    EXPECT_EQ(clicks, 0);
    // A button that is not interactable still blocks what lies behind it, so a tap on it does not
    // fall through to the play area.
    EXPECT_EQ(surface->downs, 0);

    button->interactable = true;
    // The group sits on the hud, above the button in the hierarchy, and still governs it:
    // interactability is passed down from parents.
    auto* group = hud->sceneObject().AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    Tap({150, 150});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(surface->downs, 0);

    // Switched off between press and release: the click is refused at the release.
    group->SetInteractable(true);
    Input::InjectTouch(1, TouchPhase::Began, {150, 150});
    host.Step();
    button->interactable = false;
    Input::InjectTouch(1, TouchPhase::Ended, {150, 150});
    host.Step();
    EXPECT_EQ(clicks, 0);
}

TEST_F(PointerRoutingTest, ElementsThatTakeNoHitsLetThePressThrough) {
    // Each case switches off one thing and restores it afterwards, so that no case passes because
    // of the one before it.
    struct Case {
        const char* name;
        std::function<void()> apply;
        std::function<void()> undo;
    };
    auto* group = buttonImage->sceneObject().AddComponent<CanvasGroup>();
    const Case cases[] = {
        {"not a raycast target", [&] { buttonImage->raycastTarget = false; },
         [&] { buttonImage->raycastTarget = true; }},
        {"group not blocking", [&] { group->SetBlocksRaycasts(false); },
         [&] { group->SetBlocksRaycasts(true); }},
        {"inactive", [&] { buttonImage->sceneObject().SetActive(false); },
         [&] { buttonImage->sceneObject().SetActive(true); }},
        {"image disabled", [&] { buttonImage->SetEnabled(false); }, [&] { buttonImage->SetEnabled(true); }},
        {"canvas disabled", [&] { hud->SetEnabled(false); }, [&] { hud->SetEnabled(true); }},
    };
    int expectedDowns = 0;
    for (const Case& c : cases) {
        c.apply();
        Tap({150, 150});
        // The expected count rises by one per case: the tap has to land on the surface exactly
        // once each time.
        EXPECT_EQ(surface->downs, ++expectedDowns) << c.name;
        c.undo();
    }
    // An invisible but blocking group still catches the press.
    group->SetAlpha(0);
    Tap({150, 150});
    // The count is still that of the five cases, so the surface got nothing this time. The single
    // click below also proves that none of the five taps reached the button.
    EXPECT_EQ(surface->downs, expectedDowns);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerRoutingTest, SortingOrderBetweenCanvasesDecidesTheTopmost) {
    // An order of -5 lies above the play area at -10 and below the hud at 0.
    Canvas* overlay = ui_test::MakeCanvas("Overlay", -5);
    Image* cover = ui_test::MakeImage("Cover", overlay->transform(), {0, 0, 540, 960});
    auto* coverProbe = cover->sceneObject().AddComponent<TouchSurfaceProbe>();

    Tap({150, 150}); // the overlay lies between the play area and the hud
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(coverProbe->downs, 0);

    // Now above the hud's 0. The order is read anew for later presses, so changing it while
    // running is enough.
    overlay->sortingOrder = 1;
    Tap({150, 150});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(coverProbe->downs, 1);

    // A nested canvas overriding sorting lifts the button above the overlay again.
    auto* lift = buttonImage->sceneObject().AddComponent<Canvas>();
    // Without the override the button would keep sorting with the hud, at 0 and so below the
    // overlay at 1. With it, its own order of 2 wins.
    lift->overrideSorting = true;
    lift->sortingOrder = 2;
    Tap({150, 150});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(coverProbe->downs, 1);
}

TEST_F(PointerRoutingTest, LaterSiblingsAreOnTopWithinACanvas) {
    // The sticker covers 120 to 140, well inside the button, so the tap at 130 hits both. It is a
    // sibling of the button and not its child, so a press on it does not pass up to the button.
    Image* sticker = ui_test::MakeImage("Sticker", hud->transform(), {120, 120, 20, 20});
    auto* stickerProbe = sticker->sceneObject().AddComponent<TouchSurfaceProbe>();
    Tap({130, 130});
    EXPECT_EQ(stickerProbe->downs, 1);
    EXPECT_EQ(clicks, 0);
    // Being first among the siblings puts it beneath the button, and the same tap now clicks.
    sticker->transform().SetAsFirstSibling();
    Tap({130, 130});
    EXPECT_EQ(stickerProbe->downs, 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerRoutingTest, MaskedOutPartsDoNotCatchThePointer) {
    // The button moves into a 50 x 100 window that shows only its left half.
    Image* window = ui_test::MakeImage("Window", hud->transform(), {100, 100, 50, 100});
    // The window's own image must not take hits, or it could catch the presses meant for the
    // button or the surface.
    window->raycastTarget = false;
    window->sceneObject().AddComponent<Mask>();
    button->transform().SetParent(&window->transform(), false);
    // Lines the button up with the window's corner: it still spans x from 100 to 200, but the
    // window ends at 150.
    buttonImage->rectTransform()->SetAnchoredPosition({0, 0});

    Tap({175, 150}); // inside the button, outside the window
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(surface->downs, 1);
    Tap({125, 150});
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerRoutingTest, PressGoesToTheNearestParentWithAHandler) {
    // The rectangle is relative to the button, so the icon spans 110 to 130 on the screen. It has
    // no handler of its own, and the press climbs to the button.
    ui_test::MakeImage("Icon", buttonImage->transform(), {10, 10, 20, 20});
    Tap({115, 115}); // on the icon, inside the button
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isPressed());
}

TEST_F(PointerRoutingTest, FailingHandlerIsLoggedAndTheOthersRun) {
    struct Throwing : Component, IPointerClickHandler {
        void OnPointerClick(const PointerEventData&) override { throw std::runtime_error("boom"); }
    };
    // Sits on the same object as the Button, so one click goes to both and the exception must not
    // keep the click from being counted.
    button->sceneObject().AddComponent<Throwing>();
    LogCapture log;
    Tap({150, 150});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerRoutingTest, AHeldFingerSeesTheInterfaceChangeUnderIt) {
    surfaceImage->sceneObject().SetActive(false);
    Input::InjectTouch(1, TouchPhase::Began, {300, 500});
    host.Step();
    EXPECT_FALSE(Input::IsPointerOverUI(1));
    // A panel opens under the finger, which does not move: the next frame's answer sees it, and within
    // one frame every reader gets the same answer.
    Image* panel = ui_test::MakeImage("Panel", hud->transform(), {250, 450, 100, 100});
    // The panel spans 250 to 350 by 450 to 550 and so already covers the finger, but the answer
    // for this frame was settled before it was created.
    EXPECT_FALSE(Input::IsPointerOverUI(1));
    host.Step();
    EXPECT_TRUE(Input::IsPointerOverUI(1));
    panel->raycastTarget = false;
    host.Step();
    EXPECT_FALSE(Input::IsPointerOverUI(1));
    // The button slides under the finger.
    RectTransform::Of(buttonImage->sceneObject()).SetAnchoredPosition({260, 460});
    // The button is 100 x 100, so at (260, 460) it reaches to (360, 560) and covers the resting
    // finger at (300, 500).
    host.Step();
    EXPECT_TRUE(Input::IsPointerOverUI(1));
    // Where the press began is settled when the finger goes down, so an element arriving later
    // does not change it.
    EXPECT_FALSE(Input::FindTouch(1).pressedOnUI);
}

} // namespace
