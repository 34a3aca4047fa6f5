#include "game/presentation/SoundLibrary.h"

#include "engine/math/Mathf.h"
#include "game/services/Logger.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace game {

namespace {

using engine::AudioSynth::Envelope;
using engine::AudioSynth::ToneDef;
using engine::AudioSynth::Waveform;
using Effect = AudioManager::SoundEffectType;

/// Headroom left below full scale, so effects that overlap in the mix do not clip at once.
constexpr float PEAK = 0.9f;

/// A one-pole filter over a rendered layer: low-pass, or with `highPass` the rest above the cutoff.
void Filter(std::vector<float>& samples, float cutoff, bool highPass, int rate) {
    const float alpha = 1.0f - std::exp(-2.0f * engine::Mathf::PI * cutoff / static_cast<float>(rate));
    float state = 0.0f;
    for (float& sample : samples) {
        state += alpha * (sample - state);
        sample = highPass ? sample - state : state;
    }
}

/// A mono mix that layers are added into at given start times. Only the layers are noted at first: the
/// clip's length follows from them, and its samples are rendered at their first read.
class Mix {
public:
    explicit Mix(int rate) : rate_(rate) {}

    /// Adds the tone starting `at` seconds in; a positive cutoff filters it first.
    Mix& Add(const ToneDef& tone, float at = 0.0f, float cutoff = 0.0f, bool highPass = false) {
        const auto offset = static_cast<size_t>(std::lround(std::max(0.0f, at) * static_cast<float>(rate_)));
        layers_.push_back({tone, offset, cutoff, highPass});
        length_ =
            std::max(length_, offset + static_cast<size_t>(engine::AudioSynth::FrameCount(tone, rate_)));
        return *this;
    }

    /// The clip, scaled down when the layers together peak above PEAK.
    std::shared_ptr<engine::AudioClip> Finish(std::string name) {
        if (length_ == 0) {
            return engine::AudioClip::FromSamples(std::move(name), {}, 1, rate_);
        }
        return engine::AudioClip::Deferred(
            std::move(name), static_cast<int>(length_), 1, rate_,
            [layers = std::move(layers_), rate = rate_] { return Render(layers, rate); });
    }

private:
    struct Layer {
        ToneDef tone;
        size_t offset = 0;
        float cutoff = 0.0f;
        bool highPass = false;
    };

    static std::vector<float> Render(const std::vector<Layer>& layers, int rate) {
        std::vector<float> samples;
        std::vector<float> layer;
        for (const Layer& each : layers) {
            layer.clear();
            engine::AudioSynth::Render(each.tone, rate, layer);
            if (each.cutoff > 0.0f) {
                Filter(layer, each.cutoff, each.highPass, rate);
            }
            if (samples.size() < each.offset + layer.size()) {
                samples.resize(each.offset + layer.size(), 0.0f);
            }
            for (size_t i = 0; i < layer.size(); ++i) {
                samples[each.offset + i] += layer[i];
            }
        }
        float peak = 0.0f;
        for (float sample : samples) {
            peak = std::max(peak, std::fabs(sample));
        }
        if (peak > PEAK) {
            for (float& sample : samples) {
                sample *= PEAK / peak;
            }
        }
        return samples;
    }

