#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace engine {

class AudioModule;

/// The sound output: an SDL audio device (float samples, 48 kHz stereo) fed from the main thread. Each
/// frame tops the device's queue up with what the audio model mixes, keeping a little ahead of what is
/// heard, so the model (and the listener pause) stays on the game's thread.
class AudioDevice {
public:
    static constexpr int SAMPLE_RATE = 48000;
    static constexpr int CHANNELS = 2;
    /// Sound kept queued ahead of the speaker: above one slow frame, below a noticeable delay.
    static constexpr double AHEAD_SECONDS = 0.07;

    AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    ~AudioDevice();

    /// Opens the default output and starts it; false with the reason in error() when none can be opened.
    bool Open();
    void Close();
    bool isOpen() const { return device_ != 0; }
    const std::string& error() const { return error_; }

    /// Mixes what the queue lacks to stay AHEAD_SECONDS ahead and queues it.
    void Pump(AudioModule& module);
    /// Sample frames queued and not yet played.
    int queuedFrames() const;

private:
    SDL_AudioDeviceID device_ = 0;
    std::vector<float> buffer_;
    std::string error_;
};

} // namespace engine
