#pragma once

#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"

namespace game {

/// Name of the HUD's root canvas object.
inline constexpr const char* HUD_CANVAS_NAME = "HudCanvas";
/// Name of the strip along the HUD's bottom edge that holds the upgrade buttons.
inline constexpr const char* HUD_BOTTOM_PANEL_NAME = "HudBottomPanel";
/// Name of the rectangle inside the canvas that covers the screen's safe area; the HUD's elements sit in it.
inline constexpr const char* HUD_SAFE_AREA_NAME = "HudSafeArea";
/// Name of the strip behind the banner along the screen's bottom edge.
inline constexpr const char* HUD_BANNER_AREA_NAME = "HudBannerArea";
/// The HUD canvas' sorting order: above the play area's (-100), below popups that sort higher.
inline constexpr int HUD_SORTING_ORDER = 0;
/// Height of the bottom strip in reference pixels (of the 540 x 960 design).
inline constexpr float HUD_BOTTOM_PANEL_HEIGHT = 190;

/// The objects of a built HUD that other parts of the stage hang their own on.
struct HudObjects {
    /// The root canvas ("HudCanvas").
    engine::RectTransform* canvas = nullptr;
    /// The strip along the bottom edge for the upgrade buttons ("HudBottomPanel").
    engine::RectTransform* bottomPanel = nullptr;
    /// The safe area's rectangle ("HudSafeArea"), parent of the top bar and the bottom strip.
    engine::RectTransform* safeArea = nullptr;
    /// The bar along the top edge with the counters ("HudTopBar").
    engine::RectTransform* topBar = nullptr;
};

/// Builds the stage's HUD into `scene`: the "HudCanvas" over the play area (540 x 960 reference, scaled
/// to the screen's width), the top bar with the gold and ticket icons and counters, the ResourceManager
/// with its Gold and Ticket controllers wired to them, and the empty "HudBottomPanel" strip for the upgrade
/// buttons.
/// `bottomReserve` reference pixels along the bottom edge stay free (the banner's strip): the bottom strip
/// sits above them. The top bar and the bottom strip live in "HudSafeArea", which covers the screen's
/// safe area (NotchSafeArea); the banner's strip behind them reaches down to the screen's edge.
HudObjects BuildHud(engine::Scene& scene, float bottomReserve = 0);

} // namespace game
