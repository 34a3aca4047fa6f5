/*
 * Checks how canvas groups pass opacity, interactability and raycast blocking down to what lies
 * below them. Two nested groups are set up, with an image and a button on the inner one; tests
 * change a group and read the result from the combined state, the draw list or the button. Since a
 * button keeps its last answer, the longest test goes through the ways in which the groups above
 * it can change.
 */
#include "engine/ui/CanvasGroup.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiTestScene.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Members are initialised in the order they are declared, and each relies on earlier ones: the
// host before any object, the canvas before `outer`, and `outer` before `inner`, which is its
// child. Keep that order when adding members.
struct CanvasGroupTest : ::testing::Test {
    HeadlessHost host;
    Canvas* canvas = ui_test::MakeCanvas("Canvas");
    RectTransform& outer = ui_test::MakeElement("Outer", canvas->transform(), {0, 0, 540, 960});
    RectTransform& inner = ui_test::MakeElement("Inner", outer.transform(), {0, 0, 200, 200});
    Image* image = inner.sceneObject().AddComponent<Image>();
    Button* button = inner.sceneObject().AddComponent<Button>();
    CanvasGroup* outerGroup = outer.sceneObject().AddComponent<CanvasGroup>();
    CanvasGroup* innerGroup = inner.sceneObject().AddComponent<CanvasGroup>();
};

TEST_F(CanvasGroupTest, AlphaMultipliesDownTheHierarchyUntilAGroupIgnoresItsParents) {
    outerGroup->SetAlpha(0.5f);
    innerGroup->SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(CanvasGroup::At(inner.sceneObject()).alpha, 0.25f);

    innerGroup->SetIgnoreParentGroups(true);
    // The outer 0.5 no longer counts, so only the group's own 0.5 is left.
    EXPECT_FLOAT_EQ(CanvasGroup::At(inner.sceneObject()).alpha, 0.5f);

    innerGroup->SetIgnoreParentGroups(false);
    outerGroup->SetEnabled(false); // a disabled group has no effect
    EXPECT_FLOAT_EQ(CanvasGroup::At(inner.sceneObject()).alpha, 0.5f);

    // Opacity is limited to 1, so a larger number is stored as 1.
    innerGroup->SetAlpha(7);
    EXPECT_EQ(innerGroup->alpha(), 1);
}

TEST_F(CanvasGroupTest, DrawnColourCarriesTheInheritedAlpha) {
    image->SetColor({1, 0.5f, 0, 0.8f});
    outerGroup->SetAlpha(0.5f);
    innerGroup->SetAlpha(0.5f);
    std::vector<UiDrawItem> items = BuildUiDrawList();
    ASSERT_EQ(items.size(), 1u);
    // Only alpha is multiplied: 0.8 * 0.5 * 0.5 = 0.2. The other channels stay as set.
    EXPECT_EQ(items[0].color, (Color{1, 0.5f, 0, 0.2f}));

    outerGroup->SetAlpha(0);
    EXPECT_TRUE(BuildUiDrawList().empty()); // nothing to draw at zero opacity
}

TEST_F(CanvasGroupTest, InteractableAndBlocksRaycastsCombineDownTheHierarchy) {
    EXPECT_TRUE(button->IsInteractable());
    outerGroup->SetInteractable(false);
    EXPECT_FALSE(button->IsInteractable());
    // The visible state must follow too, not just the answer to the query.
    EXPECT_EQ(button->state(), Button::State::Disabled);

    innerGroup->SetIgnoreParentGroups(true);
    EXPECT_TRUE(button->IsInteractable());

    innerGroup->SetIgnoreParentGroups(false);
    outerGroup->SetInteractable(true);
    outerGroup->SetBlocksRaycasts(false);
    const CanvasGroup::Inherited state = CanvasGroup::At(inner.sceneObject());
    // The two flags are inherited separately: blocking is off above while interaction is allowed.
    EXPECT_FALSE(state.blocksRaycasts);
    EXPECT_TRUE(state.interactable);
}

// A button keeps what the groups above said; each way a group can change must reach it.
TEST_F(CanvasGroupTest, AButtonFollowsEveryChangeOfTheGroupsAbove) {
    outerGroup->SetInteractable(false);
    EXPECT_FALSE(button->IsInteractable());
    outerGroup->SetEnabled(false);
    EXPECT_TRUE(button->IsInteractable()) << "group disabled";
    outerGroup->SetEnabled(true);
    EXPECT_FALSE(button->IsInteractable()) << "group enabled again";

    // Switched off while its object is inactive: seen once the object is active again.
    outer.sceneObject().SetActive(false);
    outerGroup->SetEnabled(false);
    outer.sceneObject().SetActive(true);
    EXPECT_TRUE(button->IsInteractable()) << "group disabled while inactive";
    // Leaves the outer group blocking again, which the moves below depend on.
    outerGroup->SetEnabled(true);
    EXPECT_FALSE(button->IsInteractable());

    inner.transform().SetParent(&canvas->transform(), false);
    EXPECT_TRUE(button->IsInteractable()) << "button moved out from under the group";
    inner.transform().SetParent(&outer.transform(), false);
    EXPECT_FALSE(button->IsInteractable()) << "button moved back";

    SceneObject* holder = SceneObject::Create("Holder", &canvas->transform());
    outer.transform().SetParent(&holder->transform(), false);
    // Added after the hierarchy is in place, so the button has to learn of a new group two levels
    // up without being moved itself.
    holder->AddComponent<CanvasGroup>();
    // With the outer group open again, only the new one can still block the button.
    outerGroup->SetInteractable(true);
    EXPECT_TRUE(button->IsInteractable());
    holder->GetComponent<CanvasGroup>()->SetInteractable(false);
    EXPECT_FALSE(button->IsInteractable()) << "a group made above";
}

} // namespace
