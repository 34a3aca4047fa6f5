#pragma once

#include "engine/core/Component.h"
#include "game/presentation/AudioManager.h"

#include <cstdint>

namespace game {

/// Gives a button its click sound: the first button on its object or below plays the effect of the
/// designer's button type through the AudioManager.
class ButtonSoundPlayer : public engine::Component {
public:
    enum class ButtonSoundType : int32_t { Open = 0, Close = 1, Upgrade = 2 };

    ButtonSoundPlayer() = default;
    explicit ButtonSoundPlayer(ButtonSoundType type) : buttonType(type) {}

    /// Designer value.
    ButtonSoundType buttonType = ButtonSoundType::Open;
    /// Chosen when created: UI_Open for Open, UI_Close for Close, Upgrade for any other type.
    AudioManager::SoundEffectType soundType = AudioManager::SoundEffectType::UI_Open;

    /// Plays `soundType` from its start; nothing (with a warning) when the scene has no AudioManager.
    void PlayButtonSound();

protected:
    void Awake() override;
};

} // namespace game
