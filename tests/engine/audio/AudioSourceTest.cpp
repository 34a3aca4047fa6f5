/*
 * Checks audio playback along the two routes that move a source's position: the host's frame
 * clock, and direct calls to the module's Mix, which also writes the samples. Many cases play a
 * ramp whose sample values equal the time in seconds, so position and output can be checked
 * against each other. After SetDeviceDriven(true) the frame clock leaves positions alone and Mix
 * moves them, so a test that needs exact positions from Mix makes that call first. Sources and the
 * module belong to the engine of the fixture's host, which is new for each test.
 */
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSynth.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <vector>

using namespace engine;

namespace {

constexpr double TWO_PI = 6.283185307179586;

/// A one-second mono clip whose sample i is i / frames: its values tell where playback is.
std::shared_ptr<AudioClip> Ramp(int frames = 1000, int rate = 1000) {
    // The clip lasts frames / rate seconds, so the two must be equal for it to be one second long.
    // With the defaults, sample 250 is 0.25 and is reached at 0.25 s; the last value is 0.999.
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        samples[static_cast<size_t>(i)] = static_cast<float>(i) / static_cast<float>(frames);
    }
    return AudioClip::FromSamples("Ramp", std::move(samples), 1, rate);
}

std::shared_ptr<AudioClip> Sine(float frequency, float seconds, int rate) {
    // Full amplitude and a flat envelope leave the bare wave with no fade at either end, so the
    // mixer tests can compare with std::sin from the first frame.
    return AudioSynth::Tone("Sine",
                            {.waveform = AudioSynth::Waveform::Sine,
                             .frequency = frequency,
                             .duration = seconds,
                             .amplitude = 1.0f,
                             .envelope = {.attack = 0, .decay = 0, .sustain = 1, .release = 0}},
                            rate);
}

struct AudioSourceTest : ::testing::Test {
    // As a fixture member it is built before the test body runs, so an engine is there when the
    // first scene object is created.
    HeadlessHost host;

    AudioSource* MakeSource(std::shared_ptr<const AudioClip> clip = nullptr) {
        auto* source = SceneObject::Create("Speaker")->AddComponent<AudioSource>(std::move(clip));
        // The flag is cleared after AddComponent has already enabled the source, so it governs
        // later enables. A test that needs a known start calls Play itself.
        source->SetPlayOnAwake(false);
        return source;
    }
    AudioModule& module() { return host.engine().GetOrAddModule<AudioModule>(); }
};

// The two times, in seconds from the start of the one-shot, bracket the expected end of 1 /
// |pitch|. At pitch 2 the one-second clip ends at 0.5 s, so it must still play at 0.45 and have
// stopped by 0.55.
struct OneShotCase {
    float pitch;
    double stillPlayingAt;
    double stoppedBy;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter; without
// it, the struct would be printed as raw bytes.
void PrintTo(const OneShotCase& c, std::ostream* out) {
    *out << "pitch " << c.pitch;
}

struct OneShotLength : AudioSourceTest, ::testing::WithParamInterface<OneShotCase> {};

TEST_P(OneShotLength, StopsWhenTheClipHasRunOut) {
    const OneShotCase& c = GetParam();
    // The source has no clip of its own, so isPlaying can only be reporting the one-shot.
    AudioSource* source = MakeSource();
    source->SetPitch(c.pitch);
    source->PlayOneShot(Ramp()); // one second at pitch 1
    EXPECT_TRUE(source->isPlaying());
    host.StepSeconds(c.stillPlayingAt);
    EXPECT_TRUE(source->isPlaying());
    // Steps add up, so only the difference is stepped here: at pitch 2, 0.45 s and then another
    // 0.10 s.
    host.StepSeconds(c.stoppedBy - c.stillPlayingAt);
    EXPECT_FALSE(source->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Pitches, OneShotLength,
                         ::testing::Values(OneShotCase{1.0f, 0.95, 1.05}, OneShotCase{2.0f, 0.45, 0.55},
                                           OneShotCase{-1.0f, 0.95, 1.05}, OneShotCase{0.5f, 1.95, 2.05}));

TEST_F(AudioSourceTest, NegativePitchRunsBackwardsFromTheEnd) {
    AudioSource* source = MakeSource(Ramp());
    // The pitch is set before Play because its sign decides the starting point: a negative one
    // starts at the clip's end, 1.0 s.
    source->SetPitch(-1.0f);
    source->Play();
    EXPECT_FLOAT_EQ(source->time(), 1.0f);
    host.StepSeconds(0.25);
    EXPECT_NEAR(source->time(), 0.75f, 0.01f);
    // The mixer reads the frame before the position going backwards: 0.75 s in, sample 749.
    float out[4];
    module().Mix(out, 4, 1, 1000);
    const float expected[4] = {0.749f, 0.748f, 0.747f, 0.746f};
    // The slope is checked tightly against the first sample, while the start itself may be off by
    // about eleven ramp samples. A small error in the position thus cannot hide the direction of
    // reading.
    const float start = out[0];
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(out[i] - start, expected[i] - expected[0], 1e-5f);
    }
    EXPECT_NEAR(start, 0.749f, 0.011f);
    // 0.25 s and 0.8 s make 1.05 s, just past the start of the clip when running backwards.
    host.StepSeconds(0.8);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, LoopKeepsPlayingAndWrapsInBothDirections) {
    AudioSource* source = MakeSource(Ramp());
    source->SetLoop(true);
    source->Play();
    host.StepSeconds(2.5);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5f, 0.02f);
    // A new pitch takes hold while the source plays. From 0.5 s it moves back by 2 × 0.5 = 1 s to
    // -0.5, which wraps to 0.5 again.
    source->SetPitch(-2.0f);
    host.StepSeconds(0.5); // a second of clip backwards wraps past the start
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5f, 0.03f);
}