    int rate_;
    std::vector<Layer> layers_;
    size_t length_ = 0;
};

ToneDef Tone(Waveform waveform, float frequency, float endFrequency, float duration, float amplitude,
             Envelope envelope, uint64_t seed = 1) {
    return ToneDef{.waveform = waveform,
                   .frequency = frequency,
                   .endFrequency = endFrequency,
                   .duration = duration,
                   .amplitude = amplitude,
                   .envelope = envelope,
                   .seed = seed};
}

constexpr Envelope CLICK{.attack = 0.0005f, .decay = 0.02f, .sustain = 0.0f, .release = 0.0f};
constexpr Envelope THUD{.attack = 0.002f, .decay = 0.1f, .sustain = 0.15f, .release = 0.06f};
constexpr Envelope BELL{.attack = 0.001f, .decay = 0.15f, .sustain = 0.3f, .release = 0.2f};
constexpr Envelope NOTE{.attack = 0.004f, .decay = 0.05f, .sustain = 0.6f, .release = 0.05f};

// A building giving way: a low crumbling rumble, a falling body and two sharp cracks.
std::shared_ptr<engine::AudioClip> MakeBreak(int rate) {
    Mix mix(rate);
    mix.Add(Tone(Waveform::Noise, 0, -1, 0.32f, 0.5f,
                 {.attack = 0.001f, .decay = 0.1f, .sustain = 0.25f, .release = 0.2f}, 3),
            0.0f, 1800.0f)
        .Add(Tone(Waveform::Sine, 180.0f, 55.0f, 0.28f, 0.5f,
                  {.attack = 0.002f, .decay = 0.12f, .sustain = 0.2f, .release = 0.1f}))
        .Add(Tone(Waveform::Noise, 0, -1, 0.03f, 0.4f, CLICK, 5), 0.06f, 2000.0f, true)
        .Add(Tone(Waveform::Noise, 0, -1, 0.03f, 0.3f, CLICK, 9), 0.13f, 2000.0f, true);
    return mix.Finish("Break");
}

// A road tile set down: a short low thud with a soft knock on top.
std::shared_ptr<engine::AudioClip> MakeRoadPlace(int rate) {
    Mix mix(rate);
    mix.Add(Tone(Waveform::Sine, 120.0f, 55.0f, 0.18f, 0.7f, THUD))
        .Add(Tone(Waveform::Noise, 0, -1, 0.05f, 0.25f,
                  {.attack = 0.0005f, .decay = 0.03f, .sustain = 0.0f, .release = 0.0f}, 13),
             0.0f, 900.0f)
        .Add(Tone(Waveform::Triangle, 240.0f, 120.0f, 0.08f, 0.15f, THUD));
    return mix.Finish("RoadPlace");
}

// A crystal shattering: a bright burst of glassy noise under scattered high bell partials.
std::shared_ptr<engine::AudioClip> MakeCrystalDestroy(int rate) {
    Mix mix(rate);
    mix.Add(Tone(Waveform::Noise, 0, -1, 0.12f, 0.35f,
                 {.attack = 0.0005f, .decay = 0.06f, .sustain = 0.1f, .release = 0.05f}, 17),
            0.0f, 3000.0f, true);
    const float partials[] = {2093.0f, 2637.0f, 3136.0f, 3951.0f, 2349.0f};
    const float starts[] = {0.0f, 0.025f, 0.05f, 0.08f, 0.11f};
    for (int i = 0; i < 5; ++i) {
        const Waveform wave = i % 2 == 0 ? Waveform::Sine : Waveform::Triangle;
        mix.Add(Tone(wave, partials[i], -1, 0.5f - 0.04f * static_cast<float>(i), 0.18f, BELL), starts[i]);
    }
    return mix.Finish("CrystalDestroy");
}

// Interface clicks: a quick square blip with a sparkle, rising to open and falling to close.
std::shared_ptr<engine::AudioClip> MakeClick(std::string name, float from, float to, float sparkle,
                                             int rate) {
    Mix mix(rate);
    mix.Add(Tone(Waveform::Square, from, to, 0.06f, 0.22f,
                 {.attack = 0.002f, .decay = 0.03f, .sustain = 0.5f, .release = 0.02f}))
        .Add(Tone(Waveform::Sine, sparkle, -1, 0.05f, 0.12f, NOTE), 0.03f);
    return mix.Finish(std::move(name));
}

// An upgrade bought: a rising major triad of bright triangle notes, the last one ringing.
std::shared_ptr<engine::AudioClip> MakeUpgrade(int rate) {
    Mix mix(rate);
    mix.Add(Tone(Waveform::Triangle, 1046.5f, -1, 0.09f, 0.3f, NOTE))
        .Add(Tone(Waveform::Triangle, 1318.5f, -1, 0.1f, 0.3f, NOTE), 0.07f)
        .Add(Tone(Waveform::Triangle, 1568.0f, -1, 0.3f, 0.3f, BELL), 0.14f)
        .Add(Tone(Waveform::Sine, 3136.0f, -1, 0.25f, 0.06f, BELL), 0.14f);
    return mix.Finish("Upgrade");
}

// The car's top level rising: a four-note arpeggio and a held chord, square over triangle.
std::shared_ptr<engine::AudioClip> MakeCarLevelUpgrade(int rate) {
    Mix mix(rate);
    const float notes[] = {392.0f, 523.25f, 659.25f, 783.99f};
    for (int i = 0; i < 4; ++i) {
        const float at = 0.1f * static_cast<float>(i);
        mix.Add(Tone(Waveform::Square, notes[i], -1, 0.11f, 0.18f, NOTE), at)
            .Add(Tone(Waveform::Triangle, notes[i] * 0.5f, -1, 0.11f, 0.15f, NOTE), at);
    }
    const Envelope held{.attack = 0.005f, .decay = 0.1f, .sustain = 0.7f, .release = 0.2f};
    mix.Add(Tone(Waveform::Square, 1046.5f, -1, 0.5f, 0.18f, held), 0.42f)
        .Add(Tone(Waveform::Triangle, 523.25f, -1, 0.5f, 0.18f, held), 0.42f)
        .Add(Tone(Waveform::Sine, 1568.0f, -1, 0.5f, 0.06f, held), 0.42f);
    return mix.Finish("CarLevelUpgrade");
}

// A refusal: two low buzzes of slightly detuned saw and square, beating against each other.
std::shared_ptr<engine::AudioClip> MakeInvalidUpgrade(int rate) {
    Mix mix(rate);
    const Envelope buzz{.attack = 0.003f, .decay = 0.02f, .sustain = 0.8f, .release = 0.02f};
    mix.Add(Tone(Waveform::Sawtooth, 140.0f, -1, 0.12f, 0.3f, buzz))
        .Add(Tone(Waveform::Square, 147.0f, -1, 0.12f, 0.12f, buzz))
        .Add(Tone(Waveform::Sawtooth, 140.0f, -1, 0.18f, 0.3f, buzz), 0.17f)
        .Add(Tone(Waveform::Square, 147.0f, -1, 0.18f, 0.12f, buzz), 0.17f);
    return mix.Finish("InvalidUpgrade");
}

// Debris tipped out at the station: a rush of air, then pieces landing, each a little softer.
std::shared_ptr<engine::AudioClip> MakeCollectableDrop(int rate) {
    Mix mix(rate);
    mix.Add(Tone(Waveform::Noise, 0, -1, 0.15f, 0.2f,
                 {.attack = 0.05f, .decay = 0.0f, .sustain = 1.0f, .release = 0.08f}, 19),
            0.0f, 1200.0f);
    const float starts[] = {0.06f, 0.16f, 0.24f, 0.3f};
    const float amplitudes[] = {0.5f, 0.4f, 0.3f, 0.25f};
    for (int i = 0; i < 4; ++i) {
        mix.Add(Tone(Waveform::Sine, 200.0f, 70.0f, 0.1f, amplitudes[i], THUD), starts[i])
            .Add(Tone(Waveform::Noise, 0, -1, 0.03f, amplitudes[i] * 0.5f, CLICK,
                      23 + static_cast<uint64_t>(i)),
                 starts[i], 2500.0f);
    }
    return mix.Finish("CollectableDrop");
}

float VolumeOf(Effect effect) {
    switch (effect) {
    case Effect::EngineIdle:
        // Under everything else for as long as the car drives.
        return 0.35f;
    case Effect::Coin:
    case Effect::InvalidUpgrade:
        return 0.55f;
    case Effect::UI_Open:
    case Effect::UI_Close:
        return 0.6f;
    case Effect::RoadPlace:
    case Effect::CrystalDestroy:
    case Effect::Upgrade:
    case Effect::CollectableDrop:
        return 0.7f;
    case Effect::Break:
    case Effect::BreakableHit:
    case Effect::CarLevelUpgrade:
        return 0.8f;
    }
    return 1.0f;
}

} // namespace

