/*
 * Builds small canvas trees and checks the flat list of items that is to be drawn, in order from
 * back to front. The list is built afresh after each change, so a test alters a component and
 * calls BuildUiDrawList again. Together the tests cover ordering, hiding, mask clipping, partial
 * fills and the final colours of text runs. Rectangles in the list are in screen pixels.
 */
#include "engine/ui/UiDrawList.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestScene.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Reduces the list to object names, so one comparison checks both which items are present and
// their order.
std::vector<std::string> Names(const std::vector<UiDrawItem>& items) {
    std::vector<std::string> out;
    for (const UiDrawItem& item : items) {
        out.push_back(item.source->sceneObject().name());
    }
    return out;
}

TEST(UiDrawList, WalksCanvasesBySortingOrderThenHierarchyAndSkipsHiddenParts) {
    HeadlessHost host;
    // Created before the canvas that draws below it, so the expected order can come only from the
    // sorting order, not from creation.
    Canvas* top = ui_test::MakeCanvas("Top", 5);
    Canvas* bottom = ui_test::MakeCanvas("Bottom", -1);
    ui_test::MakeImage("TopImage", top->transform(), {0, 0, 10, 10});
    Image* parent = ui_test::MakeImage("Parent", bottom->transform(), {0, 0, 100, 100});
    ui_test::MakeImage("Second", bottom->transform(), {0, 0, 10, 10});
    // Created after Second but drawn before it, because a parent's whole subtree comes before the
    // parent's next sibling.
    ui_test::MakeImage("Child", parent->transform(), {0, 0, 10, 10});
    Image* hidden = ui_test::MakeImage("Hidden", bottom->transform(), {0, 0, 10, 10});
    hidden->sceneObject().SetActive(false);
    Canvas* nested = ui_test::MakeCanvas("Nested", 10, &parent->transform());
    ui_test::MakeImage("InNested", nested->transform(), {0, 0, 10, 10});

    // The nested canvas draws inline with its parent until it overrides sorting.
    EXPECT_EQ(Names(BuildUiDrawList()),
              (std::vector<std::string>{"Parent", "Child", "InNested", "Second", "TopImage"}));
    // Its own order of 10 now counts, which puts it after the canvas with order 5 instead of
    // inside its parent's.
    nested->overrideSorting = true;
    EXPECT_EQ(Names(BuildUiDrawList()),
              (std::vector<std::string>{"Parent", "Child", "Second", "TopImage", "InNested"}));

    bottom->SetEnabled(false); // takes the nested canvas with it
    EXPECT_EQ(Names(BuildUiDrawList()), (std::vector<std::string>{"TopImage"}));
}

TEST(UiDrawList, MasksClipDescendantsAndCullWhatLiesOutside) {
    HeadlessHost host;
    Canvas* canvas = ui_test::MakeCanvas("Canvas");
    Image* window = ui_test::MakeImage("Window", canvas->transform(), {100, 100, 200, 200});
    Mask* mask = window->sceneObject().AddComponent<Mask>();
    ui_test::MakeImage("Inner", window->transform(), {150, 150, 100, 100});
    // Starts at 100 + 300 = 400 on the screen, beyond the window's right edge at 300, so it must
    // be missing from the list rather than merely clipped.
    ui_test::MakeImage("Outside", window->transform(), {300, 0, 50, 50});

    std::vector<UiDrawItem> items = BuildUiDrawList();
    ASSERT_EQ(Names(items), (std::vector<std::string>{"Window", "Inner"}));
    // A mask clips its descendants but not its own image.
    EXPECT_FALSE(items[0].clipped);
    EXPECT_TRUE(items[1].clipped);
    EXPECT_EQ(items[1].clipRect, (Rect{100, 100, 200, 200}));
    EXPECT_EQ(items[1].rect, (Rect{250, 250, 100, 100}));

    // Hides only the mask's own image; the child must still be drawn.
    mask->showMaskGraphic = false;
    EXPECT_EQ(Names(BuildUiDrawList()), (std::vector<std::string>{"Inner"}));
}

TEST(UiDrawList, LinearFillsAreCutAndRadialFillsPassedOn) {
    HeadlessHost host;
    Canvas* canvas = ui_test::MakeCanvas("Canvas");
    Image* bar = ui_test::MakeImage("Bar", canvas->transform(), {0, 0, 200, 20});
    bar->sprite = "bar_fill";
    bar->type = Image::Type::Filled;
    bar->fillOrigin = 1; // from the right
    // A quarter of 200 is 50 pixels. Filling from the right puts them at 150, and the texture is
    // cut to match, from 0.75 to 1, so the picture is cropped rather than squeezed.
    bar->SetFillAmount(0.25f);

    std::vector<UiDrawItem> items = BuildUiDrawList();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].sprite, "bar_fill");
    EXPECT_EQ(items[0].rect, (Rect{150, 0, 50, 20}));
    EXPECT_EQ(items[0].uvRect, (Rect{0.75f, 0, 0.25f, 1}));

    // A radial fill cannot be expressed as a smaller rectangle, so the item keeps its full size
    // and carries the amount along.
    bar->fillMethod = Image::FillMethod::Radial360;
    items = BuildUiDrawList();
    EXPECT_EQ(items[0].rect, (Rect{0, 0, 200, 20}));
    EXPECT_EQ(items[0].fillAmount, 0.25f);

    // An amount below zero draws like an empty bar, which produces no item at all.
    bar->SetFillAmount(-3);
    EXPECT_TRUE(BuildUiDrawList().empty());
}

TEST(UiDrawList, TextRunsResolveTheirColoursWithTheLabelsOpacity) {
    HeadlessHost host;
    Canvas* canvas = ui_test::MakeCanvas("Canvas");
    canvas->scaleFactor = 2;
    RectTransform& area = ui_test::MakeElement("Label", canvas->transform(), {0, 0, 100, 40});
    auto* label = area.sceneObject().AddComponent<Text>();
    label->fontSize = 20;
    label->SetColor({0, 0, 1, 0.5f});
    label->SetText("<color=#FF000080>-5</color> <sprite=2>");

    std::vector<UiDrawItem> items = BuildUiDrawList();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, UiDrawItem::Kind::Text);
    // The canvas scale of 2 is already applied to the font size.
    EXPECT_EQ(items[0].fontSize, 40);
    // The space between the tags is a run of its own, in the label's colour.
    ASSERT_EQ(items[0].runs.size(), 3u);
    // The tag replaces the label's colour, but the alphas multiply: 128 / 255 times the label's
    // 0.5.
    EXPECT_EQ(items[0].runs[0].color, (Color{1, 0, 0, 0.5f * 128.0f / 255.0f}));
    EXPECT_EQ(items[0].runs[1].color, (Color{0, 0, 1, 0.5f}));
    EXPECT_TRUE(items[0].runs[2].isSprite);
    EXPECT_EQ(items[0].runs[2].spriteIndex, 2);
    // Sprites are not tinted by the blue label; they take only its opacity.
    EXPECT_EQ(items[0].runs[2].color, (Color{1, 1, 1, 0.5f}));
}

} // namespace
