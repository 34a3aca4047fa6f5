#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "game/popups/PopupSprites.h"

#include <string_view>

namespace engine {
class RectTransform;
class Scene;
class SceneObject;
class Transform;
} // namespace engine

namespace game {

class AdPassSequencePopup;
class PopupManager;
class ToastMessagePopup;

/// Name of the popups' root canvas object.
inline constexpr const char* POPUP_CANVAS_NAME = "PopupCanvas";
/// Over the HUD (0) and the upgrade buttons (10), under the level-passed panel (50) and the ads.
inline constexpr int POPUP_SORTING_ORDER = 30;

/// The objects of one popup's panel.
struct PopupPanel {
    /// The popup's object: its nested canvas, canvas group, fade (hidden at start, on real time) and
    /// render optimizer; the popup component goes here.
    engine::SceneObject* root = nullptr;
    /// The centred content that scales in and out (its PopupAnimator), with its panel image.
    engine::RectTransform* content = nullptr;
};

/// How a popup's panel looks and takes touches.
struct PopupPanelLook {
    engine::Vector2 contentSize{460, 520};
    /// Offset of the content from the screen's centre.
    engine::Vector2 contentOffset{0, 0};
    engine::Color contentColor{0.09f, 0.11f, 0.22f, 0.96f};
    /// The sprite behind the content: rounded corners for a panel, a capsule for a one-line notice.
    const char* contentSprite = POPUP_PANEL_SPRITE;
    /// A full-screen dimmer behind the content that catches every touch while shown; off: the panel
    /// lets touches through to the game.
    bool modal = true;
};

/// The popups' root canvas ("PopupCanvas", 540 x 960 reference scaled to the width) in `scene`.
engine::RectTransform& BuildPopupCanvas(engine::Scene& scene);

/// An empty popup panel named `name` under `canvas`, ready for its popup component and content.
PopupPanel BuildPopupPanel(engine::Scene& scene, engine::Transform& canvas, std::string_view name,
                           const PopupPanelLook& look = {});

/// A button of a popup's content: a rounded panel of `color` with a centred label; returns its element.
engine::RectTransform& BuildPopupButton(engine::Scene& scene, engine::Transform& parent,
                                        std::string_view name, std::string_view label,
                                        const engine::Vector2& anchoredPosition, const engine::Vector2& size,
                                        const engine::Color& color);

PopupManager* BuildPopupManager(engine::Scene& scene);
ToastMessagePopup* BuildToastPopup(engine::Scene& scene, engine::Transform& canvas);
AdPassSequencePopup* BuildAdPassPopup(engine::Scene& scene, engine::Transform& canvas);

} // namespace game
