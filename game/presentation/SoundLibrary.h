#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSynth.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/GlobalAudioManager.h"

#include <memory>
#include <vector>

namespace game {

/// The game's sound design: every effect is synthesised in code (the same samples on every run), so no
/// sound file is needed. Scenes hand `MakeAudioData()` to their AudioManager. A clip's length is known
/// when it is made; its samples are synthesised only where a sound device will mix them, as their
/// source is enabled (never in a headless run).
class SoundLibrary {
public:
    SoundLibrary() = delete;

    /// The clip of one effect, mono at `sampleRate`, peaking at most at 0.9; null for a value outside
    /// the enumeration or a non-positive rate (with an error).
    static std::shared_ptr<engine::AudioClip> MakeClip(AudioManager::SoundEffectType soundType,
                                                       int sampleRate = engine::AudioSynth::DEFAULT_RATE);
    /// One entry per effect in value order, with its clip, loop flag (only the engine loops), volume and
    /// starting pitch. The clips are made at the first call for a rate and shared by every later one.
    static std::vector<AudioManager::AudioData>
    MakeAudioData(int sampleRate = engine::AudioSynth::DEFAULT_RATE);
    /// The GlobalAudioManager's entries: a soft tap for UI_Tap.
    static std::vector<GlobalAudioManager::ClipConfig>
    MakeClipConfigs(int sampleRate = engine::AudioSynth::DEFAULT_RATE);
};

} // namespace game
