/*
 * Drives the rate-us and settings popups on a headless host, stepping frames by hand and reading
 * back the time scale, the audio listener's pause and the stored state. Most tests build a
 * PopupStage over a temporary folder; opening a second stage on the same folder stands for a
 * restart, so the first must be gone by then. Buttons are pressed through their click event,
 * except in the last test, which builds a whole stage and sends touches through the input system.
 * The time scale and the listener's pause are static state, which is why the checks read them
 * without going through a popup.
 */
#include "game/settings/RateUsPopUp.h"
#include "game/settings/SettingsPopUp.h"

#include "engine/audio/AudioListener.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/files/FileSystem.h"
#include "engine/input/Input.h"
#include "engine/settings/StoredSettings.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/persistence/SaveUtility.h"
#include "game/popups/PopupBuilder.h"
#include "game/popups/PopupManager.h"
#include "game/popups/ToastMessagePopup.h"
#include "game/presentation/AudioManager.h"
#include "game/services/FirebaseManager.h"
#include "game/settings/SettingPopUpOpener.h"
#include "game/settings/SettingsBuilder.h"
#include "sdk/platform/StoreReview.h"
#include "tests/game/scenes/StageFixtures.h"
#include "tests/support/StageHarness.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;
using game::RateUsPopUp;
using game::SettingsPopUp;

namespace {

/// A stage's popups over a data folder: the popup canvas and manager, the toast, the rate-us and settings
/// popups, an audio manager, and (unless told) the remote-configuration manager with its values active.
struct PopupStage {
    // The delegated constructor runs to its end first, so its awake batch is closed and the popups
    // are awake before this first frame is stepped.
    PopupStage(const std::string& folder, bool withFirebase = true) : PopupStage(folder, withFirebase, 0) {
        host.Step();
    }
    // The unnamed int only tells this overload from the public-facing one above; its value is not
    // read. It builds the scene without stepping a frame.
    PopupStage(const std::string& folder, bool withFirebase, int)
        : host(HeadlessHostConfig{.dataFolder = folder}) {
        // As a stage is built: nothing wakes before every designer value is set.
        const Engine::AwakeBatch batch(host.engine());
        // The popup canvas comes before the three popups because each is built under its
        // transform. The batch lives to the end of this constructor, so the build order does not
        // decide what a component finds when it wakes.
        Scene& scene = host.engine().activeScene();
        if (withFirebase) {
            firebase = scene.Create("FirebaseManager")->AddComponent<game::FirebaseManager>();
        }
        scene.Create("AudioManager")->AddComponent<game::AudioManager>();
        RectTransform& canvas = game::BuildPopupCanvas(scene);
        game::BuildPopupManager(scene);
        toast = game::BuildToastPopup(scene, canvas.transform());
        rateUs = game::BuildRateUsPopup(scene, canvas.transform());
        settings = game::BuildSettingsPopup(scene, canvas.transform());
    }

    // Declared first, so it is built before the pointers below and destroyed after them. The
    // pointers are not owning: the scene objects belong to the host's engine.
    HeadlessHost host;
    game::FirebaseManager* firebase = nullptr;
    game::ToastMessagePopup* toast = nullptr;
    RateUsPopUp* rateUs = nullptr;
    SettingsPopUp* settings = nullptr;