TEST_F(AudioSourceTest, ListenerPauseFreezesPositionsUntilResumed) {
    AudioSource* source = MakeSource(Ramp());
    AudioSource* menu = MakeSource(Ramp());
    menu->SetIgnoreListenerPause(true);
    source->Play();
    menu->Play();
    host.StepSeconds(0.3);
    const float held = source->time();
    AudioListener::SetPause(true);
    EXPECT_TRUE(AudioListener::pause());
    host.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(source->time(), held);
    EXPECT_NEAR(menu->time(), 0.8f, 0.02f);
    std::vector<float> out(64, 1.0f);
    // Mixing is the other way a position can move, so the pause has to hold here as well as on the
    // frame clock.
    module().Mix(out.data(), 64, 1, 1000);
    EXPECT_FLOAT_EQ(source->time(), held);
    AudioListener::SetPause(false);
    host.StepSeconds(0.2);
    EXPECT_NEAR(source->time(), held + 0.2f, 0.02f);
}

TEST_F(AudioSourceTest, PlaybackRunsOnRealTimeWhateverTheTimeScale) {
    AudioSource* source = MakeSource(Ramp());
    source->Play();
    // A scale of 0 stops scaled game time altogether, so any progress below must come from real
    // time.
    Time::SetTimeScale(0);
    host.StepSeconds(0.5);
    EXPECT_NEAR(source->time(), 0.5f, 0.02f);
}

TEST_F(AudioSourceTest, MixerOutputOfASineMatchesTheWave) {
    const int rate = 44100;
    AudioSource* source = MakeSource(Sine(440, 1, rate));
    source->SetVolume(0.5f);
    source->Play();
    // 512 stereo frames, interleaved: frame i has its left sample at 2i and its right sample at 2i
    // + 1.
    std::vector<float> out(512 * 2);
    module().SetDeviceDriven(true);
    module().Mix(out.data(), 512, 2, rate);
    for (int i = 0; i < 512; ++i) {
        const auto expected = static_cast<float>(0.5 * std::sin(TWO_PI * 440.0 * i / rate));
        ASSERT_NEAR(out[2 * i], expected, 1e-5f) << "frame " << i;
        ASSERT_FLOAT_EQ(out[2 * i + 1], out[2 * i]); // mono reaches both channels
    }
    EXPECT_NEAR(source->time(), 512.0f / rate, 1e-6f);
}

TEST_F(AudioSourceTest, MixerResamplesForPitchAndDeviceRate) {
    // A 44.1 kHz clip at pitch 2 into a 48 kHz device: 1.8375 clip frames per output frame.
    const int rate = 44100;
    AudioSource* fast = MakeSource(Sine(300, 1, rate));
    fast->SetPitch(2.0f);
    fast->Play();
    std::vector<float> out(256);
    module().Mix(out.data(), 256, 1, 48000);
    for (int i = 0; i < 256; ++i) {
        // Two clip seconds per second: the wave at 600 Hz, read between clip frames (linear interpolation).
        const auto expected = static_cast<float>(std::sin(TWO_PI * 600.0 * i / 48000.0));
        // Interpolating a 300 Hz sine sampled at 44.1 kHz misses the true wave by at most (2π ×
        // 300 / 44100)² / 8, about 0.00023, so the tolerance leaves ample room.
        ASSERT_NEAR(out[static_cast<size_t>(i)], expected, 2e-3f) << "frame " << i;
    }
}

