#pragma once

#include "engine/core/Ref.h"
#include "engine/tween/TweenHandle.h"
#include "game/popups/BasePopup.h"
#include "game/settings/SoundData.h"

#include <string>

namespace engine {
class Button;
class Image;
class RectTransform;
} // namespace engine

namespace game {

/// The settings popup: one switch that turns all game sound on or off (the mixer's global pause), with a
/// sliding knob; the choice is saved as "SoundVolume" after every press and applied again whenever the
/// popup first wakes in a stage. A missing or unreadable file means sound on.
class SettingsPopUp : public BasePopup<SettingsPopUp> {
public:
    /// Save name of the sound switch's record.
    static constexpr const char* SOUND_VOLUME_STATE_DATA = "SoundVolume";
    /// The knob's anchored x when on and when off, and the seconds of its slide.
    static constexpr float CHECK_ON_X = 0.0f;
    static constexpr float CHECK_OFF_X = -35.0f;
    static constexpr float CHECK_MOVE_SECONDS = 0.2f;

    // --- Designer values ---

    engine::Ref<engine::Button> soundVolumeButton;
    /// The switch's track and knob.
    engine::Ref<engine::Image> bg;
    engine::Ref<engine::Image> check;
    /// Sprite names (SpriteCatalog) of the track and knob, on and off.
    std::string onBg, onCheck, offBg, offCheck;

    /// The record; its state is the one the next press applies.
    SoundData data;

    /// Applies the state in `data` to the mixer and the switch, saves it, and turns `data` to the other one.
    void OnSoundVolumeButtonClicked();
    /// Shows the switch on or off: sprites at once, the knob sliding.
    void SetButtonSprite(bool state);
    /// The sound state in force (the saved one).
    bool soundOn() const { return !data.soundVolumeState; }

protected:
    void Awake() override;
    void OnEnable() override;

private:
    bool firstEnable_ = true;
    engine::TweenHandle checkTween_;
};

} // namespace game
