/*
 * Feeds an SDL audio device by queueing mixed samples instead of using a callback. Open must
 * succeed before Pump does anything; each Pump then measures the queue and mixes only the
 * shortfall. A device id of 0 means closed throughout, which makes Close harmless to repeat.
 */
#include "engine/backend/sdl/AudioDevice.h"

#include "engine/audio/AudioModule.h"

namespace engine {

AudioDevice::~AudioDevice() {
    Close();
}

bool AudioDevice::Open() {
    // Releases a device from an earlier Open, whose id would otherwise be overwritten and lost.
    Close();
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = SAMPLE_RATE;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = CHANNELS;
    wanted.samples = 512;
    wanted.callback = nullptr; // queued from the main thread, see the class notes
    // No changes allowed: SDL converts to whatever the hardware wants, so the mixer always renders
    // the one format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) {
        error_ = SDL_GetError();
        return false;
    }
    // SDL opens devices paused; without this the queue would never drain.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioDevice::Close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
}

int AudioDevice::queuedFrames() const {
    if (device_ == 0) {
        return 0;
    }
    return static_cast<int>(SDL_GetQueuedAudioSize(device_) / (sizeof(float) * CHANNELS));
}

void AudioDevice::Pump(AudioModule& module) {
    if (device_ == 0) {
        return;
    }
    const int target = static_cast<int>(AHEAD_SECONDS * SAMPLE_RATE);
    // The target is 3360 frames: with 2400 still queued, 960 are mixed, which is 1920 floats for
    // two channels.
    const int missing = target - queuedFrames();
    if (missing <= 0) {
        return;
    }
    buffer_.assign(static_cast<size_t>(missing) * CHANNELS, 0.0f);
    module.Mix(buffer_.data(), missing, CHANNELS, SAMPLE_RATE);
    if (SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(float))) != 0) {
        error_ = SDL_GetError();
    }
}

} // namespace engine
