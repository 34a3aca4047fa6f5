/*
 * Checks where horizontal and vertical layout groups put their children and when they do so. Tests
 * build a row or column on a canvas, add children of known sizes at an arbitrary place, and either
 * rebuild one group directly or run the module's layout pass over the groups. They then compare
 * edges in the group's own space, where y grows upwards from the lower edge, so a column fills
 * from high y to low. The later tests cover which changes trigger a new layout and how nested
 * groups depend on each other.
 */
#include "engine/ui/LayoutGroup.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiTestScene.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct LayoutGroupTest : ::testing::Test {
    HeadlessHost host;
    Canvas* canvas = ui_test::MakeCanvas("Canvas");

    /// Children of the given sizes, placed anywhere (the group moves them).
    std::vector<RectTransform*> AddChildren(Transform& parent, std::initializer_list<Vector2> sizes) {
        // The returned list keeps creation order, which is also the first sibling order. Later
        // changes of sibling order do not alter it, so the tests' indices go on naming the same
        // child.
        std::vector<RectTransform*> out;
        for (const Vector2& size : sizes) {
            out.push_back(&ui_test::MakeElement("Child" + std::to_string(out.size()), parent,
                                                {123, 456, size.x, size.y}));
        }
        return out;
    }

    /// Left edges in the group's space (its pivot is its lower-left corner).
    static std::vector<float> Lefts(const std::vector<RectTransform*>& children) {
        std::vector<float> out;
        for (const RectTransform* child : children) {
            out.push_back(child->rect().x);
        }
        return out;
    }
};

TEST_F(LayoutGroupTest, HorizontalGroupPlacesActiveChildrenInSiblingOrderWithSpacingAndPadding) {
    RectTransform& row = ui_test::MakeElement("Row", canvas->transform(), {0, 0, 500, 100});
    auto* group = row.sceneObject().AddComponent<HorizontalLayoutGroup>();
    group->padding = {.left = 10, .top = 5};
    group->spacing = 8;
    std::vector<RectTransform*> children =
        AddChildren(row.transform(), {{100, 40}, {60, 40}, {70, 40}, {80, 40}});
    children[2]->sceneObject().SetActive(false);

    // Slots run from the left padding: 10, then 10 + 100 + 8 = 118, then 118 + 60 + 8 = 186. The
    // inactive third child takes neither width nor spacing.
    group->Rebuild();
    EXPECT_EQ(children[0]->rect().x, 10);
    EXPECT_EQ(children[1]->rect().x, 118);
    EXPECT_EQ(children[3]->rect().x, 186);
    // Upper-left alignment: each child's top edge sits on the top padding.
    for (int i : {0, 1, 3}) {
        // The row is 100 high with 5 of top padding, so the top edges are at 100 - 5 = 95.
        EXPECT_FLOAT_EQ(children[i]->rect().yMax(), 95) << i;
    }
    EXPECT_EQ(children[1]->size(), (Vector2{60, 40}));

    // Reversing two siblings reverses their slots at the next layout pass.
    children[3]->transform().SetSiblingIndex(0);
    // No rebuild is asked for; the pass has to notice the new order itself. The 80 wide child
    // comes first, so the next one starts at 10 + 80 + 8 = 98.
    UiModule::Current().UpdateLayouts();
    EXPECT_EQ(children[3]->rect().x, 10);
    EXPECT_EQ(children[0]->rect().x, 98);
}

TEST_F(LayoutGroupTest, ChildAlignmentCentresTheRowInBothDirections) {
    RectTransform& row = ui_test::MakeElement("Row", canvas->transform(), {0, 0, 500, 100});
    auto* group = row.sceneObject().AddComponent<HorizontalLayoutGroup>();
    group->padding = {.left = 10, .top = 5};
    group->spacing = 8;
    group->childAlignment = TextAnchor::MiddleCenter;
    std::vector<RectTransform*> children = AddChildren(row.transform(), {{100, 40}, {60, 40}, {80, 40}});

    // The width is 100 + 60 + 80 plus two gaps of 8, 256 in all. The spare 490 - 256 = 234 is
    // halved, so the row starts at 10 + 117 = 127, followed by 127 + 108 = 235 and 235 + 68 = 303.
    group->Rebuild();
    // Content 256 wide in 490 of room starting at 10; 40 high in 95 of room below the top padding.
    EXPECT_EQ(Lefts(children), (std::vector<float>{127, 235, 303}));
    // The spare height is 95 - 40 = 55, half of it above the child, which leaves its lower edge at
    // 27.5.
    EXPECT_FLOAT_EQ(children[0]->rect().y, 100 - 5 - 27.5f - 40);
}

