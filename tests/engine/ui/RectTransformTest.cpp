/*
 * Places UI rectangles on a headless 540 x 960 screen and checks where they land. A test builds a
 * canvas, hangs elements under it, sets anchors, pivot, position, size and scale, then reads the
 * result back in own, parent and screen units. The y axis points up, so a rectangle's x and y name
 * its lower-left corner. The later tests read a rectangle, change something above it and read
 * again, so a result kept from the first read must not survive the change. That makes the order
 * read, change, read essential there.
 */
#include "engine/ui/RectTransform.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiTestScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace engine;

namespace {

// Compares with a tolerance of a thousandth of a unit, because scaling and anchor fractions go
// through float arithmetic. The label is printed on failure and is the only clue to which row of a
// table broke.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-3f) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-3f) << what;
}

// One row of the placement table. Anchors are fractions of the parent and pivot is a fraction of
// the element, while position and size are in canvas units. The size is added to the span between
// the anchors, so it is the full size only where the anchors meet.
struct PlacementCase {
    const char* name;
    Vector2 anchorMin;
    Vector2 anchorMax;
    Vector2 pivot;
    Vector2 anchoredPosition;
    Vector2 sizeDelta;
    // Applied to x and y alike, about the pivot.
    float scale;
    Rect expectedScreen; // on the 540 x 960 screen
};

TEST(RectTransform, AnchorsPivotPositionSizeAndScalePlaceTheRectangle) {
    // Worked example for the stretched row: the anchors span 540 x 960, the size of -40, -60
    // leaves 500 x 900, and the central pivot splits the margins evenly, giving 20, 30. For the
    // right-edge pivot, the point 270, 480 is the element's lower-right corner, so it starts at
    // 270 - 100 = 170.
    const PlacementCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, 1, {220, 455, 100, 50}},
        {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, 1, {10, 20, 100, 50}},
        {"upper-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, 1, {430, 890, 100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60}, 1, {20, 30, 500, 900}},
        {"stretched across, bottom pivot",
         {0, 0.5f},
         {1, 0.5f},
         {0.5f, 0},
         {0, 10},
         {0, 100},
         1,
         {0, 490, 540, 100}},
        {"pivot on the right edge",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {1, 0},
         {0, 0},
         {100, 50},
         1,
         {170, 480, 100, 50}},
        {"scaled about a corner pivot",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {100, 50},
         2,
         {270, 480, 200, 100}},
        {"scaled about the centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         0.5f,
         {245, 467.5f, 50, 25}},
    };
    for (const PlacementCase& c : cases) {
        // Each row gets its own host, so no canvas or screen state passes from one row to the
        // next.
        HeadlessHost host;
        Canvas* canvas = ui_test::MakeCanvas("Canvas");
        SceneObject* object = SceneObject::Create("Element", &canvas->transform());
        RectTransform& rect = RectTransform::Of(*object);
        rect.SetAnchors(c.anchorMin, c.anchorMax);
        rect.SetPivot(c.pivot);
        rect.SetAnchoredPosition(c.anchoredPosition);
        rect.SetSizeDelta(c.sizeDelta);
        object->transform().SetLocalScale({c.scale, c.scale, 1});

        ExpectRect(rect.ScreenRect(), c.expectedScreen, c.name);
        // The root canvas' space has its origin at its pivot, the screen's centre.
        const Rect inParent{c.expectedScreen.x - 270, c.expectedScreen.y - 480, c.expectedScreen.width,
                            c.expectedScreen.height};
        // The rectangle in parent units already includes the element's own scale: the row scaled
        // by 2 about its corner expects 0, 0, 200, 100 here, not 100 x 50.
        ExpectRect(rect.rect(), inParent, c.name);
    }
}

