/*
 * Builds one audio source per configured effect in Awake and keeps them in a dictionary that
 * playing, stopping and pitch changes all look up through GetSource. Until Awake has run, or on a
 * stray manager, that dictionary is empty, so requests end in a warning or do nothing. Pitch lives
 * on the source itself: a glide started by SetSoundPitch or a climb from PlayHitSound stays in
 * force for later plays. All glides share one routine handle, which is why a new glide ends the
 * one before it.
 */
#include "game/presentation/AudioManager.h"

#include "engine/audio/AudioListener.h"
#include "engine/math/Mathf.h"
#include "engine/time/Time.h"
#include "game/services/Logger.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

namespace {

const NamedLogger& Log() {
    static const NamedLogger LOGGER("AudioManager");
    return LOGGER;
}

/// The widest pitch an engine source takes; a glide aimed beyond it could never arrive.
constexpr float SOURCE_PITCH_LIMIT = 3.0f;

} // namespace

std::string_view AudioManager::SoundEffectName(SoundEffectType soundType) {
    switch (soundType) {
    case SoundEffectType::Break:
        return "Break";
    case SoundEffectType::Coin:
        return "Coin";
    case SoundEffectType::RoadPlace:
        return "RoadPlace";
    case SoundEffectType::EngineIdle:
        return "EngineIdle";
    case SoundEffectType::BreakableHit:
        return "BreakableHit";
    case SoundEffectType::CrystalDestroy:
        return "CrystalDestroy";
    case SoundEffectType::UI_Open:
        return "UI_Open";
    case SoundEffectType::UI_Close:
        return "UI_Close";
    case SoundEffectType::Upgrade:
        return "Upgrade";
    case SoundEffectType::CarLevelUpgrade:
        return "CarLevelUpgrade";
    case SoundEffectType::InvalidUpgrade:
        return "InvalidUpgrade";
    case SoundEffectType::CollectableDrop:
        return "CollectableDrop";
    }
    // Reached only by a value cast from outside the enumeration, since each enumerator returns
    // above.
    return "Unknown";
}

engine::AudioSource* AudioManager::GetSource(SoundEffectType soundType) const {
    auto found = audioSourceDict.find(soundType);
    return found != audioSourceDict.end() ? found->second.Get() : nullptr;
}

// --- Playing ---

void AudioManager::PlaySound(SoundEffectType soundType, bool checkIsPlaying) {
    engine::AudioSource* source = GetSource(soundType);
    if (source == nullptr) {
        Log().LogWarning("no sound configured for " + std::string(SoundEffectName(soundType)));
        return;
    }
    // A muted one-shot would only be heard late, out of place, once sound is back; a loop (the engine)
    // belongs to a state that lasts, so it starts and is heard when sound returns.
    if (!source->loop() && engine::AudioListener::pause()) {
        return;
    }
    // This test comes after the mute test, so a one-shot is dropped while muted whether or not it
    // is already playing.
    if (checkIsPlaying && source->isPlaying()) {
        return;
    }
    source->Play();
}

void AudioManager::StopSound(SoundEffectType soundType) {
    engine::AudioSource* source = GetSource(soundType);
    if (source != nullptr && source->isPlaying()) {
        source->Stop();
    }
}

// The listener's pause is the only mute state kept: PlaySound reads the same flag back to decide
// whether a one-shot is dropped.
void AudioManager::SetGlobalSoundState(bool canPlaySound) {
    engine::AudioListener::SetPause(!canPlaySound);
}

void AudioManager::SetSoundPitch(SoundEffectType soundType, float pitch, float updateSpeed) {
    // The old glide stops before the new effect is looked up, so even a request for an effect
    // without an entry ends it, leaving that source at the pitch it had reached. The handle is
    // cleared as well, because the returns below start no new routine.
    if (soundPitchUpdateRoutine) {
        StopRoutine(soundPitchUpdateRoutine);
        soundPitchUpdateRoutine = {};
    }
    engine::AudioSource* source = GetSource(soundType);
    if (source == nullptr) {
        Log().LogWarning("no sound configured for " + std::string(SoundEffectName(soundType)) +
                         "; its pitch stays");
        return;
    }
    // The clamped value is what the early test must compare: asking for 5 on a source already at 3
    // has nothing left to glide.
    const float target = engine::Mathf::Clamp(pitch, -SOURCE_PITCH_LIMIT, SOURCE_PITCH_LIMIT);
    if (updateSpeed <= 0.0f || source->pitch() == target) {
        // Nothing to glide: the routine would end before its handle is stored, leaving a stale one.
        source->SetPitch(target);
        return;
    }
    soundPitchUpdateRoutine =
        StartRoutine(UpdateAudioSourcePitch(engine::Ref<engine::AudioSource>(source), pitch, updateSpeed));
}

