/*
 * Builds the tutorial's objects in code and wires them into a TutorialManager. The sprites are
 * registered first, then a root object receives the manager, two trigger objects and a canvas with
 * the backdrop, four instruction overlays and the hands. Each piece is stored in a manager field
 * as it is made, and the HUD buttons passed in are only referenced. The overlays, the backdrop and
 * the button hands start inactive. Everything created hangs under the root, so destroying that
 * removes the whole tutorial.
 */
#include "game/tutorial/TutorialBuilder.h"

#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteCatalog.h"
#include "engine/ui/SpritePainter.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/hud/HudSprites.h"
#include "game/hud/ScreenLayout.h"
#include "game/tutorial/TutorialManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

namespace {

using engine::Color;
using engine::RectTransform;
using engine::Vector2;

const Color PANEL_COLOR{0.07f, 0.09f, 0.18f, 0.82f};
const Color BACKDROP_COLOR{0, 0, 0, 0.45f};
constexpr Vector2 HAND_SIZE{110, 110};

/// A white pointing hand, the index finger up, with a dark outline so it reads over any city.
std::shared_ptr<engine::Texture2D> HandSprite() {
    return engine::PaintSprite(TUTORIAL_HAND_SPRITE, 128, 128, [](float u, float v, float pixel) {
        // Palm, index finger (up, left of centre) and a thumb to its left: the union of rounded boxes.
        const float palm = engine::RoundedBoxDistance(u + 0.02f, v + 0.38f, 0.46f, 0.44f, 0.22f);
        // Adding to a coordinate moves a shape the opposite way: the finger is centred at u -0.2,
        // v 0.32, above the palm's centre at v -0.38.
        const float finger = engine::RoundedBoxDistance(u + 0.2f, v - 0.32f, 0.14f, 0.56f, 0.14f);
        const float thumb = engine::RoundedBoxDistance(u + 0.52f, v + 0.2f, 0.12f, 0.3f, 0.12f);
        // The smallest of the signed distances gives the union of the three shapes, negative
        // inside.
        const float d = std::min({palm, finger, thumb});
        const Color fill{1, 1, 1, 1};
        const Color outline{0.12f, 0.14f, 0.22f, 1};
        // Full white up to d = -0.09 and full outline from d = -0.05 outwards; at d = -0.07 the
        // blend is (0.02 / 0.04) = 0.5. The outline thus lies inside the shape's edge and does not
        // enlarge the hand.
        Color c = Color::Lerp(fill, outline, engine::Mathf::Clamp01((d + 0.09f) / 0.04f));
        c.a = engine::SoftEdge(d, pixel);
        return c;
    });
}

void RegisterTutorialSprites() {
    RegisterHudSprites();
    engine::SpriteCatalog& catalog = engine::SpriteCatalog::Current();
    // A sprite already in the catalog is kept, so building the tutorial again does not repaint the
    // hand.
    if (catalog.Find(TUTORIAL_HAND_SPRITE) == nullptr) {
        catalog.Set(TUTORIAL_HAND_SPRITE, HandSprite());
    }
}

/// A full-screen, hidden overlay with its instruction on a panel `fromTop` reference pixels below the top.
engine::SceneObject* BuildOverlay(engine::Scene& scene, engine::Transform& canvas, const std::string& name,
                                  std::string text, float fromTop) {
    RectTransform& overlay =
        engine::CreateElement(scene, name, canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Anchor and pivot are both at the top centre, so a fromTop of 150 puts the 96 high panel
    // between 150 and 246 units below the overlay's top.
    RectTransform& panel = engine::CreateElement(scene, name + "Panel", overlay.transform(), {0.5f, 1},
                                                 {0.5f, 1}, {0.5f, 1}, {0, -fromTop}, {470, 96});
    engine::AddImage(panel, PANEL_COLOR, HUD_PANEL_SPRITE, false);
    // Stretched over the panel, so the negative size is a margin: 470 x 96 less 24 and 8 leaves
    // 446 x 88 for the text.
    RectTransform& label = engine::CreateElement(scene, name + "Text", panel.transform(), {0, 0}, {1, 1},
                                                 {0.5f, 0.5f}, {0, 0}, {-24, -8});
    engine::AddText(label, std::move(text), 34, engine::TextAnchor::MiddleCenter).SetRichText(false);
    overlay.sceneObject().SetActive(false);
    return &overlay.sceneObject();
}

engine::Transform* BuildHand(engine::Scene& scene, engine::Transform& parent, const std::string& name,
                             const Vector2& anchor, const Vector2& position) {
    // The pivot lies near the top and left of centre, about where the fingertip is painted, so
    // `position` places the fingertip and not the middle of the image. On the 110 unit square it
    // is 38.5 from the left and 101.2 from the bottom.
    RectTransform& hand =
        engine::CreateElement(scene, name, parent, anchor, anchor, {0.35f, 0.92f}, position, HAND_SIZE);
    engine::AddImage(hand, Color::White(), TUTORIAL_HAND_SPRITE, false);
    return &hand.transform();
}

} // namespace

// The canvas layer is filled from back to front: backdrop, instructions, button hands. Later
// siblings draw over earlier ones, so changing the order of creation changes what covers what.
TutorialManager* BuildTutorial(engine::Scene& scene, const UpgradeButtons& buttons, float bottomStripTop) {
    RegisterTutorialSprites();
    engine::SceneObject* root = scene.Create(TUTORIAL_OBJECT_NAME);
    // The fields are filled in one by one after the component is attached, so code that runs
    // during AddComponent would find them unset.
    auto* tutorial = root->AddComponent<TutorialManager>();
    tutorial->firstTrigger = &scene.Create("FirstTrigger", &root->transform())->transform();
    tutorial->secondTrigger = &scene.Create("SecondTrigger", &root->transform())->transform();

    engine::SceneObject* canvasObject = scene.Create("TutorialCanvas", &root->transform());
    auto* canvas = canvasObject->AddComponent<engine::Canvas>();
    canvas->sortingOrder = TUTORIAL_SORTING_ORDER;
    // Scaled as the HUD is, so the hands land on the HUD's buttons.
    canvas->referenceResolution = {540, 960};
    canvas->matchWidthOrHeight = 0;
    engine::Transform& layer = RectTransform::Of(*canvasObject).transform();

    // The backdrop leaves the bottom strip undimmed: the taught button stands out among locked ones.
    RectTransform& backdrop = engine::CreateElement(scene, "TutorialBackGround", layer, {0, 0}, {1, 1},
                                                    {0.5f, 1}, {0, 0}, {0, -bottomStripTop});
    // Hung from the top edge with its height cut by bottomStripTop: for a strip of 200 on a canvas
    // 960 high, the backdrop is 760 high and ends where the strip begins.
    engine::AddImage(backdrop, BACKDROP_COLOR, {}, false);
    backdrop.sceneObject().SetActive(false);
    tutorial->TutorialBackGround = &backdrop.sceneObject();

    // The instructions keep clear of a notch, as the HUD does.
    RectTransform& safe =
        engine::CreateElement(scene, "TutorialSafeArea", layer, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Placed on this element alone, so the backdrop still reaches the screen's edges and the
    // button hands, children of the layer, are not shifted.
    safe.sceneObject().AddComponent<NotchSafeArea>();
    engine::Transform& overlays = safe.transform();
    tutorial->firstTutorialCanvas =
        BuildOverlay(scene, overlays, "FirstTutorialCanvas", "Hold to drive", 150);
    // As a child of the first overlay this hand shows and hides with it, and so is not deactivated
    // by itself as the button hands are.
    tutorial->firsthand =
        BuildHand(scene, tutorial->firstTutorialCanvas->transform(), "FirstHand", {0.5f, 0.5f}, {0, -120});
    tutorial->SecondTutorialCanvas =
        BuildOverlay(scene, overlays, "SecondTutorialCanvas", "Release at the station", 150);
    tutorial->ThirdTutorialCanvas =
        BuildOverlay(scene, overlays, "ThirdTutorialCanvas", "Buy a new part", 150);
    tutorial->FourthTutorialCanvas =
        BuildOverlay(scene, overlays, "FourthTutorialCanvas", "Merge two parts", 150);

    // The button steps' hands live on the canvas itself, above the backdrop, and follow their buttons.
    tutorial->addButtonHand = BuildHand(scene, layer, "AddButtonHand", {0.5f, 0.5f}, {0, 0});
    tutorial->addButtonHand->sceneObject().SetActive(false);
    tutorial->mergeButtonHand = BuildHand(scene, layer, "MergeButtonHand", {0.5f, 0.5f}, {0, 0});
    tutorial->mergeButtonHand->sceneObject().SetActive(false);

    tutorial->addButton = buttons.add;
    tutorial->mergeButton = buttons.merge;
    tutorial->speedButton = buttons.speed;
    tutorial->capacityButton = buttons.capacity;
    return tutorial;
}

} // namespace game