    // Stands in for a finished fetch by setting the manager's flag directly. It needs a stage
    // built with the remote-configuration manager, as the pointer is null otherwise.
    void ActivateRemoteValues() { firebase->remoteValuesFetched = true; }
    /// Steps until the popup opens, at most `seconds` of game time.
    bool WaitUntilShown(double seconds) {
        // Seconds become frames at 60 per second, plus five spare: 2 seconds allow 125 frames. The
        // result is false when the popup has not opened by then.
        return host.StepUntil([this] { return rateUs->isShown; }, static_cast<int>(seconds * 60) + 5);
    }
    // Invokes the click event itself, so neither the button's position nor its interactable state
    // plays a part.
    static void Press(Button* button) { button->onClick.Invoke(); }
    // Finds the close button by its object's name among the popup's children, and gives null when
    // there is none.
    static Button* CloseOf(Component& popup) {
        for (Button* button : popup.sceneObject().GetComponentsInChildren<Button>(true)) {
            if (button->sceneObject().name() == "CloseButton") {
                return button;
            }
        }
        return nullptr;
    }
};

// --- Rate us ---

TEST(RateUsPopUp, OpensTheRemoteDelayAfterTheValuesArePausesTheGameAndIsNeverShownAgain) {
    test::TempFolder folder;
    {
        // The inner scope ends this stage before the next one opens the same folder, so the second
        // stage can know of the first only through what was stored.
        PopupStage s(folder.Path());
        s.host.StepSeconds(5);
        EXPECT_FALSE(s.rateUs->isShown); // the remote values are not active yet
        s.ActivateRemoteValues();
        // The wait is counted from the activation and not from the start of the stage: 5 seconds
        // have already passed. Closed after 179 seconds and open within about 2 more puts the
        // delay near 180 seconds.
        s.host.StepSeconds(179);
        EXPECT_FALSE(s.rateUs->isShown);
        ASSERT_TRUE(s.WaitUntilShown(2));
        // The popup stops game time while it is open, yet its button tween has to go on playing.
        EXPECT_EQ(Time::timeScale(), 0);
        EXPECT_TRUE(s.rateUs->buttonTween.IsPlaying());
        // Stored the moment it opens: leaving now does not ask again.
        EXPECT_EQ(Engine::Current().settings().GetInt(RateUsPopUp::SHOWN_KEY), 1);
    }
    PopupStage again(folder.Path());
    again.ActivateRemoteValues();
    // 200 seconds is well past the roughly 180 after which the first stage opened the popup, so
    // staying closed here is not a matter of being early. Nothing may be scheduled either.
    again.host.StepSeconds(200);
    EXPECT_FALSE(again.rateUs->isShown);
    EXPECT_FALSE(again.rateUs->scheduled());
}

TEST(RateUsPopUp, WithoutTheRemoteConfigurationItIsNotOffered) {
    test::TempFolder folder;
    // With false the stage has no remote-configuration manager, so there is no delay to wait for
    // and the popup must not even schedule itself.
    PopupStage s(folder.Path(), false);
    s.host.StepSeconds(200);
    EXPECT_FALSE(s.rateUs->isShown);
    EXPECT_FALSE(s.rateUs->scheduled());
}

TEST(RateUsPopUp, EveryWayOutRestoresTheTimeScaleToOne) {
    struct Way {
        const char* name;
        sdk::ReviewOutcome review;
        std::function<void(PopupStage&)> out;
        const char* toast; ///< the toast's text afterwards, or null for none
    };
    // Each row pairs the review outcome to configure with the action that leaves the popup. The
    // outcome matters to the three rows that press the rate button; the others close the popup
    // without starting a review.
    const std::vector<Way> ways{
        {"rated", sdk::ReviewOutcome::Ok,
         [](PopupStage& s) { PopupStage::Press(s.rateUs->rateUsButton.Get()); }, nullptr},
        {"review error", sdk::ReviewOutcome::Error,
         [](PopupStage& s) { PopupStage::Press(s.rateUs->rateUsButton.Get()); }, "PLAY_STORE_NOT_FOUND"},
        {"review sheet", sdk::ReviewOutcome::Ask,
         [](PopupStage& s) {
             // The outcome Ask brings up a sheet that waits for an answer. One frame after the
             // press it must exist, with the game still paused, and only pressing its button ends
             // the flow.
             PopupStage::Press(s.rateUs->rateUsButton.Get());
             s.host.Step();
             ASSERT_NE(sdk::StoreReview::SheetButton(false), nullptr);
             EXPECT_EQ(Time::timeScale(), 0); // still paused while the sheet is up
             PopupStage::Press(sdk::StoreReview::SheetButton(false));
         },
         nullptr},
        {"later", sdk::ReviewOutcome::Ok,
         [](PopupStage& s) { PopupStage::Press(PopupStage::CloseOf(*s.rateUs)); }, nullptr},
        {"hide all", sdk::ReviewOutcome::Ok,
         [](PopupStage&) { game::PopupManager::instance->HideAllPopups(); }, nullptr},
        {"stage gone", sdk::ReviewOutcome::Ok, [](PopupStage& s) { Destroy(&s.rateUs->sceneObject()); },
         nullptr},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        test::TempFolder folder;
        // A new folder and stage for each way, so the shown mark stored by one pass cannot reach
        // the next.
        PopupStage s(folder.Path());
        sdk::StoreReview::Get().configuredOutcome = way.review;
        // Another scale before it opened is not what comes back: the popup closes to 1.
        Time::SetTimeScale(0.5f);
        // The "stage gone" way destroys the popup's object. This reference tests false afterwards,
        // where the raw pointer in the stage would dangle.
        const Ref<RateUsPopUp> popup(s.rateUs);
        // Opened directly, without the remote delay. The pause is asserted first, since a popup
        // that had not stopped the time would make the check for 1 below mean little.
        s.rateUs->Show();
        ASSERT_EQ(Time::timeScale(), 0);
        way.out(s);
        // The result is read three frames after the way out, so a restoration that takes a frame
        // or two to arrive still counts.
        s.host.StepFrames(3);
        EXPECT_EQ(Time::timeScale(), 1);
        // Skipped for the destroyed popup. In the other ways the popup must be closed and its
        // tween ended, not left running on a hidden button.
        if (popup) {
            EXPECT_FALSE(popup->isShown);
            EXPECT_FALSE(popup->buttonTween.IsActive());
        }
        if (way.toast != nullptr) {
            EXPECT_TRUE(s.toast->isShown);
            EXPECT_EQ(s.toast->messageLabel->text(), way.toast);
        }
    }
}

// A finished review leaves the button not interactable, and the single press must have launched
// exactly one review flow.
TEST(RateUsPopUp, ItsButtonStaysOffOnceTapped) {
    test::TempFolder folder;
    PopupStage s(folder.Path());
    sdk::StoreReview::Get().configuredOutcome = sdk::ReviewOutcome::Ok;
    s.rateUs->Show();
    PopupStage::Press(s.rateUs->rateUsButton.Get());
    s.host.Step();
    EXPECT_FALSE(s.rateUs->rateUsButton->interactable);
    EXPECT_EQ(sdk::StoreReview::Get().flowsLaunched(), 1);
}

// --- Settings ---

TEST(SettingsPopUp, TheSoundStartsOnIsTurnedOffByAPressAndStaysOffAfterARestart) {
    test::TempFolder folder;
    {
        // The folder is empty, so this is a first start. The sound is on and the record is already
        // on disk before a press, which shows that the default is written at start-up.
        PopupStage s(folder.Path());
        EXPECT_FALSE(AudioListener::pause());
        EXPECT_TRUE(s.settings->soundOn());
        const std::optional<game::SoundData> first =
            game::SaveUtility::LoadFromDisk<game::SoundData>(SettingsPopUp::SOUND_VOLUME_STATE_DATA);
        ASSERT_TRUE(first.has_value());
        EXPECT_TRUE(first->soundVolumeState);

        // One press has to change four things together: the listener's pause, the popup's own
        // state, the record on disk and the sprite of the check.
        PopupStage::Press(s.settings->soundVolumeButton.Get());
        EXPECT_TRUE(AudioListener::pause());
        EXPECT_FALSE(s.settings->soundOn());
        EXPECT_FALSE(game::SaveUtility::LoadFromDisk<game::SoundData>(SettingsPopUp::SOUND_VOLUME_STATE_DATA)
                         ->soundVolumeState);
        EXPECT_EQ(s.settings->check->sprite, s.settings->offCheck);
    }
    // No button is pressed in this stage before the checks, so the pause and the off background
    // can only come from the saved record.
    PopupStage restarted(folder.Path());
    EXPECT_TRUE(AudioListener::pause());
    EXPECT_EQ(restarted.settings->bg->sprite, restarted.settings->offBg);
    // The check slides to its place, so its position is read after the whole move plus 0.05
    // seconds, which is three frames at 60 per second.
    restarted.host.StepSeconds(SettingsPopUp::CHECK_MOVE_SECONDS + 0.05);
    EXPECT_FLOAT_EQ(RectTransform::Of(restarted.settings->check->sceneObject()).anchoredPosition().x,
                    SettingsPopUp::CHECK_OFF_X);
    // And back on.
    PopupStage::Press(restarted.settings->soundVolumeButton.Get());
    EXPECT_FALSE(AudioListener::pause());
}

TEST(SettingsPopUp, ADamagedRecordMeansSoundOn) {
    test::TempFolder folder;
    {
        // A short-lived host provides the file system that plants the broken record. It is
        // destroyed at the end of the scope, before the stage under test starts on the same
        // folder.
        HeadlessHost host(HeadlessHostConfig{.dataFolder = folder.Path()});
        Engine::Current().files().WriteAllText(folder / "SoundVolume.pelko", "{not json");
    }
    // Text that does not parse must act like a missing record: start-up goes on and the sound is
    // on.
    PopupStage s(folder.Path());
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_TRUE(s.settings->soundOn());
}

TEST(SettingPopUpOpener, ATapOnTheHudButtonOpensTheSettings) {
    test::TempFolder folder;
    PopupStage s(folder.Path());
    // The opener goes on the same object as the button, after it. Nothing in the test connects the
    // two, so the opener itself has to subscribe to the click.
    SceneObject* buttonObject = SceneObject::Create("SettingsButton");
    auto* button = buttonObject->AddComponent<Button>();
    buttonObject->AddComponent<game::SettingPopUpOpener>();
    button->onClick.Invoke();
    EXPECT_TRUE(s.settings->isShown);
}

} // namespace

