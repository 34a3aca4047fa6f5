/*
 * Exercises AudioManager inside a HeadlessHost, stepping frames by hand and reading playback
 * position, pitch and loudness back from the audio sources. A test hands its entries to the
 * fixture, which instantiates an object carrying the manager; the manager turns them into sources
 * found by effect type. Requests then go through the manager, the host advances time, and the
 * sources show the outcome. Timing matters throughout: some checks read the state inside the
 * requesting frame, others after a counted number of 1/60 s frames. Mute state is read through the
 * static AudioListener, not through the manager.
 */
#include "game/presentation/AudioManager.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSynth.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace engine;
using game::AudioManager;
using Effect = AudioManager::SoundEffectType;

namespace {

// Samples per second, shared by the clips and the mix in Loudness, so both work at the same rate.
constexpr int RATE = 8000;

std::shared_ptr<AudioClip> Tone(const char* name, float seconds, float frequency = 440.0f) {
    return AudioSynth::Tone(name, {.frequency = frequency, .duration = seconds, .amplitude = 0.5f}, RATE);
}

struct AudioManagerTest : ::testing::Test {
    HeadlessHost host;

    // Returns a pointer the scene owns. The callback captures made and data by reference and moves
    // data out, so it fits one instantiation that finishes before this method returns.
    AudioManager* Make(std::vector<AudioManager::AudioData> data) {
        AudioManager* made = nullptr;
        Instantiate(Template{"Audio", [&](SceneObject& object) {
                                 made = object.AddComponent<AudioManager>(std::move(data));
                             }});
        return made;
    }

    /// Effects with clips long enough to still play while a test looks.
    AudioManager* MakeStandard() {
        return Make({{.clip = Tone("Coin", 1.0f), .soundType = Effect::Coin},
                     {.clip = Tone("Engine", 1.0f, 55.0f), .soundType = Effect::EngineIdle, .loop = true},
                     {.clip = Tone("Hit", 0.2f), .soundType = Effect::BreakableHit},
                     {.clip = Tone("Crystal", 1.0f), .soundType = Effect::CrystalDestroy}});
    }

    AudioModule& module() { return host.engine().GetOrAddModule<AudioModule>(); }

    /// The loudest sample of the next 1/60 s of output.
    float Loudness() {
        // Integer division gives 133 samples, just under 1/60 s.
        std::vector<float> out(RATE / 60);
        // With one channel, the buffer size is also the number of frames to mix.
        module().Mix(out.data(), static_cast<int>(out.size()), 1, RATE);
        float peak = 0.0f;
        for (float sample : out) {
            peak = std::max(peak, std::fabs(sample));
        }
        return peak;
    }
};

TEST_F(AudioManagerTest, CreatesOneSourcePerEntryAsTheDesignerSetIt) {
    auto coin = Tone("Coin", 0.3f);
    AudioManager* manager =
        Make({{.clip = coin, .soundType = Effect::Coin, .volume = 0.4f, .pitch = 1.3f},
              {.clip = Tone("Engine", 1.0f), .soundType = Effect::EngineIdle, .loop = true},
              // Outside the designer's ranges: held to them.
              {.clip = Tone("Hit", 0.2f), .soundType = Effect::BreakableHit, .volume = 1.5f, .pitch = 2.0f}});
    EXPECT_EQ(manager->sceneObject().GetComponents<AudioSource>().size(), 3u);
    // The entries have three different types, so the number of sources on the object and the
    // number of dictionary entries must agree.
    ASSERT_EQ(manager->audioSourceDict.size(), 3u);

    AudioSource* source = manager->GetSource(Effect::Coin);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->clip(), coin);
    EXPECT_FALSE(source->loop());
    EXPECT_FLOAT_EQ(source->volume(), 0.4f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.3f);
    EXPECT_TRUE(manager->GetSource(Effect::EngineIdle)->loop());
    // Volume 1.5 is held to 1.0 and pitch 2.0 to 1.5, while the coin's 0.4 and 1.3 above pass
    // unchanged.
    EXPECT_FLOAT_EQ(manager->GetSource(Effect::BreakableHit)->volume(), 1.0f);
    EXPECT_FLOAT_EQ(manager->GetSource(Effect::BreakableHit)->pitch(), 1.5f);
    EXPECT_EQ(manager->GetSource(Effect::Break), nullptr);

    // Nothing plays until asked, not even the loop.
    host.StepFrames(3);
    for (const auto& [type, made] : manager->audioSourceDict) {
        EXPECT_FALSE(made->isPlaying()) << AudioManager::SoundEffectName(type);
    }
}

