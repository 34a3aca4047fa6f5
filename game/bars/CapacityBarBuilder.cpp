/*
 * Assembles the capacity bar under the HUD canvas and wires it to its manager. The sprites are
 * registered first, then the panel gets its fill, the three number labels, the "MAX" label and the
 * unlimited sign as descendants, so moving or scaling the bar carries them along. The manager is
 * added last, on the bar's own object, and receives references to the parts it changes at run
 * time.
 */
#include "game/bars/CapacityBarBuilder.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteCatalog.h"
#include "engine/ui/SpritePainter.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/bars/CapacityBarManager.h"
#include "game/collect/CollectableHandler.h"
#include "game/hud/HudSprites.h"

#include <cmath>

namespace game {

using engine::Color;
using engine::RectTransform;

namespace {

// The HUD lies over the play area: a finger held on the bar must still drive the car.
constexpr bool BAR_CATCHES_TOUCHES = false;

/// Two loops side by side: "unlimited".
void RegisterInfinitySprite() {
    // The lookup comes first so that building another bar with the same catalogue reuses the
    // sprite instead of painting it again.
    engine::SpriteCatalog& catalog = engine::SpriteCatalog::Current();
    if (catalog.Find(INFINITY_SPRITE)) {
        return;
    }
    catalog.Set(INFINITY_SPRITE,
                engine::PaintSprite(INFINITY_SPRITE, 96, 48, [](float u, float v, float pixel) {
                    // Folding u about 0 draws one loop, centred at u = 0.5, on both sides.
                    const float x = std::abs(u) - 0.5f;
                    // Signed distance to a band of half-width 0.2 around radius 0.62, negative
                    // inside it. At u = 0.5, v = 0.62 it is -0.2, on the loop; at v = 0 it is
                    // 0.42, in the hole. The factor 4 doubles x, which makes up for the sprite
                    // being twice as wide as high.
                    const float ring = std::abs(std::sqrt(x * x * 4 + v * v) - 0.62f) - 0.2f;
                    Color c{1.0f, 0.9f, 0.35f, 1};
                    c.a = engine::SoftEdge(ring, pixel * 2);
                    return c;
                }));
}

engine::Text& AddLabel(engine::Scene& scene, engine::Transform& parent, const char* name,
                       engine::Vector2 from, engine::Vector2 to, engine::TextAnchor anchor,
                       const char* text) {
    // With no offset and no extra size, the label covers exactly the part of its parent between
    // the two anchors.
    RectTransform& rect = engine::CreateElement(scene, name, parent, from, to, {0.5f, 0.5f}, {0, 0}, {0, 0});
    engine::Text& label = engine::AddText(rect, text, 26, anchor);
    label.SetRichText(false);
    return label;
}

} // namespace

CapacityBarManager* BuildCapacityBar(engine::Scene& scene, RectTransform& hudCanvas,
                                     CollectableHandler* pile) {
    RegisterHudSprites();
    RegisterInfinitySprite();
    // Anchor and pivot are both at the top centre, so the bar stays centred at any canvas width
    // with its top edge 112 units below the canvas's.
    RectTransform& bar = engine::CreateElement(scene, CAPACITY_BAR_NAME, hudCanvas.transform(), {0.5f, 1},
                                               {0.5f, 1}, {0.5f, 1}, {0, -112}, {250, 44});
    engine::AddImage(bar, Color{0.07f, 0.09f, 0.18f, 0.72f}, HUD_PANEL_SPRITE, BAR_CATCHES_TOUCHES);

    // Stretched over the bar and 12 units smaller both ways, which leaves a border of 6 on every
    // side: 238 by 32 inside 250 by 44.
    RectTransform& fillRect = engine::CreateElement(scene, "Fill", bar.transform(), {0, 0}, {1, 1},
                                                    {0.5f, 0.5f}, {0, 0}, {-12, -12});
    engine::Image& fill = engine::AddImage(fillRect, Color{0.95f, 0.6f, 0.15f, 1}, {}, BAR_CATCHES_TOUCHES);
    // The share is shown through the fill amount, not by resizing the rect, so the border stays
    // the same at any share.
    fill.type = engine::Image::Type::Filled;
    fill.fillMethod = engine::Image::FillMethod::Horizontal;
    fill.SetFillAmount(0);

    // Groups the three labels so that the manager can hide them with one switch.
    RectTransform& textHolder = engine::CreateElement(scene, "TextHolder", bar.transform(), {0, 0}, {1, 1},
                                                      {0.5f, 0.5f}, {0, 0}, {0, 0});
    // The count is aligned right and the capacity left, both against the slash, so longer numbers
    // grow outwards and the slash stays in the middle.
    engine::Text& current = AddLabel(scene, textHolder.transform(), "CurrentCapacityText", {0, 0}, {0.45f, 1},
                                     engine::TextAnchor::MiddleRight, "0");
    AddLabel(scene, textHolder.transform(), "Slash", {0.45f, 0}, {0.55f, 1}, engine::TextAnchor::MiddleCenter,
             "/");
    engine::Text& total = AddLabel(scene, textHolder.transform(), "TotalCapacityText", {0.55f, 0}, {1, 1},
                                   engine::TextAnchor::MiddleLeft, "0");

    // A sibling of TextHolder, not its child, because it has to show while the numbers are hidden.
    RectTransform& maxText = engine::CreateElement(scene, "MaxCapacityText", bar.transform(), {0.5f, 0.5f},
                                                   {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {120, 40});
    engine::AddText(maxText, "MAX", 30, engine::TextAnchor::MiddleCenter, Color{1, 0.9f, 0.35f, 1})
        .SetRichText(false);
    maxText.sceneObject().SetActive(false);

    // The unlimited sign sits at the bar's right end while the capacity buff runs.
    RectTransform& maxHolder = engine::CreateElement(scene, "MaxHolder", bar.transform(), {1, 0.5f},
                                                     {1, 0.5f}, {0, 0.5f}, {6, 0}, {64, 40});
    engine::AddImage(maxHolder, Color{0.07f, 0.09f, 0.18f, 0.85f}, HUD_PANEL_SPRITE, BAR_CATCHES_TOUCHES);
    // The sign has its own rect inside the holder: its pulse leaves the holder's panel still,
    // while switching the holder off hides both. The size keeps the sprite's 2:1 shape.
    RectTransform& infinity = engine::CreateElement(scene, "Infinity", maxHolder.transform(), {0.5f, 0.5f},
                                                    {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {52, 26});
    engine::AddImage(infinity, Color::White(), INFINITY_SPRITE, BAR_CATCHES_TOUCHES);

    auto* manager = bar.sceneObject().AddComponent<CapacityBarManager>();
    // The manager's Start subscribes to the pile and starts the pulses from these references, so
    // they must be set before it runs.
    manager->barRect = &bar;
    manager->filledImage = &fill;
    manager->currentCapacityText = &current;
    manager->totalCapacityText = &total;
    manager->textHolder = &textHolder.sceneObject();
    manager->maxCapacityTextRect = &maxText;
    manager->maxHolder = &maxHolder.sceneObject();
    manager->infinityRect = &infinity;
    manager->pile = pile;
    return manager;
}

} // namespace game