// The panel's lower-left corner is at 100, 100 and its scale of 0.5 works about that corner, so
// its 200 units cover 100 pixels. The child is read in each space in turn to show which of them
// the panel's scale affects.
TEST(RectTransform, NestedRectanglesComposeTheParentsSpaceAndScale) {
    HeadlessHost host;
    Canvas* canvas = ui_test::MakeCanvas("Canvas");
    RectTransform& panel = ui_test::MakeElement("Panel", canvas->transform(), {100, 100, 200, 200});
    panel.transform().SetLocalScale({0.5f, 0.5f, 1});
    SceneObject* inner = SceneObject::Create("Inner", &panel.transform());
    RectTransform& child = RectTransform::Of(*inner);
    child.SetAnchors({0, 0}, {1, 1});
    child.SetSizeDelta({-20, -20});

    // Size is in the child's own units, 200 - 20 = 180, and ignores the panel's scale.
    EXPECT_EQ(child.size(), (Vector2{180, 180}));
    // The own space has its origin at the pivot, here the centre, so the rectangle runs from -90
    // to 90.
    ExpectRect(child.localRect(), {-90, -90, 180, 180}, "own space");
    // The panel's pivot is its lower-left corner, so in panel space the child starts at its
    // 10-unit margin.
    ExpectRect(child.rect(), {10, 10, 180, 180}, "panel space");
    // The margin and the size are both halved: 100 + 10 * 0.5 = 105 and 180 * 0.5 = 90.
    ExpectRect(child.ScreenRect(), {105, 105, 90, 90}, "screen");
    EXPECT_EQ(child.screenScale(), (Vector2{0.5f, 0.5f}));

    std::array<Vector3, 4> corners;
    // Corners come clockwise from the lower left: lower left, upper left, upper right, lower
    // right. Code that indexes the array depends on this order.
    child.GetWorldCorners(corners);
    EXPECT_EQ(corners[0], (Vector3{105, 105, 0}));
    EXPECT_EQ(corners[1], (Vector3{105, 195, 0}));
    EXPECT_EQ(corners[2], (Vector3{195, 195, 0}));
    EXPECT_EQ(corners[3], (Vector3{195, 105, 0}));
    // The two conversions must undo each other, even for a point below the pivot.
    EXPECT_EQ(child.ScreenToLocal(child.LocalToScreen({12, -34})), (Vector2{12, -34}));
}

TEST(RectTransform, RootCanvasFollowsTheScreenAndItsReferenceResolution) {
    HeadlessHost host;
    Canvas* canvas = ui_test::MakeCanvas("Canvas");
    // Twice the screen in both directions, so one canvas unit becomes half a pixel.
    canvas->referenceResolution = {1080, 1920};
    RectTransform& root = *canvas->GetComponent<RectTransform>();
    SceneObject* object = SceneObject::Create("Badge", &canvas->transform());
    RectTransform& badge = RectTransform::Of(*object);
    badge.SetSizeDelta({100, 100});

    // The canvas keeps the design size in its units and halves them onto the smaller screen.
    EXPECT_EQ(root.size(), (Vector2{1080, 1920}));
    ExpectRect(root.ScreenRect(), {0, 0, 540, 960}, "canvas on the screen");
    // 100 units become 50 pixels, centred on 270, 480, which gives 245, 455.
    ExpectRect(badge.ScreenRect(), {245, 455, 50, 50}, "badge");

    // At the reference resolution the scale becomes 1. The badge is not touched, yet it must grow
    // to 100 pixels around the new centre 540, 960.
    Screen::SetSize(1080, 1920);
    ExpectRect(root.ScreenRect(), {0, 0, 1080, 1920}, "canvas after resize");
    ExpectRect(badge.ScreenRect(), {490, 910, 100, 100}, "badge after resize");
}

TEST(RectTransform, SetSizeWithCurrentAnchorsKeepsTheAnchorsAndReachesTheSize) {
    HeadlessHost host;
    Canvas* canvas = ui_test::MakeCanvas("Canvas");
    SceneObject* object = SceneObject::Create("Bar", &canvas->transform());
    RectTransform& bar = RectTransform::Of(*object);
    // Horizontally the anchors span half of the 540-unit canvas, 270 units; vertically they meet
    // and span nothing.
    bar.SetAnchors({0.25f, 0.5f}, {0.75f, 0.5f});
    bar.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
    bar.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 40);
    EXPECT_EQ(bar.size(), (Vector2{300, 40}));
    // The method stores the difference between the wanted size and the anchor span: 300 - 270 = 30
    // across, and the full 40 upwards.
    EXPECT_EQ(bar.sizeDelta(), (Vector2{300 - 270, 40}));
    EXPECT_EQ(bar.anchorMin(), (Vector2{0.25f, 0.5f}));
}

/// A rectangle's kept screen rectangle must follow every change above it, however far up and whatever
/// kind. The fixture: a parent 200 x 100 with its lower-left corner 100, 200 right of and above the
/// screen's centre, a child filling it less a 10-unit margin, and a grandchild filling the child.
/// The grandchild is read before each change, so the whole chain is kept when the change lands.
struct KeptRectCase {
    const char* name;
    // Receives the ancestors only, so the grandchild that is read afterwards is never changed
    // directly.
    std::function<void(Canvas&, RectTransform& parent, RectTransform& child)> change;
    Rect expected;
};