TEST_F(AudioSourceTest, HeadlessClockAndMixerAgreeOnPositions) {
    const auto clip = Ramp(48000, 48000);
    AudioSource* byClock = MakeSource(clip);
    byClock->SetPitch(1.5f);
    byClock->Play();
    host.StepFrames(30); // half a second of real time
    const float clockTime = byClock->time();

    // Stop puts the position back to 0, so both runs start from the same place.
    byClock->Stop();
    byClock->Play();
    // Must come before the mix and the steps after it: otherwise those 30 frames would add another
    // 0.75 s to the position.
    module().SetDeviceDriven(true);
    std::vector<float> out(24000);
    // 24000 frames at 48 kHz are half a second; at pitch 1.5 they use 36000 clip frames, or 0.75
    // s, the same as 30 frames of the clock.
    module().Mix(out.data(), 24000, 1, 48000);
    host.StepFrames(30); // the frame clock stays out of it now
    EXPECT_NEAR(byClock->time(), clockTime, 1e-4f);
    EXPECT_NEAR(clockTime, 0.75f, 1e-4f);
}

TEST_F(AudioSourceTest, MixSumsSourcesWithVolumesAndClamps) {
    // A constant clip makes the output depend on the volumes alone, wherever each source is in its
    // playback.
    std::vector<float> ones(100, 0.8f);
    const auto loud = AudioClip::FromSamples("Loud", ones, 1, 1000);
    AudioSource* a = MakeSource(loud);
    AudioSource* b = MakeSource(loud);
    AudioSource* muted = MakeSource(loud);
    a->SetVolume(0.5f);
    b->SetVolume(0.25f);
    muted->SetMute(true);
    a->Play();
    b->Play();
    muted->Play();
    float out[2];
    module().Mix(out, 2, 1, 1000);
    EXPECT_NEAR(out[0], 0.8f * 0.75f, 1e-6f);
    // The one-shot's scale multiplies the source's volume: 0.8 × 0.5 × 2 = 0.8, added to the 0.6
    // already playing on the two audible sources.
    a->PlayOneShot(loud, 2.0f);
    module().Mix(out, 2, 1, 1000);
    EXPECT_FLOAT_EQ(out[0], 1.0f); // 0.6 + 0.8 clamps
    AudioListener::SetVolume(0.5f);
    // Stop ends the one-shot along with the clip, so only b is left: 0.8 × 0.25, halved by the
    // listener's volume, is 0.1.
    a->Stop();
    module().Mix(out, 2, 1, 1000);
    EXPECT_NEAR(out[0], 0.8f * 0.25f * 0.5f, 1e-6f);
    EXPECT_TRUE(muted->isPlaying()); // muted sources still advance
}

TEST_F(AudioSourceTest, DisablingStopsAndPlayOnAwakePlaysOnEnable) {
    // Made without MakeSource, which would clear the very flag under test.
    auto* source = SceneObject::Create("Jukebox")->AddComponent<AudioSource>(Ramp());
    EXPECT_TRUE(source->isPlaying()); // plays on awake by default
    source->PlayOneShot(Ramp());
    source->sceneObject().SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    // With the flag cleared, activating the object again neither starts the clip nor resumes what
    // was cut off.
    source->SetPlayOnAwake(false);
    source->sceneObject().SetActive(true);
    EXPECT_FALSE(source->isPlaying());
    LogCapture log;
    source->SetEnabled(false);
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot play"));
}

TEST_F(AudioSourceTest, PauseHoldsTheClipAndStopForgetsIt) {
    AudioSource* source = MakeSource(Ramp());
    source->Play();
    host.StepSeconds(0.2);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    const float held = source->time();
    host.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(source->time(), held);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    // Seeking works during playback: from 0.9 s, another 0.15 s runs past the end of the clip.
    source->SetTime(0.9f);
    host.StepSeconds(0.15);
    EXPECT_FALSE(source->isPlaying());
    // Unlike Pause, which keeps the position, Stop sets it back to 0.
    source->Play();
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, DeferredClipIsMadeWhenItsSourceIsEnabledOnlyWithADevice) {
    const auto silentRun = AudioSynth::Tone("Silent run", {.duration = 0.1f}, 1000);
    MakeSource(silentRun);
    // Headless, playback only counts frames: the samples are never needed.
    EXPECT_FALSE(silentRun->samplesMade());

    // With a device the mixer would read them in the frame the sound starts; they are made up front.
    module().SetDeviceDriven(true);
    const auto withDevice = AudioSynth::Tone("With a device", {.duration = 0.1f}, 1000);
    AudioSource* source = MakeSource(withDevice);
    EXPECT_TRUE(withDevice->samplesMade());
    // A clip handed over later is made at its first mix.
    const auto later = AudioSynth::Tone("Later", {.duration = 0.1f}, 1000);
    source->PlayOneShot(later);
    EXPECT_FALSE(later->samplesMade());
    std::vector<float> out(10);
    module().Mix(out.data(), 10, 1, 1000);
    EXPECT_TRUE(later->samplesMade());
}

} // namespace
