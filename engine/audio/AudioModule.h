#pragma once

#include "engine/core/Engine.h"

#include <vector>

namespace engine {

class AudioSource;

/// The audio model of one engine context: the enabled sources, the listener state and the mixer.
///
/// Two clocks can move playback, never both: without a device, each frame advances every playing source
/// by the frame's real (unscaled) time; once a device backend calls `SetDeviceDriven(true)`, only `Mix`
/// advances it, by the frames it renders. Either way a one-shot ends when its clip has run out, so the
/// model reads the same headless and with sound. Everything runs on the main thread: a backend calls
/// Mix from its frame (queueing the result), not from an audio callback thread.
class AudioModule : public EngineModule {
public:
    // --- Sources ---
    /// Adds an enabled source (once); with a device, its clip's samples are made now if they were deferred.
    void AddSource(AudioSource* source);
    void RemoveSource(AudioSource* source);
    const std::vector<AudioSource*>& sources() const { return sources_; }

    // --- Listener ---
    bool paused() const { return paused_; }
    void SetPaused(bool value) { paused_ = value; }
    float volume() const { return volume_; }
    void SetVolume(float value);

    // --- Clocks ---
    bool deviceDriven() const { return deviceDriven_; }
    /// With a device, Mix alone advances playback; the frame clock stops. Set before sources are enabled.
    void SetDeviceDriven(bool value) { deviceDriven_ = value; }
    /// Advances every playing source by `seconds` as if that much sound had been played.
    void Advance(double seconds);
    /// Writes `frames` frames of `channels` interleaved samples at `sampleRate` into out: the sum of the
    /// playing sources (volume, one-shot scale, listener volume; pitch resampled by linear interpolation;
    /// loops wrap, negative pitch runs backwards), clamped to [-1, 1], and advances them. Silence while
    /// the listener is paused, but for sources that ignore the pause.
    void Mix(float* out, int frames, int channels, int sampleRate);

    /// The frame clock: advances by the frame's unscaled time unless a device drives playback.
    void PreFrame() override;

private:
    std::vector<AudioSource*> sources_;
    bool paused_ = false;
    float volume_ = 1.0f;
    bool deviceDriven_ = false;
};

} // namespace engine
