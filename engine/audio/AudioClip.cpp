/*
 * Builds clips of interleaved float samples and bounds-checks single reads and block writes. The
 * three factories log an error and return null on bad arguments, so the private constructors can
 * divide by the channel count and rely on positive lengths. A clip either owns its samples from
 * the start or holds a maker that runs on first access. Sample and SetData both go through data(),
 * which triggers that.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Assert.h"
#include "engine/log/Log.h"

namespace engine {

// The frame count comes from the member data_, as the parameter has already been moved from; data_
// must therefore stay declared before frames_. 882 values in 2 channels give 441 frames.
AudioClip::AudioClip(std::string name, std::vector<float> data, int channels, int frequency)
    : name_(std::move(name)), data_(std::move(data)), channels_(channels), frequency_(frequency),
      frames_(static_cast<int>(data_.size() / static_cast<size_t>(channels))) {}

// made_ is true by default; clearing it here is what makes the first data() call run the maker.
AudioClip::AudioClip(std::string name, int frames, int channels, int frequency, SampleMaker make)
    : name_(std::move(name)), make_(std::move(make)), made_(false), channels_(channels),
      frequency_(frequency), frames_(frames) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels,
                                             int frequency) {
    if (lengthSamples <= 0 || channels <= 0 || frequency <= 0) {
        Log::Error("AudioClip '{}': cannot make {} frames of {} channels at {} Hz", name, lengthSamples,
                   channels, frequency);
        return nullptr;
    }
    std::vector<float> silence(static_cast<size_t>(lengthSamples) * static_cast<size_t>(channels), 0.0f);
    return std::shared_ptr<AudioClip>(
        new AudioClip(std::move(name), std::move(silence), channels, frequency));
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> interleaved,
                                                  int channels, int frequency) {
    // Emptiness needs its own test, since zero samples would pass the remainder test. The channel
    // count is tested first, so the remainder never divides by zero.
    if (channels <= 0 || frequency <= 0 || interleaved.empty() ||
        interleaved.size() % static_cast<size_t>(channels) != 0) {
        Log::Error("AudioClip '{}': {} samples are not whole frames of {} channels at {} Hz", name,
                   interleaved.size(), channels, frequency);
        return nullptr;
    }
    return std::shared_ptr<AudioClip>(
        new AudioClip(std::move(name), std::move(interleaved), channels, frequency));
}

std::shared_ptr<AudioClip> AudioClip::Deferred(std::string name, int lengthSamples, int channels,
                                               int frequency, SampleMaker make) {
    if (lengthSamples <= 0 || channels <= 0 || frequency <= 0 || !make) {
        Log::Error("AudioClip '{}': cannot make {} frames of {} channels at {} Hz later", name, lengthSamples,
                   channels, frequency);
        return nullptr;
    }
    return std::shared_ptr<AudioClip>(
        new AudioClip(std::move(name), lengthSamples, channels, frequency, std::move(make)));
}

void AudioClip::MakeSamples() const {
    // The window mixes on its own schedule, so the first read may come from another thread than the one
    // that made the clip; call_once lets one of them make the samples and the others wait.
    std::call_once(makeOnce_, [this] {
        std::vector<float> samples = make_();
        ENGINE_ASSERT(samples.size() == static_cast<size_t>(frames_) * static_cast<size_t>(channels_),
                      "a deferred clip's maker gave another length than the clip was made with");
        data_ = std::move(samples);
        // Frees whatever the maker captured; call_once will not run this body again after it
        // succeeds.
        make_ = nullptr;
        // Stored last, with release order, to pair with the acquire load in data(): a thread that
        // reads true also sees the filled data_.
        made_.store(true, std::memory_order_release);
    });
}

float AudioClip::Sample(int frame, int channel) const {
    if (frame < 0 || frame >= frames_ || channel < 0 || channel >= channels_) {
        return 0.0f;
    }
    // Frame 3, channel 1 of a stereo clip is value 3 * 2 + 1 = 7.
    return data()[static_cast<size_t>(frame) * static_cast<size_t>(channels_) + static_cast<size_t>(channel)];
}

bool AudioClip::SetData(const std::vector<float>& interleaved, int offsetSamples) {
    // Overwriting part of a deferred clip keeps the made samples around it.
    data();
    // A negative offset wraps to a huge value here, but the test below rejects it before start is
    // looked at. In 100 stereo frames, offset 90 leaves room for 20 values.
    const size_t start = static_cast<size_t>(offsetSamples) * static_cast<size_t>(channels_);
    if (offsetSamples < 0 || interleaved.size() % static_cast<size_t>(channels_) != 0 ||
        start + interleaved.size() > data_.size()) {
        Log::Error("AudioClip '{}': {} samples at frame {} do not fit {} frames of {} channels", name_,
                   interleaved.size(), offsetSamples, frames_, channels_);
        return false;
    }
    std::copy(interleaved.begin(), interleaved.end(), data_.begin() + static_cast<std::ptrdiff_t>(start));
    return true;
}

} // namespace engine
