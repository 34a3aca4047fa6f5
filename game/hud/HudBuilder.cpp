#include "game/hud/HudBuilder.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/hud/HudSprites.h"
#include "game/hud/ScreenLayout.h"

#include <string>

namespace game {

namespace {

using engine::Color;
using engine::RectTransform;
using engine::Vector2;

const Color PANEL_COLOR{0.07f, 0.09f, 0.18f, 0.72f};
const Color COUNTER_COLOR = Color::White();
const Color BANNER_AREA_COLOR{0.07f, 0.09f, 0.18f, 0.55f};

/// One currency's place in the top bar.
struct CounterLook {
    std::string name;
    std::string sprite;
    Vector2 anchor; ///< where in the bar the panel sits (x 0 left, 1 right)
    Vector2 size;   ///< the panel
    float iconSize; ///< the icon's side
    int fontSize;   ///< the counter's
};

struct BuiltCounter {
    RectTransform* icon = nullptr;
    engine::Text* counter = nullptr;
};

// The HUD lies over the play area: a finger held on it must still drive the car.
constexpr bool HUD_CATCHES_TOUCHES = false;

/// A rounded panel with the currency icon at its left and the counter beside it. The icon carries the
/// amount label its flying copies show, just above it.
BuiltCounter BuildCounter(engine::Scene& scene, engine::Transform& bar, const CounterLook& look) {
    RectTransform& panel = engine::CreateElement(scene, look.name + "Panel", bar, look.anchor, look.anchor,
                                                 look.anchor, {0, 0}, look.size);
    engine::AddImage(panel, PANEL_COLOR, HUD_PANEL_SPRITE, HUD_CATCHES_TOUCHES);

    const float inset = look.size.y / 2;
    RectTransform& icon =
        engine::CreateElement(scene, look.name + "Icon", panel.transform(), {0, 0.5f}, {0, 0.5f},
                              {0.5f, 0.5f}, {inset, 0}, {look.iconSize, look.iconSize});
    engine::AddImage(icon, Color::White(), look.sprite, HUD_CATCHES_TOUCHES);
    RectTransform& amount = engine::CreateElement(scene, "AmountLabel", icon.transform(), {0.5f, 1},
                                                  {0.5f, 1}, {0.5f, 0}, {0, 2}, {180, 40});
    engine::AddText(amount, {}, 30, engine::TextAnchor::MiddleCenter, COUNTER_COLOR).SetRichText(false);

    // The counter fills the panel right of the icon.
    const float textLeft = inset + look.iconSize / 2 + 10;
    RectTransform& counter = engine::CreateElement(scene, look.name + "Counter", panel.transform(), {0, 0},
                                                   {1, 1}, {0, 0.5f}, {textLeft, 0}, {-textLeft - 14, 0});
    engine::Text& text =
        engine::AddText(counter, "0", look.fontSize, engine::TextAnchor::MiddleLeft, COUNTER_COLOR);
    text.SetRichText(false);
    return {&icon, &text};
}

} // namespace

HudObjects BuildHud(engine::Scene& scene, float bottomReserve) {
    RegisterHudSprites();

    engine::SceneObject* canvasObject = scene.Create(HUD_CANVAS_NAME);
    auto* canvas = canvasObject->AddComponent<engine::Canvas>();
    canvas->sortingOrder = HUD_SORTING_ORDER;
    // Matched to the width: the bottom strip's buttons and the top bar always fit across, and a taller
    // phone only gains room in between.
    canvas->referenceResolution = {540, 960};
    canvas->matchWidthOrHeight = 0;
    HudObjects built;
    built.canvas = &RectTransform::Of(*canvasObject);

    // Behind the banner, from the screen's bottom edge up to the buttons: lengthened by the bottom inset so
    // that the strip reaches under a home bar.
    if (bottomReserve > 0) {
        RectTransform& bannerArea =
            engine::CreateElement(scene, HUD_BANNER_AREA_NAME, built.canvas->transform(), {0, 0}, {1, 0},
                                  {0.5f, 0}, {0, 0}, {0, bottomReserve});
        engine::AddImage(bannerArea, BANNER_AREA_COLOR, {}, HUD_CATCHES_TOUCHES);
        bannerArea.sceneObject().AddComponent<HeaderController>()->rect = &bannerArea;
    }

    // Everything the player reads or presses keeps inside the safe area: clear of a notch at the top and
    // a home bar at the bottom.
    built.safeArea = &engine::CreateElement(scene, HUD_SAFE_AREA_NAME, built.canvas->transform(), {0, 0},
                                            {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    built.safeArea->sceneObject().AddComponent<NotchSafeArea>();
    engine::Transform& root = built.safeArea->transform();

    // Built before the top bar, so that gold flying over the buttons is drawn above them.
    built.bottomPanel = &engine::CreateElement(scene, HUD_BOTTOM_PANEL_NAME, root, {0, 0}, {1, 0}, {0.5f, 0},
                                               {0, bottomReserve}, {0, HUD_BOTTOM_PANEL_HEIGHT});

    RectTransform& bar =
        engine::CreateElement(scene, "HudTopBar", root, {0, 1}, {1, 1}, {0.5f, 1}, {0, -14}, {-28, 84});
    built.topBar = &bar;
    // The ticket first: the gold's copies, drawn later, then pass over the ticket panel.
    const BuiltCounter ticket = BuildCounter(scene, bar.transform(),
                                             {.name = "Ticket",
                                              .sprite = HUD_TICKET_SPRITE,
                                              .anchor = {1, 0.5f},
                                              .size = {168, 68},
                                              .iconSize = 56,
                                              .fontSize = 38});
    const BuiltCounter gold = BuildCounter(scene, bar.transform(),
                                           {.name = "Gold",
                                            .sprite = HUD_COIN_SPRITE,
                                            .anchor = {0, 0.5f},
                                            .size = {250, 80},
                                            .iconSize = 68,
                                            .fontSize = 48});

    // The registry finds its controllers among its children when it wakes; they exist before it.
    engine::SceneObject* registry = scene.Create("ResourceManager");
    scene.Create("Gold", &registry->transform())
        ->AddComponent<ResourceController>(ResourceType::Gold, gold.counter, gold.icon);
    scene.Create("Ticket", &registry->transform())
        ->AddComponent<ResourceController>(ResourceType::Ticket, ticket.counter, ticket.icon);
    registry->AddComponent<ResourceManager>();
    return built;
}

} // namespace game
