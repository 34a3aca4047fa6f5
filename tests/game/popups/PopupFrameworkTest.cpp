/*
 * Runs the popup framework on a headless engine and checks showing, hiding, draw order and timing,
 * together with the reward claim paid by a ticket or an ad. A test calls Build, adds popups of its
 * own if it needs them, steps one frame, then acts and advances simulated time between checks.
 * Some waits follow game time and others real time, and a time scale of 0 tells the two apart. The
 * fixture's pointers are null until Build has run.
 */
#include "engine/backend/HeadlessHost.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiDrawList.h"
#include "game/ads/AdsManager.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/hud/HudBuilder.h"
#include "game/popups/AdPassSequencePopup.h"
#include "game/popups/BasePopup.h"
#include "game/popups/PopupBuilder.h"
#include "game/popups/PopupManager.h"
#include "game/popups/PopupRenderOptimizer.h"
#include "game/popups/RewardClaim.h"
#include "game/popups/ToastMessagePopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace game;
using namespace game::AdsIntegration;

namespace {

// Each class instantiates its own BasePopup, so static state in the template is not shared between
// the two popups of a test.
class FirstPopup : public BasePopup<FirstPopup> {};
class SecondPopup : public BasePopup<SecondPopup> {};

/// A provider whose ads end as the test says, one frame after they were asked for.
class ScriptedProvider : public Component, public IAdsIntegrationProvider {
public:
    AdFinishedEvent finished;
    std::vector<AdRequest> shown;
    AdResult answer = AdResult::Success;

    AdFinishedEvent::Id AddAdFinishedHandler(IntegrationAdResultDelegate handler) override {
        return finished.Subscribe(std::move(handler));
    }
    void RemoveAdFinishedHandler(AdFinishedEvent::Id id) override { finished.Unsubscribe(id); }
    // Records the request, then raises the finished event inside this same call with the current
    // `answer`. A test therefore sets `answer` before it makes the claim.
    void ShowAd(const AdRequest& request) override {
        shown.push_back(request);
        finished.Invoke(request.adType, answer);
    }
    void SetBanner(bool) override {}
};

/// The popups of a stage over the HUD, in a headless context.
struct PopupFrameworkTest : ::testing::Test {
    HeadlessHost host;
    ToastMessagePopup* toast = nullptr;
    AdPassSequencePopup* pass = nullptr;
    PopupManager* manager = nullptr;
    ScriptedProvider* ads = nullptr;
    RectTransform* canvas = nullptr;

