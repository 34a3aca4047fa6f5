#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Sound made in code: interleaved float samples (nominally -1..1) with a sample rate and a channel
/// count. Shared by handle (`std::shared_ptr<AudioClip>`), immutable in length once made.
class AudioClip {
public:
    /// A silent clip of `lengthSamples` frames; null with an error for a non-positive length, channel
    /// count or frequency.
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels,
                                             int frequency);
    /// A clip holding `interleaved` (frames x channels values); null with an error when the channel count
    /// or frequency is not positive or the data is not a whole number of frames.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> interleaved,
                                                  int channels, int frequency);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    /// Sample frames per second.
    int frequency() const { return frequency_; }
    /// Length in sample frames (per channel).
    int samples() const { return frames_; }
    /// Length in seconds.
    float length() const { return static_cast<float>(frames_) / static_cast<float>(frequency_); }
    /// The interleaved samples, frames x channels values.
    const std::vector<float>& data() const { return data_; }
    /// The sample of one frame and channel; 0 outside the clip.
    float Sample(int frame, int channel) const;
    /// Overwrites samples from frame `offsetSamples` on; false with an error when the data would not fit.
    bool SetData(const std::vector<float>& interleaved, int offsetSamples = 0);

private:
    AudioClip(std::string name, std::vector<float> data, int channels, int frequency);

    std::string name_;
    std::vector<float> data_;
    int channels_;
    int frequency_;
    int frames_;
};

} // namespace engine
