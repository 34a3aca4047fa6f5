#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

/// Sound made in code: interleaved float samples (nominally -1..1) with a sample rate and a channel
/// count. Shared by handle (`std::shared_ptr<AudioClip>`), immutable in length once made. A clip may
/// be made with its length only and its samples at their first read, from any thread.
class AudioClip {
public:
    /// Makes the samples of a deferred clip: exactly frames x channels values.
    using SampleMaker = std::function<std::vector<float>()>;

    /// A silent clip of `lengthSamples` frames; null with an error for a non-positive length, channel
    /// count or frequency.
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels,
                                             int frequency);
    /// A clip holding `interleaved` (frames x channels values); null with an error when the channel count
    /// or frequency is not positive or the data is not a whole number of frames.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> interleaved,
                                                  int channels, int frequency);
    /// A clip of `lengthSamples` frames whose samples `make` gives at the first read of them (data,
    /// Sample, SetData), once, whichever thread reads first; the others wait for it. Null with an error
    /// for a non-positive length, channel count or frequency, or without a maker.
    static std::shared_ptr<AudioClip> Deferred(std::string name, int lengthSamples, int channels,
                                               int frequency, SampleMaker make);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    /// Sample frames per second.
    int frequency() const { return frequency_; }
    /// Length in sample frames (per channel).
    int samples() const { return frames_; }
    /// Length in seconds.
    float length() const { return static_cast<float>(frames_) / static_cast<float>(frequency_); }
    /// The interleaved samples, frames x channels values (made now for a deferred clip not yet read).
    const std::vector<float>& data() const {
        if (!made_.load(std::memory_order_acquire)) {
            MakeSamples();
        }
        return data_;
    }
    /// False for a deferred clip whose samples nobody has read yet.
    bool samplesMade() const { return made_.load(std::memory_order_acquire); }
    /// The sample of one frame and channel; 0 outside the clip.
    float Sample(int frame, int channel) const;
    /// Overwrites samples from frame `offsetSamples` on; false with an error when the data would not fit.
    bool SetData(const std::vector<float>& interleaved, int offsetSamples = 0);

private:
    AudioClip(std::string name, std::vector<float> data, int channels, int frequency);
    AudioClip(std::string name, int frames, int channels, int frequency, SampleMaker make);
    void MakeSamples() const;

    std::string name_;
    // Filled once by MakeSamples for a deferred clip; `made_` says it is there, so a read after the first
    // costs one load.
    mutable std::vector<float> data_;
    mutable SampleMaker make_;
    mutable std::once_flag makeOnce_;
    mutable std::atomic<bool> made_{true};
    int channels_;
    int frequency_;
    int frames_;
};

} // namespace engine