std::shared_ptr<engine::AudioClip> SoundLibrary::MakeClip(AudioManager::SoundEffectType soundType,
                                                          int sampleRate) {
    if (sampleRate <= 0) {
        NamedLogger("SoundLibrary").LogError("cannot make sounds at " + std::to_string(sampleRate) + " Hz");
        return nullptr;
    }
    switch (soundType) {
    case Effect::Break:
        return MakeBreak(sampleRate);
    case Effect::Coin:
        return engine::AudioSynth::Coin(sampleRate);
    case Effect::RoadPlace:
        return MakeRoadPlace(sampleRate);
    case Effect::EngineIdle:
        // Whole cycles from the synthesiser, so the loop has no seam; not rescaled.
        return engine::AudioSynth::EngineLoop(55.0f, 1.0f, sampleRate);
    case Effect::BreakableHit:
        return engine::AudioSynth::Hit(sampleRate);
    case Effect::CrystalDestroy:
        return MakeCrystalDestroy(sampleRate);
    case Effect::UI_Open:
        return MakeClick("UI_Open", 660.0f, 990.0f, 1320.0f, sampleRate);
    case Effect::UI_Close:
        return MakeClick("UI_Close", 990.0f, 660.0f, 495.0f, sampleRate);
    case Effect::Upgrade:
        return MakeUpgrade(sampleRate);
    case Effect::CarLevelUpgrade:
        return MakeCarLevelUpgrade(sampleRate);
    case Effect::InvalidUpgrade:
        return MakeInvalidUpgrade(sampleRate);
    case Effect::CollectableDrop:
        return MakeCollectableDrop(sampleRate);
    }
    NamedLogger("SoundLibrary")
        .LogError("no sound for effect " + std::to_string(static_cast<int>(soundType)));
    return nullptr;
}

