/*
 * Checks generated sounds and the clips that hold them, calling both directly without a host. The
 * first tests measure synthesised output: envelope levels, length, pitch, loudness and the join of
 * a loop. The later ones cover the clip's own rules: which shapes are refused, how a write is
 * placed, and how a deferred clip runs its maker once, at the first access to its data, even with
 * several threads reading.
 */
#include "engine/audio/AudioSynth.h"
#include "engine/audio/AudioClip.h"
#include "engine/log/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace engine;

namespace {

// Takes absolute values so that negative half-waves count too. A clip without samples gives 0.
float Peak(const AudioClip& clip) {
    float peak = 0;
    for (float s : clip.data()) {
        peak = std::max(peak, std::fabs(s));
    }
    return peak;
}

TEST(AudioSynth, EnvelopeRisesHoldsAndReleases) {
    // Over a length of 1 s the level rises to 1 by 0.1 s, falls to 0.5 by 0.2 s, holds until 0.8
    // s, then releases to 0. At 0.15 s it is halfway down to the sustain level, 0.75; at 0.9 s it
    // is halfway through the release, 0.25.
    const AudioSynth::Envelope adsr{.attack = 0.1f, .decay = 0.1f, .sustain = 0.5f, .release = 0.2f};
    EXPECT_FLOAT_EQ(AudioSynth::EnvelopeAt(adsr, 0.05f, 1), 0.5f);
    EXPECT_FLOAT_EQ(AudioSynth::EnvelopeAt(adsr, 0.1f, 1), 1.0f);
    EXPECT_FLOAT_EQ(AudioSynth::EnvelopeAt(adsr, 0.15f, 1), 0.75f);
    EXPECT_FLOAT_EQ(AudioSynth::EnvelopeAt(adsr, 0.5f, 1), 0.5f);
    EXPECT_NEAR(AudioSynth::EnvelopeAt(adsr, 0.9f, 1), 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(AudioSynth::EnvelopeAt(adsr, 1.5f, 1), 0.0f);
}

TEST(AudioSynth, ToneHasItsLengthRateAndPitch) {
    const auto clip = AudioSynth::Tone("A",
                                       {.waveform = AudioSynth::Waveform::Square,
                                        .frequency = 100,
                                        .duration = 0.5f,
                                        .amplitude = 0.8f,
                                        .envelope = {0, 0, 1, 0}},
                                       8000);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 8000);
    EXPECT_EQ(clip->samples(), 4000);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    // A 100 Hz square wave at 8 kHz flips sign every 40 samples.
    int flips = 0;
    // Starts at 1 because each sample is compared with the one before it. 4000 samples make 100
    // half-waves of 40, with 99 boundaries between them.
    for (int i = 1; i < clip->samples(); ++i) {
        flips += (clip->Sample(i, 0) > 0) != (clip->Sample(i - 1, 0) > 0) ? 1 : 0;
    }
    EXPECT_EQ(flips, 99);
    EXPECT_FLOAT_EQ(Peak(*clip), 0.8f);
}

TEST(AudioSynth, StockEffectsAreAudibleBoundedAndRepeatable) {
    for (const auto& make : {AudioSynth::Coin, AudioSynth::Hit, AudioSynth::Whoosh}) {
        // The rate is passed explicitly because default arguments do not apply in a call through a
        // function pointer.
        const auto first = make(AudioSynth::DEFAULT_RATE);
        const auto again = make(AudioSynth::DEFAULT_RATE);
        ASSERT_NE(first, nullptr);
        EXPECT_GT(first->length(), 0.05f) << first->name();
        EXPECT_LT(first->length(), 1.0f) << first->name();
        EXPECT_GT(Peak(*first), 0.05f) << first->name();
        EXPECT_LE(Peak(*first), 1.0f) << first->name();
        // Compares the samples exactly, so any noise in an effect must come out the same on each
        // call.
        EXPECT_EQ(first->data(), again->data()) << first->name();
        // Effects end in silence, so a one-shot never clicks off.
        EXPECT_NEAR(first->data().back(), 0.0f, 0.02f) << first->name();
    }
}

TEST(AudioSynth, EngineLoopJoinsSeamlessly) {
    const auto loop = AudioSynth::EngineLoop(55, 1, 44100);
    ASSERT_NE(loop, nullptr);
    const auto& s = loop->data();
    // The step across the seam is no bigger than the largest ordinary step between neighbours.
    float largestStep = 0;
    // Covers neighbours inside the clip only; the step from the last sample back to the first is
    // what gets measured against them.
    for (size_t i = 1; i < s.size(); ++i) {
        largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
    }
    EXPECT_LE(std::fabs(s.front() - s.back()), largestStep);
    // A silent loop would meet the seam check trivially, so some loudness is required too.
    EXPECT_GT(Peak(*loop), 0.1f);
}

TEST(AudioClip, BadShapesAreRefusedWithAnError) {
    LogCapture log;
    // Refused in turn for having no frames, for three values that do not divide into two channels,
    // and for a zero duration. Each logs one error.
    EXPECT_EQ(AudioClip::Create("Empty", 0, 1, 44100), nullptr);
    EXPECT_EQ(AudioClip::FromSamples("Odd", {0.1f, 0.2f, 0.3f}, 2, 44100), nullptr);
    EXPECT_EQ(AudioSynth::Tone("Silent", {.duration = 0}), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);

    const auto clip = AudioClip::Create("Stereo", 4, 2, 100);
    // The offset counts frames, not values: two values fill the one stereo frame at 3, the last of
    // four. Offset 4 is past the end and is refused.
    EXPECT_TRUE(clip->SetData({0.5f, -0.5f}, 3));
    EXPECT_FALSE(clip->SetData({0.5f, -0.5f}, 4));
    EXPECT_FLOAT_EQ(clip->Sample(3, 1), -0.5f);
    // Reading a frame outside the clip gives silence.
    EXPECT_FLOAT_EQ(clip->Sample(9, 0), 0.0f);
}

TEST(AudioClip, DeferredClipMakesItsSamplesOnceAtTheFirstReadFromAnyThread) {
    // Atomic because the maker runs on whichever thread reads first.
    std::atomic<int> made{0};
    const auto clip = AudioClip::Deferred("Later", 3, 2, 100, [&made] {
        ++made;
        return std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    });
    ASSERT_NE(clip, nullptr);
    // The shape is there before any sample.
    EXPECT_EQ(clip->samples(), 3);
    EXPECT_FLOAT_EQ(clip->length(), 0.03f);
    EXPECT_FALSE(clip->samplesMade());
    EXPECT_EQ(made.load(), 0);

    // The window's mixer may read first from its own thread while the game reads too.
    std::vector<std::thread> readers;
    // Sized before the threads start, so each one writes its own slot and the vector never
    // reallocates.
    std::vector<const float*> seen(8, nullptr);
    for (size_t i = 0; i < seen.size(); ++i) {
        readers.emplace_back([&clip, &seen, i] { seen[i] = clip->data().data(); });
    }
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(made.load(), 1);
    EXPECT_TRUE(clip->samplesMade());
    // All readers must have been given the same buffer, which is still the clip's buffer now.
    EXPECT_TRUE(
        std::all_of(seen.begin(), seen.end(), [&](const float* at) { return at == clip->data().data(); }));
    EXPECT_FLOAT_EQ(clip->Sample(2, 1), 0.6f);

    // Overwriting part of a deferred clip not yet read keeps the made samples around it.
    const auto other = AudioClip::Deferred("Other", 2, 1, 100, [] { return std::vector<float>{0.7f, 0.8f}; });
    // The maker has to run before the write, or its values would replace the -0.1.
    EXPECT_TRUE(other->SetData({-0.1f}, 1));
    EXPECT_EQ(other->data(), (std::vector<float>{0.7f, -0.1f}));

    LogCapture log;
    // A missing length or maker is refused on creation, not at the first read.
    EXPECT_EQ(AudioClip::Deferred("Nothing", 0, 1, 100, [] { return std::vector<float>{}; }), nullptr);
    EXPECT_EQ(AudioClip::Deferred("NoMaker", 4, 1, 100, nullptr), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

} // namespace