    // Call this once, before anything else in a test. The canvas is built before the toast and the
    // pass because both are parented to it. Without `withAds` the provider pointer stays null, so
    // only tests that pass true may read it.
    void Build(bool withAds = false) {
        Scene& scene = host.engine().activeScene();
        const Engine::AwakeBatch batch(host.engine());
        BuildHud(scene);
        canvas = &BuildPopupCanvas(scene);
        manager = BuildPopupManager(scene);
        toast = BuildToastPopup(scene, canvas->transform());
        pass = BuildAdPassPopup(scene, canvas->transform());
        if (withAds) {
            SceneObject* object = scene.Create("Ads");
            ads = object->AddComponent<ScriptedProvider>();
            object->AddComponent<AdsManager>(ads);
        }
    }
    // Adds P to the root of a new panel under the popup canvas, so Build must have set `canvas`.
    // Tests step a frame after adding and before they show the popup.
    template <class P> P* AddPopup(const char* name) {
        const Engine::AwakeBatch batch(host.engine());
        return BuildPopupPanel(host.engine().activeScene(), canvas->transform(), name)
            .root->AddComponent<P>();
    }
    ResourceController& Tickets() { return *ResourceManager::instance->GetResource(ResourceType::Ticket); }
    std::string ToastText() const { return toast->messageLabel->text(); }
};

TEST_F(PopupFrameworkTest, ASecondToastReplacesTheTextAtOnceAndHidesAfterItsOwnDuration) {
    Build();
    host.Step();
    toast->ShowAnimated("first", 3);
    EXPECT_TRUE(toast->isShown);
    host.StepSeconds(1);
    int hidden = 0;
    toast->PopupHiddenEvent.Subscribe([&] { ++hidden; });
    // This toast starts at 1 s with 2 s to run: still up at 2.9 s, gone at 3.1 s. The first one's
    // 3 s would run out at about the same moment, so the hidden count of exactly 1 also shows that
    // the replaced wait adds no second hide.
    toast->ShowAnimated("second", 2);
    EXPECT_EQ(ToastText(), "second");
    EXPECT_TRUE(toast->isShown);
    host.StepSeconds(1.9);
    EXPECT_TRUE(toast->isShown) << "the first toast's wait must not hide the second";
    EXPECT_EQ(hidden, 0) << "shown again without being hidden in between";
    host.StepSeconds(0.2);
    EXPECT_FALSE(toast->isShown);
    EXPECT_EQ(hidden, 1);
}

TEST_F(PopupFrameworkTest, ToastWaitsOnGameTime) {
    Build();
    host.Step();
    toast->ShowAnimated("paused", 1);
    // With the scale at 0 the next 2 s add no game time, so a wait of 1 s is still unspent. It
    // runs out only after the scale is back at 1.
    Time::SetTimeScale(0);
    host.StepSeconds(2);
    EXPECT_TRUE(toast->isShown);
    Time::SetTimeScale(1);
    host.StepSeconds(1.1);
    EXPECT_FALSE(toast->isShown);
}

// The checks fall at 0.2, 1.0, 2.0, 3.2, 3.3 and 3.45 s of real time, so changing one step shifts
// every later check. The popup is hidden before the sequence ends, so `isShown` being false
// doesn't mean that the sequence is over.
TEST_F(PopupFrameworkTest, AdPassSequenceRunsOnRealTimeWhileTheGameIsPaused) {
    Build();
    host.Step();
    Time::SetTimeScale(0);
    // Kept for the last check: the game clock must read the same after the whole sequence.
    const double gameTime = Time::timeAsDouble();
    pass->ShowSequence();
    EXPECT_TRUE(pass->isShown);
    // The ticket is whole before the burn starts, then burns away with ash rising.
    host.StepSeconds(0.2);
    EXPECT_FLOAT_EQ(pass->dissolveFX->factor(), 0);
    EXPECT_EQ(pass->ashFX->AliveCount(), 0);
    EXPECT_TRUE(pass->text->activeSelf());
    EXPECT_GT(pass->visibility->alpha.currentValue, 0.9f) << "the panel fades in on real time";
    host.StepSeconds(0.8);
    EXPECT_GT(pass->dissolveFX->factor(), 0.3f);
    EXPECT_LT(pass->dissolveFX->factor(), 1);
    EXPECT_GT(pass->ashFX->AliveCount(), 0);
    EXPECT_FLOAT_EQ(pass->bg->color().a, 1);
    // Past the burn: the text goes, the ash stops emitting, the background fades out.
    host.StepSeconds(1.0);
    EXPECT_FLOAT_EQ(pass->dissolveFX->factor(), 1);
    EXPECT_FALSE(pass->text->activeSelf());
    EXPECT_FALSE(pass->ashFX->isEmitting());
    EXPECT_TRUE(pass->isShown);
    host.StepSeconds(1.2); // 3.2 s in
    EXPECT_TRUE(pass->isShown);
    EXPECT_LT(pass->bg->color().a, 0.01f);
    host.StepSeconds(0.1); // 3.3 s: hidden, the closing wait still running
    EXPECT_FALSE(pass->isShown);
    EXPECT_TRUE(pass->isSequenceRunning());
    // Each wait begins on the frame after the last: a few frames late at most.
    host.StepSeconds(0.15); // 3.45 s
    EXPECT_FALSE(pass->isSequenceRunning());
    EXPECT_DOUBLE_EQ(Time::timeAsDouble(), gameTime) << "the game stayed paused throughout";
}

TEST_F(PopupFrameworkTest, ThePopupShownLastIsDrawnOnTopAndAnInvisibleOneIsNotDrawnAtAll) {
    Build();
    auto* first = AddPopup<FirstPopup>("First");
    auto* second = AddPopup<SecondPopup>("Second");
    host.Step();
    // Gives the position of the first draw item that belongs to the popup or its children, or -1
    // if it draws nothing. The list is rebuilt on each call, and a higher position is drawn later,
    // hence on top.
    const auto drawIndexOf = [](const Component& popup) {
        const std::vector<UiDrawItem> items = BuildUiDrawList();
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].source->sceneObject().transform().IsChildOf(popup.transform())) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    EXPECT_EQ(drawIndexOf(*first), -1);
    EXPECT_FALSE(first->GetComponent<Canvas>()->enabled()) << "a transparent popup's canvas is off";
    // Shown in the reverse of the order they were created in, so creation order alone can't put
    // First on top.
    second->Show();
    first->Show();
    host.StepSeconds(0.5);
    EXPECT_TRUE(first->GetComponent<Canvas>()->enabled());
    EXPECT_GT(drawIndexOf(*first), drawIndexOf(*second));
    // Showing a popup that is already open has to raise it again, and one frame is enough.
    second->Show();
    host.Step();
    EXPECT_GT(drawIndexOf(*second), drawIndexOf(*first));
    first->Hide();
    host.StepSeconds(1);
    EXPECT_EQ(drawIndexOf(*first), -1);
    EXPECT_TRUE(first->GetComponent<PopupRenderOptimizer>()->culled);
}

