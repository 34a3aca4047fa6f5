/*
 * Checks the helpers that build an interface from code. The first tests paint a small texture
 * through a callback and verify the edge and box distance functions that such callbacks can
 * combine into smooth shapes. The others create elements, images and labels, and verify their
 * placement, their owning scene and whether they catch the pointer by default.
 */
#include "engine/ui/UiBuild.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpritePainter.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

// --- Sprites ---

TEST(SpritePainter, PaintsPixelCentresWithYUpAndUStretchedByAspect) {
    // Each pixel records what it was painted from: r = u, g = v, b = the pixel's side.
    auto texture = PaintSprite("probe", 4, 2, [](float u, float v, float pixel) {
        return Color{u, v, pixel, 1};
    });
    ASSERT_EQ(texture->width(), 4);
    ASSERT_EQ(texture->height(), 2);
    EXPECT_EQ(texture->name, "probe");

    // Aspect 2: u spans -2..2 and v -1..1, so each pixel is one unit square; centres sit half a unit in.
    const Color bottomLeft = texture->GetPixel(0, 0);
    EXPECT_FLOAT_EQ(bottomLeft.r, -1.5f);
    EXPECT_FLOAT_EQ(bottomLeft.g, -0.5f);
    EXPECT_FLOAT_EQ(bottomLeft.b, 1.0f);
    const Color topRight = texture->GetPixel(3, 1);
    EXPECT_FLOAT_EQ(topRight.r, 1.5f);
    EXPECT_FLOAT_EQ(topRight.g, 0.5f);
    // The second column's centre lies 1.5 units from the left edge at -2, hence -0.5.
    EXPECT_FLOAT_EQ(texture->GetPixel(1, 1).r, -0.5f);
}

TEST(SpritePainter, SoftEdgeFadesOverOnePixelAcrossTheOutline) {
    // Coverage falls in a straight line from 1 to 0 over one pixel centred on the outline, as 0.5
    // - d / pixel, clamped. A quarter pixel inside gives 0.5 + 0.25 = 0.75.
    const float pixel = 0.25f;
    const struct {
        float d;
        float coverage;
    } cases[] = {{0, 0.5f}, {-pixel / 2, 1}, {pixel / 2, 0}, {-pixel, 1}, {pixel, 0}, {-pixel / 4, 0.75f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(SoftEdge(c.d, pixel), c.coverage) << "d = " << c.d;
    }
}

TEST(SpritePainter, RoundedBoxDistanceIsSignedAndRoundsOnlyTheCorners) {
    // These are half sizes, so the box is 4 x 2 and its corner circles are centred 1.5 and 0.5
    // from the middle. The sharp corner at 2, 1 is about 0.707 from such a centre, so it lies
    // about 0.207 outside the outline.
    const float hx = 2, hy = 1, r = 0.5f;
    const struct {
        float u, v, distance;
    } cases[] = {
        {0, 0, -1}, // centre: nearest side is the long one
        {2, 0, 0},
        {0, -1, 0}, // on the flat sides
        {3, 0.2f, 1},
        {-0.3f, 1.5f, 0.5f},                   // outside the flat sides
        {2, 1, std::sqrt(2.0f) * 0.5f - 0.5f}, // the box's sharp corner lies outside the rounding
        {1.5f + 0.5f / std::sqrt(2.0f), 0.5f + 0.5f / std::sqrt(2.0f), 0}, // on the rounded corner
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(RoundedBoxDistance(c.u, c.v, hx, hy, r), c.distance, 1e-5f) << c.u << ", " << c.v;
    }
}

// --- Elements and graphics ---

TEST(UiBuild, ElementIsPlacedAsGivenAndLivesInItsParentsScene) {
    HeadlessHost host;
    SceneObject* kept = SceneObject::Create("Kept");
    // Moves the object out of the active scene, so that its scene differs from the one loaded
    // below.
    DontDestroyOnLoad(kept);
    RectTransform* viaScene = nullptr;
    RectTransform* viaParent = nullptr;
    // Made while another scene loads: both land with their kept parent, not in the loading scene.
    SceneManager::LoadScene(SceneBuilder{"Level", [&](Scene& scene) {
                                             viaScene =
                                                 &CreateElement(scene, "ViaScene", kept->transform(), {0, 1},
                                                                {1, 1}, {0.5f, 1}, {3, -4}, {-10, 40});
                                             viaParent =
                                                 &CreateElement("ViaParent", kept->transform(), {0, 0},
                                                                {0, 0}, {0, 0}, {1, 2}, {5, 6});
                                         }});
    // The pointers are filled in by the scene builder, so they may be read only after this step
    // has run the load.
    host.Step();
    ASSERT_NE(viaScene, nullptr);
    ASSERT_NE(viaParent, nullptr);
    // Guards the two checks below: if the parent were in the active scene, they would pass
    // wherever the elements had landed.
    ASSERT_NE(kept->scene(), &SceneManager::GetActiveScene());
    EXPECT_EQ(viaScene->sceneObject().scene(), kept->scene());
    EXPECT_EQ(viaParent->sceneObject().scene(), kept->scene());

    EXPECT_EQ(viaScene->sceneObject().name(), "ViaScene");
    EXPECT_EQ(viaScene->transform().parent(), &kept->transform());
    EXPECT_EQ(viaScene->anchorMin(), (Vector2{0, 1}));
    EXPECT_EQ(viaScene->anchorMax(), (Vector2{1, 1}));
    EXPECT_EQ(viaScene->pivot(), (Vector2{0.5f, 1}));
    EXPECT_EQ(viaScene->anchoredPosition(), (Vector2{3, -4}));
    EXPECT_EQ(viaScene->sizeDelta(), (Vector2{-10, 40}));
    EXPECT_EQ(viaParent->sceneObject().name(), "ViaParent");
    EXPECT_EQ(viaParent->anchoredPosition(), (Vector2{1, 2}));
    EXPECT_EQ(viaParent->sizeDelta(), (Vector2{5, 6}));
}

TEST(UiBuild, ImagesCatchThePointerAndLabelsLetItThroughUnlessTold) {
    HeadlessHost host;
    SceneObject* root = SceneObject::Create("Root");
    // The explicit reference return type matters: without it the lambda would return a
    // RectTransform by value instead of the element in the scene.
    auto element = [&](const char* name) -> RectTransform& {
        return CreateElement(name, root->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    };

    // Leaves out the sprite and pointer arguments to pin the defaults: an image catches the
    // pointer.
    Image& plain = AddImage(element("Plain"), Color::Red());
    EXPECT_TRUE(plain.raycastTarget);
    EXPECT_EQ(plain.sprite, "");
    EXPECT_EQ(plain.color(), Color::Red());
    Image& icon = AddImage(element("Icon"), Color::White(), "coin", false);
    EXPECT_FALSE(icon.raycastTarget);
    EXPECT_EQ(icon.sprite, "coin");

    // Labels default the other way, so that a caption on a button does not take the press meant
    // for the button. White is the default colour.
    Text& label = AddText(element("Label"), "Hello", 28, TextAnchor::MiddleLeft);
    EXPECT_FALSE(label.raycastTarget);
    EXPECT_EQ(label.text(), "Hello");
    EXPECT_EQ(label.fontSize, 28);
    EXPECT_EQ(label.alignment, TextAnchor::MiddleLeft);
    EXPECT_EQ(label.color(), Color::White());
    Text& touchable = AddText(element("Touchable"), "", 20, TextAnchor::UpperLeft, Color::Blue(), true);
    EXPECT_TRUE(touchable.raycastTarget);
    EXPECT_EQ(touchable.color(), Color::Blue());
}