TEST(RectTransform, KeptRectanglesFollowEveryChangeAbove) {
    // Each expected rectangle starts from 380, 690, 180 x 80. With the canvas scale at 2, for
    // instance, the parent's corner moves to 270 + 200, 480 + 400, the margin adds 20 pixels and
    // the size doubles, giving 490, 900, 360 x 160. With the parent's pivot at 1, 1, its
    // upper-right corner sits at 370, 680 instead, so the child starts at 370 - 200 + 10 = 180.
    const KeptRectCase cases[] = {
        {"parent moved",
         [](Canvas&, RectTransform& parent, RectTransform&) {
             parent.SetAnchoredPosition({150, 250});
         },
         {430, 740, 180, 80}},
        {"parent resized",
         [](Canvas&, RectTransform& parent, RectTransform&) {
             parent.SetSizeDelta({300, 100});
         },
         {380, 690, 280, 80}},
        {"parent anchors",
         [](Canvas&, RectTransform& parent, RectTransform&) {
             parent.SetAnchors({0, 0}, {0, 0});
         },
         {110, 210, 180, 80}},
        {"parent pivot",
         [](Canvas&, RectTransform& parent, RectTransform&) {
             parent.SetPivot({1, 1});
         },
         {180, 590, 180, 80}},
        {"parent scaled",
         [](Canvas&, RectTransform& parent, RectTransform&) {
             parent.transform().SetLocalScale({2, 2, 1});
         },
         {390, 700, 360, 160}},
        {"screen resized",
         [](Canvas&, RectTransform&, RectTransform&) { Screen::SetSize(1080, 1920); },
         {650, 1170, 180, 80}},
        {"canvas scale factor",
         [](Canvas& canvas, RectTransform&, RectTransform&) { canvas.scaleFactor = 2; },
         {490, 900, 360, 160}},
        {"canvas reference resolution",
         [](Canvas& canvas, RectTransform&, RectTransform&) {
             canvas.referenceResolution = {270, 480};
         },
         {490, 900, 360, 160}},
        {"child moved to another parent",
         [](Canvas& canvas, RectTransform&, RectTransform& child) {
             RectTransform& other = ui_test::MakeElement("Other", canvas.transform(), {0, 0, 100, 100});
             other.SetAnchors({0, 0}, {0, 0});
             child.transform().SetParent(&other.transform(), false);
         },
         {10, 10, 80, 80}},
        {"child margin",
         [](Canvas&, RectTransform&, RectTransform& child) {
             child.SetSizeDelta({0, 0});
         },
         {370, 680, 200, 100}},
    };
    for (const KeptRectCase& c : cases) {
        HeadlessHost host;
        Canvas* canvas = ui_test::MakeCanvas("Canvas");
        RectTransform& parent = ui_test::MakeElement("Parent", canvas->transform(), {100, 200, 200, 100});
        // MakeElement anchors at the lower-left corner. Moving the anchors keeps the position of
        // 100, 200, which is now measured from the canvas centre, so the parent's corner lands at
        // 370, 680.
        parent.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        SceneObject* childObject = SceneObject::Create("Child", &parent.transform());
        RectTransform& child = RectTransform::Of(*childObject);
        child.SetAnchors({0, 0}, {1, 1});
        child.SetSizeDelta({-20, -20});
        SceneObject* grandchildObject = SceneObject::Create("Grandchild", &child.transform());
        RectTransform& grandchild = RectTransform::Of(*grandchildObject);
        grandchild.SetAnchors({0, 0}, {1, 1});
        grandchild.SetSizeDelta({0, 0});

        // This read is part of the setup as well as a check: without it nothing would be kept, and
        // a missed change could not show.
        ExpectRect(grandchild.ScreenRect(), {380, 690, 180, 80}, std::string(c.name) + ", before");
        c.change(*canvas, parent, child);
        ExpectRect(grandchild.ScreenRect(), c.expected, c.name);
        // The grandchild fills the child without a margin, so both must report the same rectangle.
        ExpectRect(child.ScreenRect(), c.expected, std::string(c.name) + ", the child itself");
    }
}

TEST(RectTransform, AnElementFollowsARectangleAddedToItsParentObjectLater) {
    HeadlessHost host;
    Canvas* canvas = ui_test::MakeCanvas("Canvas");
    SceneObject* plain = SceneObject::Create("Plain", &canvas->transform());
    SceneObject* object = SceneObject::Create("Element", &plain->transform());
    RectTransform& element = RectTransform::Of(*object);
    element.SetAnchors({0, 0}, {0, 0});
    element.SetPivot({0, 0});
    element.SetSizeDelta({50, 50});
    // Reading here, before the parent object has a rectangle, makes the element settle on the
    // canvas as its frame, which the addition below must overturn.
    ExpectRect(element.ScreenRect(), {0, 0, 50, 50}, "under a plain object: the screen's corner");

    RectTransform& between = RectTransform::Of(*plain);
    between.SetAnchors({0, 0}, {0, 0});
    between.SetPivot({0, 0});
    // The size of the new rectangle is left alone because it has no effect: the element hangs from
    // its lower-left corner, which the zero pivot puts at 30, 40.
    between.SetAnchoredPosition({30, 40});
    ExpectRect(element.ScreenRect(), {30, 40, 50, 50}, "under the rectangle added later");
}

} // namespace
