#pragma once

namespace engine {
class Scene;
class Transform;
} // namespace engine

namespace game {

class RateUsPopUp;
class SettingPopUpOpener;
class SettingsPopUp;

/// Sprite names of the sound switch and the HUD's settings button (painted when the catalogue lacks them).
namespace SettingsSprites {
inline constexpr const char* TRACK_ON = "switch_track_on";
inline constexpr const char* TRACK_OFF = "switch_track_off";
inline constexpr const char* KNOB_ON = "switch_knob_on";
inline constexpr const char* KNOB_OFF = "switch_knob_off";
inline constexpr const char* GEAR = "settings_gear";
} // namespace SettingsSprites

/// The rate-us popup on `popupCanvas`: a short plea, the pulsing "Rate us" button and a "Later" close.
RateUsPopUp* BuildRateUsPopup(engine::Scene& scene, engine::Transform& popupCanvas);
/// The settings popup on `popupCanvas`: the sound row with its switch (the knob clipped to its track) and
/// a "Close" button.
SettingsPopUp* BuildSettingsPopup(engine::Scene& scene, engine::Transform& popupCanvas);
/// The gear button that opens the settings, in the HUD's top bar `topBar` between the two counters.
SettingPopUpOpener* BuildSettingsOpener(engine::Scene& scene, engine::Transform& topBar);

} // namespace game
