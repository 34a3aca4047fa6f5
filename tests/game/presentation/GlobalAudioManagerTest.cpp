/*
 * Tests GlobalAudioManager, which plays configured clips through one AudioSource, forwards or
 * backwards. Configurations go into a dictionary keyed by tag; Play takes either a tag, looked up
 * there, or a clip with a direction, and sets up the shared source. Because there is a single
 * source, its clip, pitch and time show what the latest call did. Error cases are read from a
 * LogCapture, which must be in place before the call that logs.
 */
#include "game/presentation/GlobalAudioManager.h"
#include "engine/audio/AudioSynth.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;
using game::GlobalAudioManager;
using Tag = GlobalAudioManager::ClipTag;

namespace {

std::shared_ptr<AudioClip> Tone(const char* name, float seconds) {
    return AudioSynth::Tone(name, {.duration = seconds}, 8000);
}

struct GlobalAudioManagerTest : ::testing::Test {
    HeadlessHost host;

    // The setup callback adds the source ahead of the manager and switches off play on awake, so
    // whatever plays was started by the manager. beforeCreation runs after the component is added
    // but before the game counts as running for it; withSource set to false leaves the manager
    // without a source.
    GlobalAudioManager* Make(std::vector<GlobalAudioManager::ClipConfig> configs,
                             const std::function<void(GlobalAudioManager&)>& beforeCreation = {},
                             bool withSource = true) {
        GlobalAudioManager* made = nullptr;
        Instantiate(Template{"GlobalAudio", [&](SceneObject& object) {
                                 if (withSource) {
                                     object.AddComponent<AudioSource>()->SetPlayOnAwake(false);
                                 }
                                 made = object.AddComponent<GlobalAudioManager>(std::move(configs));
                                 // Calling an empty std::function throws, so the default has to be
                                 // skipped.
                                 if (beforeCreation) {
                                     beforeCreation(*made);
                                 }
                             }});
        return made;
    }
};

TEST_F(GlobalAudioManagerTest, PlaysForwardsFromTheFirstSampleAndBackwardsFromTheLast) {
    auto tap = Tone("Tap", 0.5f);
    GlobalAudioManager* manager = Make({{.clip = tap, .tag = Tag::UI_Tap}});
    AudioSource* source = manager->source.Get();
    ASSERT_NE(source, nullptr);

    manager->Play(Tag::UI_Tap);
    EXPECT_EQ(source->clip(), tap);
    EXPECT_FLOAT_EQ(source->pitch(), 1.0f);
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    host.StepSeconds(0.1);
    EXPECT_NEAR(source->time(), 0.1f, 0.02f);

    // Backwards means pitch -1 with the position set to the clip's end, 0.5 s; after 0.1 s it
    // reads about 0.4. Starting at 0 would leave nothing to play in that direction.
    manager->Play(tap, true);
    EXPECT_FLOAT_EQ(source->pitch(), -1.0f);
    EXPECT_FLOAT_EQ(source->time(), 0.5f);
    host.StepSeconds(0.1);
    EXPECT_NEAR(source->time(), 0.4f, 0.02f);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(GlobalAudioManagerTest, LaterEntryOfATagReplacesTheEarlierOne) {
    auto reversed = Tone("Reversed", 0.3f);
    GlobalAudioManager* manager = Make({{.clip = Tone("First", 0.3f), .tag = Tag::UI_Tap},
                                        {.clip = reversed, .tag = Tag::UI_Tap, .reverse = true}});
    // One entry is left for the tag, and it carries the later clip together with its reverse flag,
    // hence the pitch of -1 below.
    ASSERT_EQ(manager->clipDict.size(), 1u);
    manager->Play(Tag::UI_Tap);
    EXPECT_EQ(manager->source->clip(), reversed);
    EXPECT_FLOAT_EQ(manager->source->pitch(), -1.0f);
}

TEST_F(GlobalAudioManagerTest, UnconfiguredTagMissingClipOrSourceIsAnError) {
    LogCapture log(LogLevel::Error);
    GlobalAudioManager* manager = Make({});
    manager->Play(Tag::UI_Tap);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GlobalAudioManager | no clip configured for UI_Tap"));
    manager->Play(nullptr, false);
    // One error per failed Play; creating a manager with an empty configuration logs none, or the
    // count would be higher.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_FALSE(manager->source->isPlaying());
    // The first manager is cleared away and a frame stepped, so the one without a source is made
    // in a scene of its own.
    Destroy(&manager->sceneObject());
    host.Step();

    GlobalAudioManager* silent = Make({{.clip = Tone("Tap", 0.2f), .tag = Tag::UI_Tap}}, {}, false);
    // Checked before Play, so this error has to come from creation. Its text is also the beginning
    // of the later one, which is why the second check looks for the longer message.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GlobalAudio has no audio source"));
    silent->Play(Tag::UI_Tap);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GlobalAudio has no audio source to play on"));
}

TEST_F(GlobalAudioManagerTest, PreviewPlaysOnlyOnceTheGameRuns) {
    LogCapture log(LogLevel::Warning);
    GlobalAudioManager* manager =
        Make({{.clip = Tone("Tap", 0.3f), .tag = Tag::UI_Tap}}, [](GlobalAudioManager& m) {
            // Ticked during setup, the switch gives a warning and is cleared at once; if it stayed
            // set, the preview could start later unasked.
            m.playPreview = true;
            m.OnValidate();
            EXPECT_FALSE(m.playPreview);
        });
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Preview only works in play mode."));
    EXPECT_FALSE(manager->source->isPlaying());

    // The same steps after creation do play. The warning count stays at 1, so the second
    // OnValidate took the other path.
    manager->playPreview = true;
    manager->OnValidate();
    EXPECT_FALSE(manager->playPreview);
    EXPECT_TRUE(manager->source->isPlaying());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);

    // Edits that do not tick the switch play nothing.
    manager->source->Stop();
    // The previous call cleared playPreview, so validating again has no preview to start.
    manager->OnValidate();
    EXPECT_FALSE(manager->source->isPlaying());
}

} // namespace
