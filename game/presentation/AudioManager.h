#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "engine/routines/Routine.h"
#include "game/toolkit/SingletonComponent.h"

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace game {

/// The game's sound effects: one audio source per designer entry, on the manager's own object. Plays
/// and stops effects, mutes all output through the listener pause, glides one effect's pitch at a time
/// (the engine) and plays the hit sound whose pitch climbs while hits come quickly.
class AudioManager : public SingletonComponent<AudioManager> {
public:
    /// Every effect of the game; the values are stable.
    enum class SoundEffectType : int32_t {
        Break = 0,
        Coin = 1,
        RoadPlace = 2,
        EngineIdle = 3,
        BreakableHit = 4,
        CrystalDestroy = 5,
        UI_Open = 6,
        UI_Close = 7,
        Upgrade = 8,
        CarLevelUpgrade = 9,
        InvalidUpgrade = 10,
        CollectableDrop = 11,
    };
    static constexpr int32_t SOUND_EFFECT_COUNT = 12;

    /// One designer entry: an effect's clip and how its source starts.
    struct AudioData {
        std::shared_ptr<const engine::AudioClip> clip;
        /// Unique within the list.
        SoundEffectType soundType = SoundEffectType::Break;
        bool loop = false;
        /// In [0, 1].
        float volume = 1.0f;
        /// The starting pitch, in [0.5, 1.5].
        float pitch = 1.0f;
    };

    static constexpr float MIN_PITCH = 0.5f;
    static constexpr float MAX_PITCH = 1.5f;
    /// Hits closer together than this (game time) climb in pitch; a longer pause starts again at 1.
    static constexpr float HIT_SOUND_RESET_TIME = 0.4f;
    static constexpr float HIT_PITCH_STEP = 0.01f;
    static constexpr float MAX_HIT_PITCH = 1.5f;

    AudioManager() = default;
    explicit AudioManager(std::vector<AudioData> data) : audioData(std::move(data)) {}

    /// Designer entries; read when created.
    std::vector<AudioData> audioData;
    /// The source of each configured effect.
    std::map<SoundEffectType, engine::Ref<engine::AudioSource>> audioSourceDict;
    /// Game time of the last hit sound; never at first, so the first hit plays at pitch 1.
    float lastHitSoundPlayTime = -std::numeric_limits<float>::infinity();
    /// The running pitch glide (one for all effects), or none.
    engine::RoutineHandle soundPitchUpdateRoutine;

    /// The effect's name as written in the enumeration ("UI_Open"); "Unknown" for other values.
    static std::string_view SoundEffectName(SoundEffectType soundType);

    // --- Playing ---
    /// Plays the effect from its start. While the output is muted a one-shot effect is dropped, a looping
    /// one still starts (silently, heard once sound is back); with `checkIsPlaying` an effect already
    /// playing goes on undisturbed. An effect without an entry logs a warning.
    void PlaySound(SoundEffectType soundType, bool checkIsPlaying = false);
    /// Stops the effect if it is playing.
    void StopSound(SoundEffectType soundType);
    /// Mutes (false) or resumes (true) all audio output through the listener pause.
    void SetGlobalSoundState(bool canPlaySound);
    /// Replaces the running pitch glide, whatever effect it was changing, with a glide of this effect's
    /// pitch to `pitch` that takes 1 / `updateSpeed` seconds of game time; a non-positive speed sets the
    /// pitch at once.
    void SetSoundPitch(SoundEffectType soundType, float pitch, float updateSpeed);
    /// The glide: each frame the pitch moves towards `targetPitch` by |start - target| x `updateSpeed` x
    /// frame time; it ends on the target and clears `soundPitchUpdateRoutine`.
    engine::Routine UpdateAudioSourcePitch(engine::Ref<engine::AudioSource> audioSource, float targetPitch,
                                           float updateSpeed);
    /// Plays BreakableHit: 0.01 higher than the last (up to 1.5) when the last hit was less than 0.4 s of
    /// game time ago, otherwise at pitch 1.
    void PlayHitSound();

    /// The effect's source, or null when it has no entry.
    engine::AudioSource* GetSource(SoundEffectType soundType) const;

protected:
    void Awake() override;
};

} // namespace game
