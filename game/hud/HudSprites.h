#pragma once

namespace game {

/// Sprite name of the gold coin the HUD shows.
inline constexpr const char* HUD_COIN_SPRITE = "coin";
/// Sprite name of the ticket (ad pass) the HUD shows.
inline constexpr const char* HUD_TICKET_SPRITE = "ticket";
/// Sprite name of the soft-edged rounded panel behind the HUD counters (tinted by its images).
inline constexpr const char* HUD_PANEL_SPRITE = "hud_panel";

/// Draws the HUD's sprites into the current context's sprite catalogue, each only when no sprite of
/// that name is there yet (so art registered by others wins).
void RegisterHudSprites();

} // namespace game
