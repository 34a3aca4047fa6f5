#include "game/presentation/ButtonSoundPlayer.h"

#include "engine/ui/Button.h"
#include "game/services/Logger.h"

namespace game {

namespace {

const NamedLogger& Log() {
    static const NamedLogger LOGGER("ButtonSoundPlayer");
    return LOGGER;
}

} // namespace

void ButtonSoundPlayer::PlayButtonSound() {
    AudioManager* manager = AudioManager::instance.Get();
    if (manager == nullptr) {
        Log().LogWarning("no AudioManager to play the click of " + sceneObject().name());
        return;
    }
    manager->PlaySound(soundType, false);
}

void ButtonSoundPlayer::Awake() {
    switch (buttonType) {
    case ButtonSoundType::Open:
        soundType = AudioManager::SoundEffectType::UI_Open;
        break;
    case ButtonSoundType::Close:
        soundType = AudioManager::SoundEffectType::UI_Close;
        break;
    default:
        soundType = AudioManager::SoundEffectType::Upgrade;
        break;
    }
    // Inactive buttons count too: a panel's buttons are often hidden when the panel is made.
    auto* button = GetComponentInChildren<engine::Button>(true);
    if (button == nullptr) {
        Log().LogWarning(sceneObject().name() + " has no button to give a sound");
        return;
    }
    // Bound to this component, so the subscription goes when it does.
    button->onClick.Subscribe(this, &ButtonSoundPlayer::PlayButtonSound);
}

} // namespace game
