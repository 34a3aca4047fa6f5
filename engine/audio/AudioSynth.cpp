/*
 * Synthesises mono clips out of tones described in code. A clip maker validates its duration and
 * rate first, then gives AudioClip::Deferred a frame count and a function that renders the
 * samples; that function captures its inputs by value because it can run long after the maker has
 * returned. Render is the shared path for tones: for each frame it multiplies the amplitude, the
 * envelope's gain and the waveform, and appends the result. The count given up front has to match
 * the samples rendered later, so both come from FrameCount or, for the engine loop, from one
 * captured value.
 */
#include "engine/audio/AudioSynth.h"

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/RandomSource.h"

#include <algorithm>
#include <cmath>

namespace engine::AudioSynth {

namespace {

constexpr double TWO_PI = 6.283185307179586;

// Only the noise case draws from the random source, once per call, so a noise clip depends on its
// seed and the number of frames before, not on the phase.
float Wave(Waveform waveform, double phase, RandomSource& noise) {
    // phase in cycles; only its fractional part matters.
    const double cycle = phase - std::floor(phase);
    switch (waveform) {
    case Waveform::Sine:
        return static_cast<float>(std::sin(TWO_PI * cycle));
    case Waveform::Square:
        return cycle < 0.5 ? 1.0f : -1.0f;
    // Starts at the bottom of the wave: cycle 0 gives -1, 0.25 gives 0, 0.5 gives 1 and 0.75 gives
    // 0 again.
    case Waveform::Triangle:
        return static_cast<float>(cycle < 0.5 ? 4.0 * cycle - 1.0 : 3.0 - 4.0 * cycle);
    case Waveform::Sawtooth:
        return static_cast<float>(2.0 * cycle - 1.0);
    case Waveform::Noise:
        return noise.Range(-1.0f, 1.0f);
    }
    return 0.0f;
}

// Keeps a zero rate or duration out of the divisions done while rendering; the clip makers turn
// false into a null clip.
bool Check(const std::string& name, float duration, int sampleRate) {
    if (duration <= 0.0f || sampleRate <= 0) {
        Log::Error("AudioSynth '{}': cannot make {} s at {} Hz", name, duration, sampleRate);
        return false;
    }
    return true;
}

} // namespace

// Picks the attack, decay or sustain level by time, then applies the release on top. With attack
// 0.002, decay 0.05, sustain 0.6 and release 0.04 over 0.07 s, t = 0.05 is 96% through the decay,
// giving 0.616; 0.02 s remain, half the release, so the result is 0.308.
float EnvelopeAt(const Envelope& envelope, float t, float duration) {
    if (t < 0.0f || t > duration) {
        return 0.0f;
    }
    float gain = envelope.sustain;
    // A stage of zero length is skipped, which also avoids dividing by zero; without attack or
    // decay the sound starts at the sustain level.
    if (envelope.attack > 0.0f && t < envelope.attack) {
        gain = t / envelope.attack;
    } else if (envelope.decay > 0.0f && t < envelope.attack + envelope.decay) {
        gain = Mathf::Lerp(1.0f, envelope.sustain, (t - envelope.attack) / envelope.decay);
    }
    const float untilEnd = duration - t;
    // The release scales the level reached so far instead of starting from sustain, so a sound too
    // short for its attack and decay still fades to zero at its end.
    if (envelope.release > 0.0f && untilEnd < envelope.release) {
        gain *= untilEnd / envelope.release;
    }
    return Mathf::Clamp01(gain);
}

// Rounds to the nearest frame, so 0.25 s at 44100 Hz is 11025 frames; a negative duration becomes
// 0.
int FrameCount(const ToneDef& tone, int sampleRate) {
    return std::max(0, static_cast<int>(std::lround(tone.duration * static_cast<float>(sampleRate))));
}

// Keeps what out already holds, which lets Sequence render its tones back to back into one buffer.
// A non-positive duration gives no frames, so the loop's division by the duration is never reached
// with zero.
void Render(const ToneDef& tone, int sampleRate, std::vector<float>& out) {
    const int frames = FrameCount(tone, sampleRate);
    const double start = tone.frequency;
    // Zero is a real target for the glide; only a negative value holds the pitch. A glide from 160
    // to 50 Hz is at 105 Hz halfway through.
    const double end = tone.endFrequency < 0.0f ? tone.frequency : tone.endFrequency;
    RandomSource noise(tone.seed);
    double phase = 0.0;
    out.reserve(out.size() + static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const float gain = EnvelopeAt(tone.envelope, static_cast<float>(t), tone.duration);
        out.push_back(tone.amplitude * gain * Wave(tone.waveform, phase, noise));
        // The phase integrates the gliding frequency, so a sweep has no jumps.
        const double frequency = start + (end - start) * (t / tone.duration);
        phase += frequency / sampleRate;
    }
}

std::shared_ptr<AudioClip> Tone(std::string name, const ToneDef& tone, int sampleRate) {
    if (!Check(name, tone.duration, sampleRate)) {
        return nullptr;
    }
    return AudioClip::Deferred(std::move(name), FrameCount(tone, sampleRate), 1, sampleRate,
                               [tone, sampleRate] {
                                   std::vector<float> samples;
                                   Render(tone, sampleRate, samples);
                                   return samples;
                               });
}

std::shared_ptr<AudioClip> Sequence(std::string name, const std::vector<ToneDef>& tones, int sampleRate) {
    float total = 0.0f;
    for (const ToneDef& tone : tones) {
        // Negative durations count as zero, as in FrameCount, so they cannot cancel out the other
        // tones. An empty list totals 0 and is refused below.
        total += std::max(0.0f, tone.duration);
    }
    if (!Check(name, total, sampleRate)) {
        return nullptr;
    }
    int frames = 0;
    for (const ToneDef& tone : tones) {
        // Each tone is rounded on its own, exactly as Render does it. Rounding the total instead
        // could disagree: three tones of 10.4 frames render 30 samples, while their sum rounds to
        // 31.
        frames += FrameCount(tone, sampleRate);
    }
    return AudioClip::Deferred(std::move(name), frames, 1, sampleRate, [tones, sampleRate] {
        std::vector<float> samples;
        for (const ToneDef& tone : tones) {
            Render(tone, sampleRate, samples);
        }
        return samples;
    });
}

// --- Stock effects ---

std::shared_ptr<AudioClip> Coin(int sampleRate) {
    // Both notes share this envelope; its release brings the first one down to nearly nothing
    // before the second attacks. At 44100 Hz they take 3087 and 9702 frames.
    const Envelope snappy{.attack = 0.002f, .decay = 0.05f, .sustain = 0.6f, .release = 0.04f};
    return Sequence("Coin",
                    {ToneDef{.waveform = Waveform::Square,
                             .frequency = 987.77f,
                             .duration = 0.07f,
                             .amplitude = 0.25f,
                             .envelope = snappy},
                     ToneDef{.waveform = Waveform::Square,
                             .frequency = 1318.51f,
                             .duration = 0.22f,
                             .amplitude = 0.25f,
                             .envelope = snappy}},
                    sampleRate);
}

std::shared_ptr<AudioClip> Hit(int sampleRate) {
    const float duration = 0.18f;
    if (!Check("Hit", duration, sampleRate)) {
        return nullptr;
    }
    const ToneDef body{.waveform = Waveform::Sine,
                       .frequency = 160.0f,
                       .endFrequency = 50.0f,
                       .duration = duration,
                       .amplitude = 0.6f,
                       .envelope = {.attack = 0.001f, .decay = 0.12f, .sustain = 0.1f, .release = 0.05f}};
    // With no sustain the noise is silent after about 0.03 s, leaving only the falling sine. It
    // has the body's duration, so both layers render the same number of frames.
    const ToneDef crack{.waveform = Waveform::Noise,
                        .duration = duration,
                        .amplitude = 0.3f,
                        .envelope = {.attack = 0.0005f, .decay = 0.03f, .sustain = 0.0f, .release = 0.0f},
                        .seed = 7};
    return AudioClip::Deferred("Hit", FrameCount(body, sampleRate), 1, sampleRate, [body, crack, sampleRate] {
        std::vector<float> samples;
        Render(body, sampleRate, samples);
        std::vector<float> noise;
        Render(crack, sampleRate, noise);
        // The layers peak at 0.9 together, leaving headroom below full scale.
        for (size_t i = 0; i < samples.size() && i < noise.size(); ++i) {
            samples[i] += noise[i];
        }
        return samples;
    });
}

std::shared_ptr<AudioClip> Whoosh(int sampleRate) {
    const float duration = 0.45f;
    if (!Check("Whoosh", duration, sampleRate)) {
        return nullptr;
    }
    const ToneDef rush{.waveform = Waveform::Noise,
                       .duration = duration,
                       .amplitude = 0.6f,
                       .envelope = {.attack = 0.18f, .decay = 0.0f, .sustain = 1.0f, .release = 0.25f},
                       .seed = 11};
    return AudioClip::Deferred("Whoosh", FrameCount(rush, sampleRate), 1, sampleRate, [rush, sampleRate] {
        std::vector<float> noise;
        Render(rush, sampleRate, noise);
        // A one-pole low-pass whose cutoff rises and falls with the swell gives the air-rush colour.
        float state = 0.0f;
        // Filters in place: each input sample is read before its slot is overwritten, and state
        // carries the previous output.
        for (size_t i = 0; i < noise.size(); ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(noise.size());
            const float cutoff = 300.0f + 2500.0f * std::sin(Mathf::PI * t);
            // The share of the distance to the input covered in one sample, always between 0 and
            // 1. At 44100 Hz it is about 0.04 at the 300 Hz ends and 0.33 at the 2800 Hz middle,
            // so more of the high frequencies pass there.
            const float alpha =
                1.0f - std::exp(-static_cast<float>(TWO_PI) * cutoff / static_cast<float>(sampleRate));
            state += alpha * (noise[i] - state);
            noise[i] = state;
        }
        return noise;
    });
}

std::shared_ptr<AudioClip> EngineLoop(float frequency, float seconds, int sampleRate) {
    if (!Check("EngineLoop", seconds, sampleRate)) {
        return nullptr;
    }
    if (frequency <= 0.0f) {
        Log::Error("AudioSynth 'EngineLoop': frequency {} must be positive", frequency);
        return nullptr;
    }
    // Whole cycles of the base, of its half-frequency rumble and of the slow wobble, so the last sample
    // runs into the first: an even count of base cycles keeps the rumble whole too.
    const int cycles = 2 * std::max(1, static_cast<int>(std::lround(frequency * seconds * 0.5f)));
    const int frames = std::max(1, static_cast<int>(std::lround(seconds * static_cast<float>(sampleRate))));
    // The frequency is adjusted to fit the rounded frame count, so the phase at the loop's end is
    // exactly `cycles`. With 55 Hz and 1 s, 27.5 rounds to 28 pairs, making 56 cycles and a base
    // of 56 Hz.
    const double base = static_cast<double>(cycles) * sampleRate / frames;
    const int wobbles = std::max(1, static_cast<int>(std::lround(seconds * 6.0f)));
    return AudioClip::Deferred("EngineLoop", frames, 1, sampleRate, [frames, base, wobbles, sampleRate] {
        std::vector<float> samples(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / frames; // 0..1 over the loop
            const double phase = base * static_cast<double>(i) / sampleRate;
            const double wobble = 0.8 + 0.2 * std::sin(TWO_PI * wobbles * t);
            // Falling harmonics give the buzz of a saw without its jump, so the loop is smooth everywhere.
            const double buzz = 0.5 * std::sin(TWO_PI * phase) + 0.25 * std::sin(TWO_PI * phase * 2.0) +
                                0.15 * std::sin(TWO_PI * phase * 3.0) + 0.1 * std::sin(TWO_PI * phase * 4.0);
            const double rumble = std::sin(TWO_PI * phase * 0.5);
            // The buzz weights add up to 1, as do 0.7 and 0.3, and the wobble stays within 0.6 to
            // 1, so no sample exceeds 0.4 in size.
            samples[static_cast<size_t>(i)] = static_cast<float>(0.4 * wobble * (0.7 * buzz + 0.3 * rumble));
        }
        return samples;
    });
}

} // namespace engine::AudioSynth
