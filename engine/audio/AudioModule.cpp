#include "engine/audio/AudioModule.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Mathf.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace engine {

// --- Sources ---

void AudioModule::AddSource(AudioSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) {
        sources_.push_back(source);
    }
    // With a device, the mixer reads a clip's samples in the frame its sound starts; a deferred clip is
    // made now, as its source is enabled (mostly while a stage is built), not in the middle of play.
    // Without one nothing reads them, so they are never made.
    if (deviceDriven_ && source->clip() != nullptr) {
        source->clip()->data();
    }
}

void AudioModule::RemoveSource(AudioSource* source) {
    if (auto found = std::find(sources_.begin(), sources_.end(), source); found != sources_.end()) {
        sources_.erase(found);
    }
}

void AudioModule::SetVolume(float value) {
    volume_ = Mathf::Clamp01(value);
}

// --- Clocks ---

void AudioModule::Advance(double seconds) {
    if (seconds <= 0.0) {
        return;
    }
    for (AudioSource* source : sources_) {
        if ((paused_ && !source->ignoreListenerPause_) || source->paused_) {
            continue;
        }
        // The same step the mixer takes per output frame, taken for the whole interval at once.
        auto frames = [&](const AudioSource::Voice& voice) {
            return static_cast<double>(source->pitch_) * voice.clip->frequency() * seconds;
        };
        if (source->main_ && !source->Advance(*source->main_, frames(*source->main_))) {
            source->main_.reset();
        }
        std::erase_if(source->oneShots_,
                      [&](AudioSource::Voice& voice) { return !source->Advance(voice, frames(voice)); });
    }
}

void AudioModule::Mix(float* out, int frames, int channels, int sampleRate) {
    if (out == nullptr || frames <= 0 || channels <= 0) {
        return;
    }
    std::fill(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels), 0.0f);
    if (sampleRate <= 0) {
        return;
    }
    for (AudioSource* source : sources_) {
        if ((paused_ && !source->ignoreListenerPause_) || source->paused_) {
            continue;
        }
        const float gain = source->mute_ ? 0.0f : source->volume_ * volume_;
        if (source->main_ && !source->MixVoice(*source->main_, out, frames, channels, sampleRate,
                                               gain * source->main_->volumeScale)) {
            source->main_.reset();
        }
        std::erase_if(source->oneShots_, [&](AudioSource::Voice& voice) {
            return !source->MixVoice(voice, out, frames, channels, sampleRate, gain * voice.volumeScale);
        });
    }
    for (size_t i = 0; i < static_cast<size_t>(frames) * static_cast<size_t>(channels); ++i) {
        out[i] = Mathf::Clamp(out[i], -1.0f, 1.0f);
    }
}

void AudioModule::PreFrame() {
    // Sound plays on through slow motion and time-scale pauses, so the real frame time drives it.
    if (!deviceDriven_) {
        Advance(Time::unscaledDeltaTime());
    }
}

// --- The listener facade ---

namespace {

AudioModule& Module() {
    return Engine::Current().GetOrAddModule<AudioModule>();
}

} // namespace

namespace AudioListener {

bool pause() {
    return Module().paused();
}
void SetPause(bool value) {
    Module().SetPaused(value);
}
float volume() {
    return Module().volume();
}
void SetVolume(float value) {
    Module().SetVolume(value);
}

} // namespace AudioListener

} // namespace engine