TEST_F(AudioManagerTest, BadEntriesAndUnknownEffectsAreReportedAndPlayGoesOn) {
    // The capture has to exist before Make, because the bad entries are reported while the manager
    // is being created.
    LogCapture log(LogLevel::Warning);
    auto first = Tone("First", 0.3f);
    AudioManager* manager = Make({{.clip = first, .soundType = Effect::Coin},
                                  {.clip = Tone("Second", 0.3f), .soundType = Effect::Coin},
                                  {.clip = nullptr, .soundType = Effect::Upgrade}});
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "AudioManager | a second entry for Coin is ignored"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "AudioManager | the entry for Upgrade has no clip"));
    // The first entry of a type wins; the second must not swap the clip of the existing source.
    EXPECT_EQ(manager->GetSource(Effect::Coin)->clip(), first);

    // Break has no entry at all, so these three calls find no source and must return without
    // effect. Upgrade differs: its entry has no clip, yet it still gets a source, which is why
    // GetSource can be dereferenced for it below.
    manager->PlaySound(Effect::Break, false);
    manager->StopSound(Effect::Break);
    manager->SetSoundPitch(Effect::Break, 1.2f, 2.0f);
    manager->PlaySound(Effect::Upgrade, false);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "AudioManager | no sound configured for Break"));
    EXPECT_FALSE(manager->GetSource(Effect::Upgrade)->isPlaying());
    // A pitch request for an unknown effect must not leave a glide running with no source to act
    // on.
    EXPECT_FALSE(manager->soundPitchUpdateRoutine);
}

TEST_F(AudioManagerTest, PlaySoundRestartsFromTheStartUnlessAskedToLetItPlay) {
    AudioManager* manager = MakeStandard();
    AudioSource* coin = manager->GetSource(Effect::Coin);
    manager->PlaySound(Effect::Coin, false);
    host.StepSeconds(0.3);
    // The tolerance of 0.02 s leaves room for one frame of about 0.017 s.
    EXPECT_NEAR(coin->time(), 0.3f, 0.02f);
    manager->PlaySound(Effect::Coin, false);
    // Read without stepping, so the rewind has to happen inside PlaySound itself.
    EXPECT_NEAR(coin->time(), 0.0f, 1e-6f);
    EXPECT_TRUE(coin->isPlaying());

    // A crystal hit while its sound still plays is ignored; once it has ended the next one starts it.
    AudioSource* crystal = manager->GetSource(Effect::CrystalDestroy);
    // Passing true lets a running sound finish: the repeat at 0.4 s leaves the position alone,
    // where false would send it back to 0.
    manager->PlaySound(Effect::CrystalDestroy, true);
    host.StepSeconds(0.4);
    manager->PlaySound(Effect::CrystalDestroy, true);
    EXPECT_NEAR(crystal->time(), 0.4f, 0.02f);
    // 0.4 s plus 0.7 s is 1.1 s, past the end of the 1.0 s clip.
    host.StepSeconds(0.7);
    ASSERT_FALSE(crystal->isPlaying());
    manager->PlaySound(Effect::CrystalDestroy, true);
    EXPECT_TRUE(crystal->isPlaying());
    EXPECT_NEAR(crystal->time(), 0.0f, 1e-6f);
}

TEST_F(AudioManagerTest, StopSoundStopsAPlayingEffect) {
    AudioManager* manager = MakeStandard();
    // The looping effect does not end by itself, so the silence below must come from StopSound.
    manager->PlaySound(Effect::EngineIdle, false);
    host.Step();
    manager->StopSound(Effect::EngineIdle);
    EXPECT_FALSE(manager->GetSource(Effect::EngineIdle)->isPlaying());
    manager->StopSound(Effect::EngineIdle); // stopping a silent effect is harmless
}

