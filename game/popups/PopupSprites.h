#pragma once

#include <string>
#include <vector>

namespace game {

/// The advertisement badge of a claim button (a play sign), shown while no ticket is held.
inline constexpr const char* POPUP_AD_SPRITE = "popup_ad";
/// The arrow between a damage before and after, the rich-text sprite of index 0.
inline constexpr const char* POPUP_ARROW_SPRITE = "popup_arrow";
/// A white square with softly rounded corners, the backing of a popup's content (tinted by its image).
inline constexpr const char* POPUP_PANEL_SPRITE = "popup_panel";
/// The piggy bank's picture.
inline constexpr const char* POPUP_PIGGY_SPRITE = "popup_piggy";

/// The car-part pictures of the merge and free-vehicle popups, one per look.
std::vector<std::string> PopupWagonSprites();

/// Draws the popups' sprites into the current context's catalogue (the HUD's too), each only when no
/// sprite of that name is there yet, and makes the arrow the inline sprite 0 when no sheet is set.
void RegisterPopupSprites();

} // namespace game
