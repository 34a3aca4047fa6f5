/*
 * Runs the tween shortcuts for UI components on one panel and checks that they reach their ends
 * and belong to the component they were given. That link decides which tweens end when a component
 * is destroyed or its tweens are killed, while tweens on other components of the same object go
 * on. Scaling a rectangle is the exception, as that tween belongs to the transform.
 */
#include "engine/tween/UiTweens.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct UiTweensTest : ::testing::Test {
    HeadlessHost host; // 1/60 s frames
    SceneObject* panel = nullptr;
    RectTransform* rect = nullptr;

    void SetUp() override {
        panel = SceneObject::Create("Panel");
        rect = &RectTransform::Of(*panel);
    }
};

TEST_F(UiTweensTest, ShortcutsReachTheirEnds) {
    Image* image = panel->AddComponent<Image>();
    Text* label = SceneObject::Create("Label", &panel->transform())->AddComponent<Text>();
    CanvasGroup* group = panel->AddComponent<CanvasGroup>();
    label->SetColor({0.2f, 0.4f, 0.6f, 1});
    rect->SetAnchoredPosition({10, 20});

    Tween::AnchorMove(*rect, {-30, 40}, 0.5f).SetEase(Ease::Linear);
    Tween::Scale(*rect, 1.2f, 0.5f);
    Tween::Tint(*image, Color{1, 0, 0, 0.5f}, 0.5f);
    Tween::Fade(*label, 0, 0.5f);
    Tween::Fade(*group, 0.25f, 0.5f);
    host.StepFrames(15);
    // Half of the 30 frames, linear: x is 10 - 40 / 2 = -10 and y is 20 + 20 / 2 = 30.
    EXPECT_NEAR(rect->anchoredPosition().x, -10.0f, 1e-3f);
    EXPECT_NEAR(rect->anchoredPosition().y, 30.0f, 1e-3f);
    host.StepFrames(15);

    EXPECT_EQ(rect->anchoredPosition(), (Vector2{-30, 40}));
    EXPECT_EQ(panel->transform().localScale(), (Vector3{1.2f, 1.2f, 1.2f}));
    EXPECT_EQ(image->color(), (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(label->color(), (Color{0.2f, 0.4f, 0.6f, 0})); // only the alpha faded
    EXPECT_EQ(group->alpha(), 0.25f);
}

TEST_F(UiTweensTest, SingleAxisAnchorMovesCombine) {
    Tween::AnchorMoveX(*rect, 5, 0.25f, true);
    Tween::AnchorMoveY(*rect, -7, 0.5f);
    host.StepFrames(6);
    // Frame 6 of 15 puts the ease at 1 - 0.6 * 0.6 = 0.64, so x is still on its way and would
    // hardly be whole without snapping.
    EXPECT_EQ(rect->anchoredPosition().x, std::round(rect->anchoredPosition().x)); // snapped
    host.StepFrames(24);
    EXPECT_EQ(rect->anchoredPosition(), (Vector2{5, -7}));
}

TEST_F(UiTweensTest, TweenOfADestroyedComponentIsKilledWithoutRunning) {
    Image* image = panel->AddComponent<Image>();
    CanvasGroup* group = panel->AddComponent<CanvasGroup>();
    int completions = 0;
    TweenHandle tint = Tween::Tint(*image, Color::Black(), 1).OnComplete([&] { ++completions; });
    TweenHandle fade = Tween::Fade(*group, 0, 1);
    host.StepFrames(3);
    Destroy(image); // only the image: the group's tween goes on
    host.Step();
    // Asking for completion must not write a colour to the destroyed image or call the callback.
    tint.Kill(true);
    // Enough for the group's 1 s fade to finish, which shows that it outlived its neighbour.
    host.StepFrames(60);
    EXPECT_FALSE(tint.IsActive());
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(group->alpha(), 0.0f);
    EXPECT_FALSE(fade.IsActive());
}

TEST_F(UiTweensTest, KillTweensOfAComponentFindsItsShortcuts) {
    CanvasGroup* group = panel->AddComponent<CanvasGroup>();
    Tween::Fade(*group, 0, 1);
    Tween::Scale(*rect, 2, 1);
    EXPECT_EQ(Tween::KillTweensOf(group, true), 1);
    // Killing with completion applied the end without a single frame being stepped.
    EXPECT_EQ(group->alpha(), 0.0f);
    EXPECT_EQ(Tween::KillTweensOf(&panel->transform()), 1); // the rectangle's scale runs on its transform
}

} // namespace