TEST_F(AudioManagerTest, MutedOutputDropsOneShotsButStartsLoopsThatAreHeardOnceSoundReturns) {
    AudioManager* manager = MakeStandard();
    manager->SetGlobalSoundState(false);
    EXPECT_TRUE(AudioListener::pause());

    // One-shots requested while muted are dropped, not queued, or they would all sound late when
    // the output returns. The loop is started anyway, since nobody asks for it again after
    // unmuting.
    manager->PlaySound(Effect::Coin, false);
    manager->PlayHitSound();
    manager->PlaySound(Effect::EngineIdle, false);
    EXPECT_FALSE(manager->GetSource(Effect::Coin)->isPlaying());
    EXPECT_FALSE(manager->GetSource(Effect::BreakableHit)->isPlaying());
    AudioSource* engineSound = manager->GetSource(Effect::EngineIdle);
    EXPECT_TRUE(engineSound->isPlaying());
    host.StepSeconds(0.5);
    // A paused listener freezes the position: the loop counts as playing, yet half a second of
    // frames leaves it at 0.
    EXPECT_FLOAT_EQ(engineSound->time(), 0.0f);
    EXPECT_FLOAT_EQ(Loudness(), 0.0f);

    manager->SetGlobalSoundState(true);
    EXPECT_FALSE(AudioListener::pause());
    // At 55 Hz a period is about 145 samples, so the 133 mixed ones contain at least one crest or
    // trough of the 0.5 amplitude tone, well above 0.1.
    EXPECT_GT(Loudness(), 0.1f);
    host.StepSeconds(0.25);
    EXPECT_GT(engineSound->time(), 0.2f);
}

TEST_F(AudioManagerTest, HitPitchClimbsWithQuickHitsAndStartsAgainAfterAPause) {
    AudioManager* manager = MakeStandard();
    AudioSource* hit = manager->GetSource(Effect::BreakableHit);
    // The first hit must reset this to 1.0 and not climb on to 1.31.
    hit->SetPitch(1.3f); // left high by an earlier series
    struct Hit {
        double after; // seconds since the previous hit
        float pitch;
    };
    // Each quick hit adds 0.01 and a long gap resets to 1.0. Gaps up to 0.35 s count as quick here
    // and 0.5 s does not: 0.1, 0.35 and 0.2 s in a row give 1.01, 1.02 and 1.03, though together
    // they last longer than the limit.
    const Hit hits[] = {{0.0, 1.0f},   {0.3, 1.01f}, {0.5, 1.0f}, {0.1, 1.01f},
                        {0.35, 1.02f}, {0.2, 1.03f}, {1.0, 1.0f}};
    for (const Hit& h : hits) {
        host.StepSeconds(h.after);
        manager->PlayHitSound();
        EXPECT_NEAR(hit->pitch(), h.pitch, 1e-5f) << "after " << h.after << " s";
        // The clip lasts 0.2 s, so a hit 0.1 s after another finds it still playing and must
        // restart it.
        EXPECT_TRUE(hit->isPlaying());
        EXPECT_FLOAT_EQ(hit->time(), 0.0f);
        // A hit stamps the time whether it climbs or resets, so the next gap is measured from the
        // latest hit and not from the start of the series.
        EXPECT_FLOAT_EQ(manager->lastHitSoundPlayTime, Time::time());
    }
}

TEST_F(AudioManagerTest, QuickHitsStopClimbingAtOneAndAHalf) {
    AudioManager* manager = MakeStandard();
    AudioSource* hit = manager->GetSource(Effect::BreakableHit);
    host.Step();
    // Fifty climbs of 0.01 go from 1.0 to 1.5, so sixty hits one frame apart would overshoot
    // without the cap. The check inside the loop also rules out a brief overshoot from float
    // rounding.
    for (int i = 0; i < 60; ++i) {
        manager->PlayHitSound();
        ASSERT_LE(hit->pitch(), 1.5f);
        host.Step();
    }
    EXPECT_FLOAT_EQ(hit->pitch(), 1.5f);
}

TEST_F(AudioManagerTest, PitchGlideTakesOneOverTheUpdateSpeedWhateverItsSize) {
    struct Case {
        float target;
        float speed;
    };
    // The speeds 2, 2, 4 and 1 give glides of 30, 30, 15 and 60 frames, for large and small
    // changes, up and down.
    const Case cases[] = {{1.2f, 2.0f}, {0.6f, 2.0f}, {1.4f, 4.0f}, {1.05f, 1.0f}};
    AudioManager* manager = MakeStandard();
    AudioSource* engineSound = manager->GetSource(Effect::EngineIdle);
    host.Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.target << " at " << c.speed);
        // The source is shared by the cases, so each has to start again from 1.0 for the expected
        // line to hold.
        engineSound->SetPitch(1.0f);
        // One step in the frame of the request, then one per frame: 60 / speed steps in all.
        const int frames = static_cast<int>(std::lround(60.0f / c.speed));
        manager->SetSoundPitch(Effect::EngineIdle, c.target, c.speed);
        EXPECT_TRUE(manager->soundPitchUpdateRoutine);
        // Four fifths of the glide. For target 1.2 at speed 2 this is step 24 of 30, where the
        // pitch should be 1.0 + 0.2 * 24 / 30 = 1.16. One frame fewer is stepped because the
        // request already made the first step.
        const int early = frames * 4 / 5;
        host.StepFrames(early - 1);
        EXPECT_NEAR(engineSound->pitch(), 1.0f + (c.target - 1.0f) * static_cast<float>(early) / frames,
                    1e-4f);
        // Stops one step short of the end, step 29 of 30 in the first case, to show that the glide
        // does not arrive early.
        host.StepFrames(frames - early - 1);
        EXPECT_NE(engineSound->pitch(), c.target);
        host.StepFrames(1);
        EXPECT_NEAR(engineSound->pitch(), c.target, 1e-5f);
        // Two spare frames let the routine finish; the pitch must then rest on the target and the
        // routine handle be empty.
        host.StepFrames(2);
        EXPECT_FLOAT_EQ(engineSound->pitch(), c.target);
        EXPECT_FALSE(manager->soundPitchUpdateRoutine);
    }
}

