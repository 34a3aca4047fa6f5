#pragma once

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Makes mono clips in code: tones of a few waveforms under an envelope, and the game's stock effects.
/// Noise comes from its own seeded random source, so a clip is the same on every run and making one
/// leaves the engine's random sequence untouched. The clips are deferred (`AudioClip::Deferred`): their
/// length is known at once, their samples are rendered at their first read.
namespace AudioSynth {

enum class Waveform { Sine, Square, Triangle, Sawtooth, Noise };

/// Attack, decay and release in seconds; sustain is the level held between decay and release.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.0f;
    float sustain = 1.0f;
    float release = 0.02f;
};

/// One tone: the frequency glides linearly to `endFrequency` (negative: no glide) over `duration`.
struct ToneDef {
    Waveform waveform = Waveform::Sine;
    float frequency = 440.0f;
    float endFrequency = -1.0f;
    float duration = 0.25f;
    float amplitude = 0.5f;
    Envelope envelope{};
    uint64_t seed = 1;
};

constexpr int DEFAULT_RATE = 44100;

/// The envelope's gain at time t of a sound lasting duration seconds, in [0, 1].
float EnvelopeAt(const Envelope& envelope, float t, float duration);
/// How many frames Render gives for the tone at `sampleRate` (0 for a non-positive duration).
int FrameCount(const ToneDef& tone, int sampleRate);
/// Appends the tone's samples at `sampleRate` to out.
void Render(const ToneDef& tone, int sampleRate, std::vector<float>& out);
/// A clip of one tone; null with an error for a non-positive duration or rate.
std::shared_ptr<AudioClip> Tone(std::string name, const ToneDef& tone, int sampleRate = DEFAULT_RATE);
/// A clip of tones one after the other.
std::shared_ptr<AudioClip> Sequence(std::string name, const std::vector<ToneDef>& tones,
                                    int sampleRate = DEFAULT_RATE);

// --- Stock effects ---
/// Two quick bright square notes rising a fourth.
std::shared_ptr<AudioClip> Coin(int sampleRate = DEFAULT_RATE);
/// A short thud: a falling low sine under a burst of noise.
std::shared_ptr<AudioClip> Hit(int sampleRate = DEFAULT_RATE);
/// Filtered noise swelling and fading, its brightness sweeping up and down.
std::shared_ptr<AudioClip> Whoosh(int sampleRate = DEFAULT_RATE);
/// A seamless loop of a low engine hum around `frequency` Hz (whole cycles, so looping does not click).
std::shared_ptr<AudioClip> EngineLoop(float frequency = 55.0f, float seconds = 1.0f,
                                      int sampleRate = DEFAULT_RATE);

} // namespace AudioSynth

} // namespace engine