// Clamps and checks the speed itself, so it also ends when started without SetSoundPitch. The
// source is held as a Ref because the routine outlives the call that started it.
engine::Routine AudioManager::UpdateAudioSourcePitch(engine::Ref<engine::AudioSource> audioSource,
                                                     float targetPitch, float updateSpeed) {
    const float target = engine::Mathf::Clamp(targetPitch, -SOURCE_PITCH_LIMIT, SOURCE_PITCH_LIMIT);
    engine::AudioSource* source = audioSource.Get();
    if (source != nullptr && updateSpeed <= 0.0f) {
        // A glide that never moves (or moves away) would run for ever.
        source->SetPitch(target);
    }
    // The step is a share of the whole change, so any change takes 1 / updateSpeed seconds.
    const float difference = source != nullptr ? std::fabs(source->pitch() - target) : 0.0f;
    // The source is fetched again after every wait, since it may have gone in the meantime; the
    // glide then simply ends. The exact float comparison works because MoveTowards lands on the
    // target instead of stepping past it.
    while ((source = audioSource.Get()) != nullptr && source->pitch() != target) {
        // Example: from pitch 1 to 1.5 at updateSpeed 2 the difference is 0.5, so a frame of 0.02
        // s moves 0.5 x 2 x 0.02 = 0.02, and the glide takes 25 frames, or 0.5 s.
        const float step = difference * updateSpeed * engine::Time::deltaTime();
        source->SetPitch(engine::Mathf::MoveTowards(source->pitch(), target, step));
        co_await engine::WaitFrames(1);
    }
    // Clearing the handle at the end keeps SetSoundPitch from later stopping a routine that has
    // already finished.
    soundPitchUpdateRoutine = {};
}

void AudioManager::PlayHitSound() {
    engine::AudioSource* source = GetSource(SoundEffectType::BreakableHit);
    if (source == nullptr) {
        Log().LogWarning("no sound configured for BreakableHit");
        return;
    }
    const float now = engine::Time::time();
    // Hits at 0, 0.3 and 0.6 s play at 1, 1.01 and 1.02, since each gap is measured from the
    // previous hit and not from the first. A gap of exactly 0.4 s already resets the pitch.
    if (now - lastHitSoundPlayTime < HIT_SOUND_RESET_TIME) {
        source->SetPitch(std::min(source->pitch() + HIT_PITCH_STEP, MAX_HIT_PITCH));
    } else {
        source->SetPitch(1.0f);
    }
    // The time is stored even when PlaySound then drops the hit because the output is muted, so
    // the climb carries on through a mute.
    lastHitSoundPlayTime = now;
    PlaySound(SoundEffectType::BreakableHit, false);
}

// --- Lifecycle ---

void AudioManager::Awake() {
    SingletonComponent::Awake();
    if (IsStray()) {
        return;
    }
    for (const AudioData& entry : audioData) {
        const std::string name(SoundEffectName(entry.soundType));
        // Checked before a component is added, so a duplicate entry leaves no unused source on the
        // object.
        if (audioSourceDict.count(entry.soundType) != 0) {
            Log().LogWarning("a second entry for " + name + " is ignored; the first one stays");
            continue;
        }
        if (entry.clip == nullptr) {
            Log().LogWarning("the entry for " + name + " has no clip; it stays silent");
        }
        auto* source = sceneObject().AddComponent<engine::AudioSource>();
        // Effects play when asked, never because their object became active.
        source->SetPlayOnAwake(false);
        source->SetClip(entry.clip);
        source->SetLoop(entry.loop);
        source->SetVolume(engine::Mathf::Clamp01(entry.volume));
        // Out-of-range designer values are pulled in here, so 2 starts at 1.5. This range binds
        // only the starting pitch; a later glide may go as far as SOURCE_PITCH_LIMIT.
        source->SetPitch(engine::Mathf::Clamp(entry.pitch, MIN_PITCH, MAX_PITCH));
        audioSourceDict[entry.soundType] = source;
    }
}

} // namespace game
