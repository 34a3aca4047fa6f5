/*
 * Plays clips as voices: one main voice started by Play, plus overlapping one-shots, each with its
 * own position, scale and loop flag. AudioModule moves them either by Advance alone or by
 * MixVoice, which adds samples to the output and calls Advance after each frame. Both return false
 * once a voice has run out, and the module then drops it. Pitch, volume and pause are kept on the
 * source, so changing them acts on voices already running.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace engine {

// --- Settings ---

void AudioSource::SetLoop(bool value) {
    loop_ = value;
    // The running voice carries its own copy of the flag, so it must be updated too; one-shots
    // stay unlooped.
    if (main_) {
        main_->loop = value;
    }
}

void AudioSource::SetVolume(float value) {
    volume_ = Mathf::Clamp01(value);
}

void AudioSource::SetPitch(float value) {
    pitch_ = Mathf::Clamp(value, -3.0f, 3.0f);
}

// --- Playback ---

AudioSource::Voice AudioSource::StartVoice(std::shared_ptr<const AudioClip> clip, float volumeScale,
                                           bool loop) const {
    Voice voice;
    // Backwards playback starts one past the last frame. The length has to be read before the next
    // line moves the clip away.
    voice.position = pitch_ < 0.0f ? static_cast<double>(clip->samples()) : 0.0;
    voice.clip = std::move(clip);
    voice.volumeScale = volumeScale;
    voice.loop = loop;
    return voice;
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on '{}': cannot play while inactive or disabled", name());
        return;
    }
    // This also releases one-shots held by an earlier Pause.
    paused_ = false;
    if (clip_ == nullptr) {
        main_.reset();
        return;
    }
    main_ = StartVoice(clip_, 1.0f, loop_);
}

void AudioSource::Stop() {
    main_.reset();
    oneShots_.clear();
    paused_ = false;
}

void AudioSource::Pause() {
    paused_ = true;
}

void AudioSource::UnPause() {
    paused_ = false;
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (clip == nullptr) {
        Log::Error("AudioSource on '{}': PlayOneShot without a clip", name());
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on '{}': cannot play '{}' while inactive or disabled", name(),
                     clip->name());
        return;
    }
    // A one-shot started while the source is paused waits for UnPause or Play. Its scale has no
    // upper limit here; the module clamps the final sum.
    oneShots_.push_back(StartVoice(std::move(clip), std::max(0.0f, volumeScale), false));
}

// Looks at this source's own pause only, so a source frozen by the listener's pause still counts
// as playing.
bool AudioSource::isPlaying() const {
    return !paused_ && (main_.has_value() || !oneShots_.empty());
}

float AudioSource::time() const {
    if (!main_) {
        return 0.0f;
    }
    return static_cast<float>(main_->position / main_->clip->frequency());
}

void AudioSource::SetTime(float seconds) {
    if (!main_) {
        return;
    }
    const double frames = static_cast<double>(seconds) * main_->clip->frequency();
    main_->position = std::clamp(frames, 0.0, static_cast<double>(main_->clip->samples()));
}

// --- Clocks (called by the module) ---

bool AudioSource::Advance(Voice& voice, double frames) const {
    const double length = voice.clip->samples();
    voice.position += frames;
    if (frames >= 0.0) {
        if (voice.position < length) {
            return true;
        }
        if (!voice.loop) {
            return false;
        }
        // Keeps the overshoot so that the loop stays in time: with length 100, position 95 plus 10
        // frames gives 105, then 5.
        voice.position = std::fmod(voice.position, length);
        return true;
    }
    if (voice.position > 0.0) {
        return true;
    }
    if (!voice.loop) {
        return false;
    }
    // fmod keeps the sign, so with length 100 a position of -5 stays -5 and becomes 95 below.
    // Exactly 0 becomes 100, because backwards positions run from the length down to just above 0.
    voice.position = std::fmod(voice.position, length);
    if (voice.position <= 0.0) {
        voice.position += length;
    }
    return true;
}

bool AudioSource::MixVoice(Voice& voice, float* out, int count, int channels, int sampleRate,
                           float gain) const {
    const AudioClip& clip = *voice.clip;
    const int length = clip.samples();
    const int clipChannels = clip.channels();
    // Clip frames per output frame: a 22050 Hz clip at pitch 1 moves 0.5 for each frame of a 44100
    // Hz output.
    const double step = static_cast<double>(pitch_) * clip.frequency() / sampleRate;
    auto sampleAt = [&](int frame, int channel) {
        if (frame < 0 || frame >= length) {
            if (!voice.loop) {
                return 0.0f;
            }
            // The second remainder brings negative frames into range: -1 of 100 becomes 99, so
            // interpolation joins the loop's two ends.
            frame = ((frame % length) + length) % length;
        }
        return clip.Sample(frame, channel);
    };
    for (int f = 0; f < count; ++f) {
        // Backwards playback reads the frame before the position (see Voice), forwards the one at it.
        const double read = step >= 0.0 ? voice.position : voice.position - 1.0;
        const double floor = std::floor(read);
        const auto frame = static_cast<int>(floor);
        const auto frac = static_cast<float>(read - floor);
        for (int c = 0; c < channels; ++c) {
            float value = 0.0f;
            if (clipChannels == 1) {
                value = Mathf::Lerp(sampleAt(frame, 0), sampleAt(frame + 1, 0), frac);
            } else if (channels == 1) {
                // A mono output gets the average of the clip's channels, which keeps the level
                // from growing with their number.
                for (int k = 0; k < clipChannels; ++k) {
                    value += Mathf::Lerp(sampleAt(frame, k), sampleAt(frame + 1, k), frac);
                }
                value /= static_cast<float>(clipChannels);
            } else {
                // Spare outputs repeat the clip's channels: stereo into four gives 0, 1, 0, 1.
                // With fewer outputs, the clip's higher channels are not heard.
                const int k = c % clipChannels;
                value = Mathf::Lerp(sampleAt(frame, k), sampleAt(frame + 1, k), frac);
            }
            out[static_cast<size_t>(f) * static_cast<size_t>(channels) + static_cast<size_t>(c)] +=
                gain * value;
        }
        // Advancing after the read lets the starting frame be heard. When the voice ends, the rest
        // of the buffer keeps what other voices added.
        if (!Advance(voice, step)) {
            return false;
        }
    }
    return true;
}

void AudioSource::OnEnable() {
    Engine::Current().GetOrAddModule<AudioModule>().AddSource(this);
    if (playOnAwake_ && clip_ != nullptr) {
        Play();
    }
}

void AudioSource::OnDisable() {
    // Clears the voices and the pause, so enabling the source again starts afresh instead of
    // resuming an old position.
    Stop();
    if (auto* module = Engine::Current().GetModule<AudioModule>()) {
        module->RemoveSource(this);
    }
}

} // namespace engine
