/*
 * Checks the synthesised sound effects as data, as single clips and as played sounds. The first
 * cases ask for clips at the low RATE and read their samples, comparing effects with each other
 * and across repeated requests. Bad requests are checked by their null or empty results together
 * with the errors they log. The last case follows clips through the manager, a headless frame and
 * one mix, and it depends on that order, because reading a clip's samples is what brings them into
 * being.
 */
#include "game/presentation/SoundLibrary.h"
#include "engine/audio/AudioModule.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace engine;
using game::AudioManager;
using game::SoundLibrary;
using Effect = AudioManager::SoundEffectType;

namespace {

constexpr int RATE = 8000;

// Takes absolute values, so a clip that swings mostly below zero still counts as loud. An empty
// clip gives 0, which fails the lower bounds set on the result. It reads the samples, so it must
// not run on a clip before a samplesMade() check.
float Peak(const AudioClip& clip) {
    float peak = 0.0f;
    for (float sample : clip.data()) {
        peak = std::max(peak, std::fabs(sample));
    }
    return peak;
}

TEST(SoundLibrary, EveryEffectHasOneAudibleClipAndOnlyTheEngineLoops) {
    const std::vector<AudioManager::AudioData> data = SoundLibrary::MakeAudioData(RATE);
    ASSERT_EQ(data.size(), static_cast<size_t>(AudioManager::SOUND_EFFECT_COUNT));
    for (size_t i = 0; i < data.size(); ++i) {
        const AudioManager::AudioData& entry = data[i];
        SCOPED_TRACE(AudioManager::SoundEffectName(entry.soundType));
        // With the size check above, type i at index i shows that each effect has exactly one
        // entry, with no gap or duplicate.
        EXPECT_EQ(static_cast<size_t>(entry.soundType), i);
        ASSERT_NE(entry.clip, nullptr);
        // The length is known from the layers before any sample is made, and the samples fill it.
        const int declared = entry.clip->samples();
        EXPECT_EQ(entry.clip->data().size(), static_cast<size_t>(declared));
        EXPECT_EQ(entry.clip->frequency(), RATE);
        // At 8000 samples a second these limits are 240 and 12000 samples.
        EXPECT_GT(entry.clip->length(), 0.03f);
        EXPECT_LT(entry.clip->length(), 1.5f);
        EXPECT_GT(Peak(*entry.clip), 0.1f);
        // The ceiling leaves headroom below full scale, and the 1e-5 allows for float rounding
        // when a clip is scaled to its peak.
        EXPECT_LE(Peak(*entry.clip), 0.9f + 1e-5f);
        EXPECT_EQ(entry.loop, entry.soundType == Effect::EngineIdle);
        EXPECT_GT(entry.volume, 0.0f);
        EXPECT_LE(entry.volume, 1.0f);
        EXPECT_FLOAT_EQ(entry.pitch, 1.0f);
    }
}

TEST(SoundLibrary, EffectsSoundDifferentAndTheSameOnEveryRunAndAreMadeOncePerRate) {
    const auto first = SoundLibrary::MakeAudioData(RATE);
    const auto second = SoundLibrary::MakeAudioData(RATE);
    for (size_t i = 0; i < first.size(); ++i) {
        // A later stage shares the clips; a clip made anew holds the same samples.
        EXPECT_EQ(first[i].clip, second[i].clip) << AudioManager::SoundEffectName(first[i].soundType);
        EXPECT_EQ(first[i].clip->data(), SoundLibrary::MakeClip(first[i].soundType, RATE)->data())
            << AudioManager::SoundEffectName(first[i].soundType);
        // Starting at i + 1 compares each pair once and never a clip with itself.
        for (size_t j = i + 1; j < first.size(); ++j) {
            EXPECT_NE(first[i].clip->data(), first[j].clip->data())
                << AudioManager::SoundEffectName(first[i].soundType) << " and "
                << AudioManager::SoundEffectName(first[j].soundType);
        }
    }
}

TEST(SoundLibrary, BadRequestsAreErrors) {
    // The capture has to exist before the bad calls, or their errors go unrecorded. Three bad
    // requests must leave exactly three errors, so none fails silently or reports twice.
    LogCapture log(LogLevel::Error);
    EXPECT_EQ(SoundLibrary::MakeClip(Effect::Coin, 0), nullptr);
    EXPECT_EQ(SoundLibrary::MakeClip(static_cast<Effect>(40), RATE), nullptr);
    EXPECT_TRUE(SoundLibrary::MakeClipConfigs(-1).empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "SoundLibrary | no sound for effect 40"));
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
}

TEST(SoundLibrary, AudioManagerPlaysEveryEffectOfTheLibraryAndOnlyTheMixerMakesTheirSamples) {
    // A rate no other test uses, so that no clip has been read before.
    constexpr int UNHEARD_RATE = 11025;
    HeadlessHost host;
    AudioManager* manager = nullptr;
    const std::vector<AudioManager::AudioData> data = SoundLibrary::MakeAudioData(UNHEARD_RATE);
    // The loop below uses manager at once, so this relies on the template's lambda having run by
    // the time Instantiate returns.
    Instantiate(
        Template{"Audio", [&](SceneObject& object) { manager = object.AddComponent<AudioManager>(data); }});
    for (int32_t value = 0; value < AudioManager::SOUND_EFFECT_COUNT; ++value) {
        const auto effect = static_cast<Effect>(value);
        manager->PlaySound(effect, false);
        EXPECT_TRUE(manager->GetSource(effect)->isPlaying()) << AudioManager::SoundEffectName(effect);
    }
    // Headless, playback only counts frames: no effect is synthesised.
    host.Step();
    // Asks samplesMade() and not data() or Peak(), since reading the samples would create them and
    // spoil the check.
    for (const AudioManager::AudioData& entry : data) {
        EXPECT_FALSE(entry.clip->samplesMade()) << AudioManager::SoundEffectName(entry.soundType);
    }
    // Integer division gives 551 mono samples, just under 0.05 s of sound. That one short block is
    // enough to make the samples of each clip being played.
    std::vector<float> out(UNHEARD_RATE / 20);
    host.engine().GetOrAddModule<AudioModule>().Mix(out.data(), static_cast<int>(out.size()), 1,
                                                    UNHEARD_RATE);
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](float s) { return std::fabs(s) > 0.05f; }));
    for (const AudioManager::AudioData& entry : data) {
        EXPECT_TRUE(entry.clip->samplesMade()) << AudioManager::SoundEffectName(entry.soundType);
    }

    const auto configs = SoundLibrary::MakeClipConfigs(RATE);
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs.front().tag, game::GlobalAudioManager::ClipTag::UI_Tap);
    EXPECT_GT(Peak(*configs.front().clip), 0.1f);
}

} // namespace