TEST_F(PopupFrameworkTest, HideAllHidesEveryPopupAndSignalsEvenTheOnesAlreadyHidden) {
    Build();
    auto* first = AddPopup<FirstPopup>("First");
    auto* second = AddPopup<SecondPopup>("Second");
    host.Step();
    int firstHidden = 0;
    int secondHidden = 0;
    // The second popup is never shown, yet its event fires as well. A listener can't take this
    // event as proof that the popup had been open.
    first->PopupHiddenEvent.Subscribe([&] { ++firstHidden; });
    second->PopupHiddenEvent.Subscribe([&] { ++secondHidden; });
    first->Show();
    manager->HideAllPopups();
    EXPECT_FALSE(first->isShown);
    EXPECT_EQ(firstHidden, 1);
    EXPECT_EQ(secondHidden, 1);
}

TEST_F(PopupFrameworkTest, ContentScalesInAndOutOnRealTime) {
    Build();
    auto* first = AddPopup<FirstPopup>("First");
    host.Step();
    Time::SetTimeScale(0);
    // The scale is animated on the last child of the popup's root, not on the root itself, so the
    // order of the children matters here.
    Transform& content = *first->transform().children().back();
    first->Show();
    // Show sets the scale to 0 within the call, before a frame has passed. At 0.25 s it is past 1,
    // and by 0.55 s it has settled at 1.
    EXPECT_FLOAT_EQ(content.localScale().x, 0);
    host.StepSeconds(0.25);
    EXPECT_GT(content.localScale().x, 1) << "the out-back ease overshoots";
    host.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(content.localScale().x, 1);
    first->Hide();
    host.StepSeconds(0.6);
    EXPECT_FLOAT_EQ(content.localScale().x, PopupUtilities::HIDDEN_SCALE);
}

TEST_F(PopupFrameworkTest, AClaimPaidByTicketGrantsAtOncePlaysThePassAndShowsNoAd) {
    Build(true);
    host.Step();
    Tickets().AddResource(1);
    int granted = 0;
    // The ticket path finishes inside the call: the grant has run, the ticket count is back at 0
    // and the pass is showing, all with no frame stepped.
    ClaimWithTicketOrAd("merge_popup", "failed", [&] { ++granted; });
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(Tickets().GetResource(), 0);
    EXPECT_TRUE(pass->isShown);
    EXPECT_TRUE(ads->shown.empty());
    // Without a ticket the next claim asks for a rewarded ad at its placement.
    ClaimWithTicketOrAd("merge_popup", "failed", [&] { ++granted; });
    host.StepFrames(2);
    ASSERT_EQ(ads->shown.size(), 1u);
    EXPECT_EQ(ads->shown[0].adType, AdType::Rewarded);
    EXPECT_EQ(ads->shown[0].placement, "merge_popup");
    // One grant came from the ticket and one from the ad, so neither claim granted twice.
    EXPECT_EQ(granted, 2);
}

TEST_F(PopupFrameworkTest, AFailedAdShowsItsToastForThreeSecondsAndGrantsNothing) {
    Build(true);
    host.Step();
    // Has to be set before the claim, because the provider answers from within ShowAd.
    ads->answer = AdResult::Fail;
    int granted = 0;
    int failed = 0;
    ClaimWithTicketOrAd(
        "piggy_bank", "Error displaying ad. Try again later!", [&] { ++granted; }, [&] { ++failed; });
    host.StepFrames(2);
    EXPECT_EQ(granted, 0);
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(toast->isShown);
    EXPECT_EQ(ToastText(), "Error displaying ad. Try again later!");
    EXPECT_FALSE(pass->isShown);
    // The two frames above have already used a little of the toast's time. It is still up at about
    // 2.9 s and gone by about 3.1 s, which brackets the 3 s.
    host.StepSeconds(2.9);
    EXPECT_TRUE(toast->isShown);
    host.StepSeconds(0.2);
    EXPECT_FALSE(toast->isShown);
}

} // namespace
