#include "engine/backend/sdl/AudioDevice.h"

#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/backend/HeadlessHost.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

using namespace engine;

namespace {

/// SDL's "disk" driver: a real audio device that writes what it plays to a file, so the test hears it.
class DiskAudio : public ::testing::Test {
protected:
    void SetUp() override {
        output_ = folder_.Path() + "/played.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "5", 1);
    }
    void TearDown() override {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }

    std::vector<float> Played() const {
        std::ifstream file(output_, std::ios::binary);
        std::vector<float> samples;
        float sample = 0;
        while (file.read(reinterpret_cast<char*>(&sample), sizeof(sample))) {
            samples.push_back(sample);
        }
        return samples;
    }

    test::TempFolder folder_;
    std::string output_;
};

TEST_F(DiskAudio, QueuesWhatTheModelMixesAheadOfThePlaybackAndTheDevicePlaysIt) {
    HeadlessHost host;
    AudioDevice device;
    if (!device.Open()) {
        GTEST_SKIP() << "SDL's disk audio driver is not available: " << device.error();
    }
    AudioModule& audio = Engine::Current().GetOrAddModule<AudioModule>();
    audio.SetDeviceDriven(true);
    SceneObject* object = SceneObject::Create("Speaker");
    auto* source = object->AddComponent<AudioSource>(
        AudioSynth::Tone("tone", AudioSynth::ToneDef{.frequency = 440, .duration = 2.0f, .amplitude = 0.5f}));
    source->SetLoop(true);
    source->Play();

    device.Pump(audio);
    const int ahead = static_cast<int>(AudioDevice::AHEAD_SECONDS * AudioDevice::SAMPLE_RATE);
    EXPECT_GE(device.queuedFrames(), ahead - AudioDevice::SAMPLE_RATE / 100);
    EXPECT_LE(device.queuedFrames(), ahead);
    // A second pump right away adds nothing: the queue is full.
    const float before = source->time();
    device.Pump(audio);
    EXPECT_FLOAT_EQ(source->time(), before);

    // The device plays on real time: pump as a frame loop would until it has played a fifth of a second
    // (bounded at 5 s, so that a busy machine slows the test down rather than failing it).
    const auto playedBytes = [this] {
        std::error_code error;
        const auto size = std::filesystem::file_size(output_, error);
        return error ? 0 : size;
    };
    for (int i = 0; i < 500 && (source->time() <= 0.2f || playedBytes() <= 4000 * sizeof(float)); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        device.Pump(audio);
    }
    device.Close();
    const std::vector<float> played = Played();
    ASSERT_GT(played.size(), 2000u);
    float loudest = 0;
    for (float s : played) {
        loudest = std::max(loudest, std::fabs(s));
    }
    EXPECT_GT(loudest, 0.3f);
    EXPECT_LE(loudest, 1.0f);
    // The source advanced by what was mixed, not by any frame clock.
    EXPECT_GT(source->time(), 0.15f);
}

TEST_F(DiskAudio, ThePausedListenerIsQueuedAsSilence) {
    HeadlessHost host;
    AudioDevice device;
    if (!device.Open()) {
        GTEST_SKIP() << "SDL's disk audio driver is not available: " << device.error();
    }
    AudioModule& audio = Engine::Current().GetOrAddModule<AudioModule>();
    audio.SetDeviceDriven(true);
    audio.SetPaused(true);
    SceneObject* object = SceneObject::Create("Speaker");
    auto* source = object->AddComponent<AudioSource>(
        AudioSynth::Tone("tone", AudioSynth::ToneDef{.frequency = 440, .duration = 2.0f, .amplitude = 0.5f}));
    source->Play();
    for (int i = 0; i < 15; ++i) {
        device.Pump(audio);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    device.Close();
    const std::vector<float> played = Played();
    ASSERT_FALSE(played.empty());
    for (float s : played) {
        ASSERT_EQ(s, 0.0f);
    }
}

} // namespace
