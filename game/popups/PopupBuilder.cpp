/*
 * Assembles the popup layer: its canvas, the common frame of a popup, a labelled button, the
 * manager object and two complete popups. BuildPopupCanvas has to come first, because it registers
 * the popup sprites and returns the parent for the rest. Panels and the ticket popup both start
 * from BuildPopupRoot and so share the same nested canvas, fade and optimizer. The popup component
 * itself is added to the root afterwards, once the elements it is given exist.
 */
#include "game/popups/PopupBuilder.h"

#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/hud/HudSprites.h"
#include "game/popups/AdPassSequencePopup.h"
#include "game/popups/AshEffect.h"
#include "game/popups/DissolveEffect.h"
#include "game/popups/PopupAnimator.h"
#include "game/popups/PopupManager.h"
#include "game/popups/PopupRenderOptimizer.h"
#include "game/popups/PopupSprites.h"
#include "game/popups/ToastMessagePopup.h"
#include "game/toolkit/CanvasVisibilityController.h"

#include <string>

namespace game {

using engine::Color;
using engine::RectTransform;
using engine::Vector2;

engine::RectTransform& BuildPopupCanvas(engine::Scene& scene) {
    // Registered before any popup is built, so the sprite names used by the builders are known by
    // then.
    RegisterPopupSprites();
    engine::SceneObject* object = scene.Create(POPUP_CANVAS_NAME);
    auto* canvas = object->AddComponent<engine::Canvas>();
    canvas->sortingOrder = POPUP_SORTING_ORDER;
    canvas->referenceResolution = {540, 960};
    canvas->matchWidthOrHeight = 0;
    return RectTransform::Of(*object);
}

namespace {

/// A hidden popup's root over the whole canvas, with its fade and its render optimizer.
RectTransform& BuildPopupRoot(engine::Scene& scene, engine::Transform& canvas, std::string_view name) {
    // The anchors run from corner to corner and the size adds nothing, so the root follows the
    // canvas at any size.
    RectTransform& root =
        engine::CreateElement(scene, name, canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    engine::SceneObject& object = root.sceneObject();
    // A nested canvas of its own, so the optimizer can switch the whole popup off while it is invisible.
    object.AddComponent<engine::Canvas>();
    object.AddComponent<engine::CanvasGroup>();
    auto* fade = object.AddComponent<CanvasVisibilityController>();
    fade->startHidden = true;
    // Popups animate on real time: they open and close while the game is paused.
    fade->alpha.useUnscaledTime = true;
    // After the fade on the same object, so it reads the opacity this frame's fade has set.
    object.AddComponent<PopupRenderOptimizer>();
    return root;
}

} // namespace

PopupPanel BuildPopupPanel(engine::Scene& scene, engine::Transform& canvas, std::string_view name,
                           const PopupPanelLook& look) {
    RectTransform& root = BuildPopupRoot(scene, canvas, name);
    engine::SceneObject& object = root.sceneObject();

    // Only a modal popup darkens what lies behind it. The dimmer is made before the content and so
    // is the earlier child of the root.
    if (look.modal) {
        RectTransform& dimmer = engine::CreateElement(scene, "Dimmer", root.transform(), {0, 0}, {1, 1},
                                                      {0.5f, 0.5f}, {0, 0}, {0, 0});
        engine::AddImage(dimmer, Color{0, 0, 0, 0.55f});
    }
    RectTransform& content =
        engine::CreateElement(scene, "Content", root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                              look.contentOffset, look.contentSize);
    // The last argument decides whether the box catches touches: a modal panel does, while a
    // notice lets them through.
    engine::AddImage(content, look.contentColor, look.contentSprite, look.modal);
    // The animator searches upward for the popup in its Awake and subscribes to it there. The
    // caller therefore has to put the popup component on the returned root before that Awake runs,
    // or the content will not scale in and out.
    content.sceneObject().AddComponent<PopupAnimator>();
    return {&object, &content};
}

engine::RectTransform& BuildPopupButton(engine::Scene& scene, engine::Transform& parent,
                                        std::string_view name, std::string_view label,
                                        const Vector2& anchoredPosition, const Vector2& size,
                                        const Color& color) {
    RectTransform& rect = engine::CreateElement(scene, name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                                                anchoredPosition, size);
    engine::AddImage(rect, color, HUD_PANEL_SPRITE);
    rect.sceneObject().AddComponent<engine::Button>();
    // Stretched over the button with a negative size, which acts as a margin of 8 at each side and
    // 4 above and below: a button of 200 by 60 leaves 184 by 52 for the label.
    RectTransform& text = engine::CreateElement(scene, "Label", rect.transform(), {0, 0}, {1, 1},
                                                {0.5f, 0.5f}, {0, 0}, {-16, -8});
    engine::AddText(text, std::string(label), 30, engine::TextAnchor::MiddleCenter);
    return rect;
}

// The manager gets a scene object of its own and does not hang under the popup canvas.
PopupManager* BuildPopupManager(engine::Scene& scene) {
    return scene.Create("PopupManager")->AddComponent<PopupManager>();
}

ToastMessagePopup* BuildToastPopup(engine::Scene& scene, engine::Transform& canvas) {
    // A notice over the upper middle of the play area; touches pass through it to the game.
    const PopupPanel panel = BuildPopupPanel(scene, canvas, "ToastMessagePopup",
                                             {.contentSize = {500, 110},
                                              .contentOffset = {0, 170},
                                              .contentColor = {0.05f, 0.06f, 0.12f, 0.9f},
                                              .contentSprite = HUD_PANEL_SPRITE,
                                              .modal = false});
    // The same kind of margin: the box of 500 by 110 leaves 472 by 98 for the message.
    RectTransform& label = engine::CreateElement(scene, "Message", panel.content->transform(), {0, 0}, {1, 1},
                                                 {0.5f, 0.5f}, {0, 0}, {-28, -12});
    // Starts out empty; the popup receives this text by pointer and is the one to fill it.
    engine::Text& text = engine::AddText(label, {}, 28, engine::TextAnchor::MiddleCenter, Color::White());
    // Messages appear exactly as written, so angle brackets in one are not taken for markup.
    text.SetRichText(false);
    return panel.root->AddComponent<ToastMessagePopup>(&text);
}

AdPassSequencePopup* BuildAdPassPopup(engine::Scene& scene, engine::Transform& canvas) {
    // No content panel of its own: the burning ticket over a dark band across the screen. It shows for a
    // moment after a claim and takes no touches, so play goes on under it.
    RectTransform& root = BuildPopupRoot(scene, canvas, "AdPassSequencePopup");
    engine::SceneObject& object = root.sceneObject();

    // Spans the full width and is 380 high around a center 40 above the middle, so it reaches from
    // -150 to 230. The ticket's content, from -60 to 180, lies well inside it.
    RectTransform& band = engine::CreateElement(scene, "Background", root.transform(), {0, 0.5f}, {1, 0.5f},
                                                {0.5f, 0.5f}, {0, 40}, {0, 380});
    // The band begins with an alpha of 0, so it cannot be seen until its color is changed; the
    // popup is handed the image for that.
    engine::Image& bg = engine::AddImage(band, Color{0.05f, 0.03f, 0.09f, 0}, {}, false);

    RectTransform& content = engine::CreateElement(scene, "Content", root.transform(), {0.5f, 0.5f},
                                                   {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {240, 240});
    // The animator sits on the content, so only the ticket and its ash scale in and out. The band
    // and the text are children of the root and keep their size.
    content.sceneObject().AddComponent<PopupAnimator>();
    RectTransform& ticket = engine::CreateElement(scene, "Ticket", content.transform(), {0.5f, 0.5f},
                                                  {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    engine::AddImage(ticket, Color::White(), HUD_TICKET_SPRITE, false);
    auto* dissolve = ticket.sceneObject().AddComponent<DissolveEffect>();
    // Must name the same sprite as the image above, so that what dissolves is the ticket on view.
    dissolve->sourceSprite = HUD_TICKET_SPRITE;
    dissolve->seconds = 1.2f;
    // Shares the ticket's center but is slightly smaller, 190 by 150 against 200 by 200, so the
    // ash stays within the ticket's outline.
    RectTransform& ashRect = engine::CreateElement(scene, "Ash", content.transform(), {0.5f, 0.5f},
                                                   {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {190, 150});
    auto* ash = ashRect.sceneObject().AddComponent<AshEffect>();

    // Placed under the ticket: the text reaches up to -85, which leaves a gap of 25 below the
    // content.
    RectTransform& label = engine::CreateElement(scene, "Text", root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                                 {0.5f, 0.5f}, {0, -120}, {500, 70});
    engine::Text& text = engine::AddText(label, "AD SKIPPED WITH A TICKET", 32,
                                         engine::TextAnchor::MiddleCenter, Color{1.0f, 0.86f, 0.35f, 1});
    text.SetRichText(false);
    // Switched off after it is built; the popup gets the label's object rather than its text, so
    // it can switch the whole line on.
    label.sceneObject().SetActive(false);
    // Added last because its constructor takes the pieces made above. They belong to the scene,
    // and the popup is only given pointers to them.
    return object.AddComponent<AdPassSequencePopup>(dissolve, ash, &bg, &label.sceneObject());
}

} // namespace game