namespace {

// --- In a stage ---

TEST(SettingPopUpOpener, InAStageATapOnTheGearThroughTheTutorialsOverlayOpensTheSettings) {
    test::TempFolder folder;
    // Builds a small stage with the game's own installers, so the popups and the gear come from
    // the real stage set-up and not from PopupStage.
    game::test::StageHarness stage(game::test::SmallStage(), game::test::SmallCatalog(),
                                   game::GameStageInstallers(), {.dataFolder = folder.Path()});
    ASSERT_TRUE(stage.StepUntilReady());
    stage.host.StepFrames(2);
    ASSERT_TRUE(SettingsPopUp::instance);
    ASSERT_TRUE(RateUsPopUp::instance);
    SceneObject* gear = nullptr;
    // The gear is found by its object's name, and the assertion below stops the test if the stage
    // has none.
    for (Button* button : FindObjectsOfType<Button>(true)) {
        if (button->sceneObject().name() == "SettingsButton") {
            gear = &button->sceneObject();
        }
    }
    ASSERT_NE(gear, nullptr);
    // The touch goes to the middle of the gear on screen. A rectangle at x 100 with width 40 gives
    // 120, for instance.
    const Rect rect = RectTransform::Of(*gear).ScreenRect();
    const Vector2 centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
    // Press and release are stepped in separate frames, so the input system sees a full tap.
    // Unlike invoking the click event, this fails if something above the gear takes the touch.
    Input::InjectTouch(1, TouchPhase::Began, centre);
    stage.host.Step();
    Input::InjectTouch(1, TouchPhase::Ended, centre);
    stage.host.Step();
    EXPECT_TRUE(SettingsPopUp::instance->isShown);
}

} // namespace