TEST_F(AudioManagerTest, SecondPitchRequestRestartsFromTheCurrentPitchWithANewDifference) {
    AudioManager* manager = MakeStandard();
    AudioSource* engineSound = manager->GetSource(Effect::EngineIdle);
    manager->SetSoundPitch(Effect::EngineIdle, 1.2f, 2.0f);
    // Half of the 0.5 s glide, so the pitch is near 1.1; the two asserts below make sure it was
    // caught midway.
    host.StepSeconds(0.25);
    const float reached = engineSound->pitch();
    ASSERT_GT(reached, 1.05f);
    ASSERT_LT(reached, 1.15f);

    // Back down: the whole remaining change again takes 0.5 s, and the first glide no longer pushes up.
    manager->SetSoundPitch(Effect::EngineIdle, 1.0f, 2.0f);
    float previous = engineSound->pitch();
    // The request's own step plus 24 frames make 25 of the 30 steps, so the pitch is still
    // falling. The 0.1 s after the loop adds six frames, enough to finish.
    for (int frame = 0; frame < 24; ++frame) {
        host.Step();
        ASSERT_LT(engineSound->pitch(), previous) << "frame " << frame;
        previous = engineSound->pitch();
    }
    EXPECT_GT(engineSound->pitch(), 1.0f);
    host.StepSeconds(0.1);
    EXPECT_FLOAT_EQ(engineSound->pitch(), 1.0f);
}

TEST_F(AudioManagerTest, OnePitchGlideServesAllEffects) {
    AudioManager* manager = MakeStandard();
    AudioSource* engineSound = manager->GetSource(Effect::EngineIdle);
    AudioSource* coin = manager->GetSource(Effect::Coin);
    manager->SetSoundPitch(Effect::EngineIdle, 1.2f, 2.0f);
    host.StepSeconds(0.1);
    const float halted = engineSound->pitch();
    // The coin's request takes over the single glide routine, so the engine sound stays at the
    // pitch it had reached instead of going on to 1.2.
    manager->SetSoundPitch(Effect::Coin, 0.8f, 2.0f);
    host.StepSeconds(1.0);
    EXPECT_FLOAT_EQ(engineSound->pitch(), halted);
    EXPECT_LT(halted, 1.2f);
    EXPECT_FLOAT_EQ(coin->pitch(), 0.8f);
}

TEST_F(AudioManagerTest, NonPositiveUpdateSpeedSetsThePitchAtOnce) {
    AudioManager* manager = MakeStandard();
    // One over the speed is no usable duration for zero or a negative value, so the target is set
    // inside the call, with no frame stepped and no routine started.
    manager->SetSoundPitch(Effect::EngineIdle, 1.2f, 0.0f);
    EXPECT_FLOAT_EQ(manager->GetSource(Effect::EngineIdle)->pitch(), 1.2f);
    EXPECT_FALSE(manager->soundPitchUpdateRoutine);
    manager->SetSoundPitch(Effect::EngineIdle, 0.9f, -3.0f);
    EXPECT_FLOAT_EQ(manager->GetSource(Effect::EngineIdle)->pitch(), 0.9f);
}

TEST_F(AudioManagerTest, SecondManagerRemovesItselfWithoutSources) {
    AudioManager* first = MakeStandard();
    AudioManager* second = Make({{.clip = Tone("Other", 0.2f), .soundType = Effect::Coin}});
    EXPECT_EQ(AudioManager::instance.Get(), first);
    // Read before any frame is stepped, while the second manager is marked for destruction but can
    // still be inspected. Its entry for Coin must not have created a source.
    EXPECT_TRUE(second->audioSourceDict.empty());
    EXPECT_TRUE(second->sceneObject().IsDestroyRequested());
}

} // namespace
