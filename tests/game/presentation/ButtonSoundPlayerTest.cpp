/*
 * Clicks buttons in a headless scene and checks which AudioManager sound starts. A
 * ButtonSoundPlayer sits on a panel, finds the button on a child and picks an effect from its
 * button type; invoking onClick then leads through the player to the audio manager. The tests also
 * cover a missing button, a missing manager and a player removed before the click. The scene
 * decides whether a manager exists, so a test that expects sound creates one before clicking.
 */
#include "game/presentation/ButtonSoundPlayer.h"
#include "engine/audio/AudioSynth.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "engine/ui/Button.h"
#include "game/presentation/AudioManager.h"

#include <gtest/gtest.h>

using namespace engine;
using game::AudioManager;
using game::ButtonSoundPlayer;
using Effect = AudioManager::SoundEffectType;
using ButtonType = ButtonSoundPlayer::ButtonSoundType;

namespace {

struct ButtonSoundPlayerTest : ::testing::Test {
    HeadlessHost host;

    // Gives each of the three UI effects a source of its own, so a test can tell which one a click
    // started. The caller gets a pointer the scene owns.
    AudioManager* MakeAudio() {
        AudioManager* made = nullptr;
        std::vector<AudioManager::AudioData> data;
        for (Effect effect : {Effect::UI_Open, Effect::UI_Close, Effect::Upgrade}) {
            data.push_back(
                {.clip = AudioSynth::Tone("Click", {.duration = 0.2f}, 8000), .soundType = effect});
        }
        Instantiate(Template{"Audio", [&](SceneObject& object) {
                                 made = object.AddComponent<AudioManager>(std::move(data));
                             }});
        return made;
    }

    /// A panel with the player and, on a child, the button it serves.
    ButtonSoundPlayer* MakeButton(ButtonType type, Button** button) {
        // The child is added after the player within the same setup callback, so the player can
        // look for its button only once the callback is done. The button parameter is written
        // through and must not be null.
        ButtonSoundPlayer* made = nullptr;
        Instantiate(Template{"Panel", [&](SceneObject& object) {
                                 made = object.AddComponent<ButtonSoundPlayer>(type);
                                 SceneObject* child = SceneObject::Create("Button", &object.transform());
                                 *button = child->AddComponent<Button>();
                             }});
        return made;
    }
};

TEST_F(ButtonSoundPlayerTest, ClickPlaysTheSoundOfTheButtonsType) {
    struct Case {
        ButtonType type;
        Effect sound;
    };
    // The last case pins the fallback: 7 is none of the three types listed above it and must still
    // give the Upgrade sound.
    const Case cases[] = {{ButtonType::Open, Effect::UI_Open},
                          {ButtonType::Close, Effect::UI_Close},
                          {ButtonType::Upgrade, Effect::Upgrade},
                          {static_cast<ButtonType>(7), Effect::Upgrade}};
    AudioManager* audio = MakeAudio();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // No frame passes between cases, so the 0.2 s clip of the previous click would still count
        // as playing without this.
        for (const auto& [type, source] : audio->audioSourceDict) {
            source->Stop();
        }
        Button* button = nullptr;
        ButtonSoundPlayer* player = MakeButton(c.type, &button);
        EXPECT_EQ(player->soundType, c.sound);
        button->onClick.Invoke();
        // Going through all sources also proves that the click started no second sound.
        for (const auto& [type, source] : audio->audioSourceDict) {
            EXPECT_EQ(source->isPlaying(), type == c.sound) << AudioManager::SoundEffectName(type);
        }
    }
}

TEST_F(ButtonSoundPlayerTest, MissingButtonOrAudioManagerIsReportedWithoutSound) {
    LogCapture log(LogLevel::Warning);
    // Created directly with no button on it or below it, so the warning comes without a click or a
    // frame step.
    SceneObject::Create("Label")->AddComponent<ButtonSoundPlayer>(ButtonType::Close);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "ButtonSoundPlayer | Label has no button to give a sound"));

    Button* button = nullptr;
    MakeButton(ButtonType::Open, &button);
    // No MakeAudio call here, so the button is found but the click has no manager to go to. The
    // warning names the panel that holds the player, not the button.
    button->onClick.Invoke();
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "ButtonSoundPlayer | no AudioManager to play the click of Panel"));
}

TEST_F(ButtonSoundPlayerTest, RemovedPlayerNoLongerSoundsTheButton) {
    AudioManager* audio = MakeAudio();
    Button* button = nullptr;
    ButtonSoundPlayer* player = MakeButton(ButtonType::Open, &button);
    // Destroys just the component; the panel and its button live on. The removal is carried out by
    // the frame step, after which the click must no longer reach the player.
    Destroy(player);
    host.Step();
    button->onClick.Invoke();
    EXPECT_FALSE(audio->GetSource(Effect::UI_Open)->isPlaying());
}

} // namespace
