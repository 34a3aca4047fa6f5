/*
 * Drives the sound switch through one path: the first enable loads the saved record and calls the
 * press handler, which applies the state in `data` to the mixer and the knob. Each later press
 * applies what the one before left in `data`. A stray copy neither subscribes nor loads.
 */
#include "game/settings/SettingsPopUp.h"

#include "engine/tween/Tween.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/persistence/SaveUtility.h"
#include "game/presentation/AudioManager.h"
#include "game/services/Logger.h"

#include <optional>

namespace game {

namespace {
const NamedLogger LOG("SettingsPopUp");
} // namespace

void SettingsPopUp::Awake() {
    BasePopup::Awake();
    if (IsStray()) {
        return;
    }
    if (engine::Button* button = soundVolumeButton.Get()) {
        button->onClick.Subscribe(this, [this] { OnSoundVolumeButtonClicked(); });
    }
}

void SettingsPopUp::OnEnable() {
    if (!firstEnable_ || IsStray()) {
        return;
    }
    // Cleared so that reopening the popup does not run the handler again, which would flip the
    // sound.
    firstEnable_ = false;
    // An unreadable file is logged by the loader; either way the game starts with sound on.
    data = SaveUtility::LoadFromDisk<SoundData>(SOUND_VOLUME_STATE_DATA).value_or(SoundData{});
    OnSoundVolumeButtonClicked();
}

void SettingsPopUp::OnSoundVolumeButtonClicked() {
    const bool state = data.soundVolumeState;
    if (AudioManager* audio = AudioManager::instance.Get()) {
        audio->SetGlobalSoundState(state);
    } else {
        LOG.LogWarning("no AudioManager in the scene: the switch cannot reach the sound");
    }
    SetButtonSprite(state);
    // Saved before the flip, so the file keeps the state just applied: with true loaded, true is
    // written back and `data` turns false for the next press.
    SaveUtility::SaveToDisk(data, SOUND_VOLUME_STATE_DATA);
    data.soundVolumeState = !state;
}

void SettingsPopUp::SetButtonSprite(bool state) {
    if (engine::Image* track = bg.Get()) {
        track->sprite = state ? onBg : offBg;
    }
    engine::Image* knob = check.Get();
    if (knob == nullptr) {
        return;
    }
    knob->sprite = state ? onCheck : offCheck;
    // Stops a slide still running from the press before, so two tweens do not pull at the knob's
    // x.
    checkTween_.Kill();
    // Real time: the popup may open over a paused game.
    checkTween_ = engine::Tween::AnchorMoveX(engine::RectTransform::Of(knob->sceneObject()),
                                             state ? CHECK_ON_X : CHECK_OFF_X, CHECK_MOVE_SECONDS)
                      .SetEase(engine::Ease::Linear)
                      .SetUnscaled(true);
}

} // namespace game