TEST_F(LayoutGroupTest, VerticalGroupControllingSizesSharesTheColumnFromTheTop) {
    RectTransform& column = ui_test::MakeElement("Column", canvas->transform(), {0, 0, 200, 300});
    auto* group = column.sceneObject().AddComponent<VerticalLayoutGroup>();
    group->padding = {10, 10, 10, 10};
    group->spacing = 5;
    // With both sizes controlled, the children's own differing sizes no longer matter and they end
    // up equal.
    group->childControlWidth = true;
    group->childControlHeight = true;
    std::vector<RectTransform*> children = AddChildren(column.transform(), {{20, 20}, {30, 30}, {40, 40}});
    children[1]->SetPivot({0.5f, 0.5f}); // the pivot changes the anchored position, not the placement

    group->Rebuild();
    // Each height is (300 - 20 - 2 * 5) / 3 = 90. The first child spans 290 down to 200, the next
    // starts 5 lower and ends at 105, the last ends on the bottom padding at 10.
    const float bottoms[] = {200, 105, 10};
    for (size_t i = 0; i < children.size(); ++i) {
        EXPECT_EQ(children[i]->size(), (Vector2{180, 90})) << i;
        EXPECT_FLOAT_EQ(children[i]->rect().x, 10) << i;
        EXPECT_FLOAT_EQ(children[i]->rect().y, bottoms[i]) << i;
    }
}

TEST_F(LayoutGroupTest, ForceExpandSpreadsSlotsWithoutResizingChildren) {
    RectTransform& row = ui_test::MakeElement("Row", canvas->transform(), {0, 0, 300, 50});
    auto* group = row.sceneObject().AddComponent<HorizontalLayoutGroup>();
    group->childForceExpandWidth = true;
    std::vector<RectTransform*> children = AddChildren(row.transform(), {{50, 50}, {50, 50}, {50, 50}});
    group->Rebuild();
    // The 300 of width gives three slots of 100, with each child at the left of its slot. Without
    // expanding they would sit at 0, 50 and 100.
    EXPECT_EQ(Lefts(children), (std::vector<float>{0, 100, 200}));
    EXPECT_EQ(children[0]->size(), (Vector2{50, 50}));
}

TEST_F(LayoutGroupTest, LayoutPassFollowsActivationAndSizeChangesAndLeavesSettledGroupsAlone) {
    RectTransform& row = ui_test::MakeElement("Row", canvas->transform(), {0, 0, 500, 100});
    auto* group = row.sceneObject().AddComponent<HorizontalLayoutGroup>();
    std::vector<RectTransform*> children = AddChildren(row.transform(), {{100, 40}, {100, 40}, {100, 40}});
    UiModule::Current().UpdateLayouts();
    EXPECT_EQ(Lefts(children), (std::vector<float>{0, 100, 200}));
    // Nothing has changed since the pass, so there is no work to do and the call says so.
    EXPECT_FALSE(group->RebuildIfNeeded());

    children[0]->sceneObject().SetActive(false);
    EXPECT_TRUE(group->RebuildIfNeeded());
    // The second child moves into the first slot, now that the inactive one takes no room.
    EXPECT_EQ(children[1]->rect().x, 0);

    children[1]->SetSizeDelta({150, 40});
    // The group itself was not touched: a child's new width is enough to shift the one after it to
    // 150.
    UiModule::Current().UpdateLayouts();
    EXPECT_EQ(children[2]->rect().x, 150);

    // Someone moving a laid-out child is overruled at the next pass: the group drives its children.
    children[2]->SetAnchoredPosition({400, 0});
    UiModule::Current().UpdateLayouts();
    EXPECT_EQ(children[2]->rect().x, 150);

    // An explicit request forces a rebuild even though the layout is already settled.
    group->MarkLayoutForRebuild();
    EXPECT_TRUE(group->RebuildIfNeeded());
}

TEST_F(LayoutGroupTest, NestedGroupLaysOutInTheSizeItsParentGroupGaveIt) {
    RectTransform& column = ui_test::MakeElement("Column", canvas->transform(), {0, 0, 300, 200});
    column.sceneObject().AddComponent<VerticalLayoutGroup>()->childControlWidth = true;
    // Made only 10 wide on purpose, so that the width its parent group gives it can be told from
    // its own.
    RectTransform& row = ui_test::MakeElement("Row", column.transform(), {0, 0, 10, 100});
    auto* inner = row.sceneObject().AddComponent<HorizontalLayoutGroup>();
    inner->childAlignment = TextAnchor::UpperRight;
    std::vector<RectTransform*> cells = AddChildren(row.transform(), {{50, 50}});

    // A single pass must be enough. The cell's place depends on the row's final width: 300 - 50 =
    // 250 at the right edge, whereas a row still 10 wide would put it at 10 - 50 = -40.
    UiModule::Current().UpdateLayouts();
    EXPECT_EQ(row.size().x, 300);
    EXPECT_EQ(cells[0]->rect().x, 250);
}

} // namespace