std::vector<AudioManager::AudioData> SoundLibrary::MakeAudioData(int sampleRate) {
    // Every stage builds its audio manager from these; the clips are the same samples each time and are
    // only ever read (held as const), so they are made once per rate and shared, not synthesised anew at
    // every stage's opening.
    static std::map<int, std::vector<AudioManager::AudioData>> made;
    if (sampleRate > 0) {
        if (const auto found = made.find(sampleRate); found != made.end()) {
            return found->second;
        }
    }
    std::vector<AudioManager::AudioData> data;
    data.reserve(AudioManager::SOUND_EFFECT_COUNT);
    for (int32_t value = 0; value < AudioManager::SOUND_EFFECT_COUNT; ++value) {
        const auto effect = static_cast<Effect>(value);
        data.push_back({.clip = MakeClip(effect, sampleRate),
                        .soundType = effect,
                        .loop = effect == Effect::EngineIdle,
                        .volume = VolumeOf(effect),
                        .pitch = 1.0f});
    }
    if (sampleRate > 0) {
        made.emplace(sampleRate, data);
    }
    return data;
}

std::vector<GlobalAudioManager::ClipConfig> SoundLibrary::MakeClipConfigs(int sampleRate) {
    if (sampleRate <= 0) {
        NamedLogger("SoundLibrary").LogError("cannot make sounds at " + std::to_string(sampleRate) + " Hz");
        return {};
    }
    // Made once per rate and shared, as MakeAudioData's clips are.
    static std::map<int, std::vector<GlobalAudioManager::ClipConfig>> made;
    if (const auto found = made.find(sampleRate); found != made.end()) {
        return found->second;
    }
    Mix tap(sampleRate);
    tap.Add(Tone(Waveform::Sine, 1200.0f, 900.0f, 0.04f, 0.4f,
                 {.attack = 0.001f, .decay = 0.02f, .sustain = 0.3f, .release = 0.015f}));
    std::vector<GlobalAudioManager::ClipConfig> configs{
        {.clip = tap.Finish("UI_Tap"), .tag = GlobalAudioManager::ClipTag::UI_Tap, .reverse = false}};
    made.emplace(sampleRate, configs);
    return configs;
}

} // namespace game
