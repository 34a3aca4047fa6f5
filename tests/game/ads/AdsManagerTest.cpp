/*
 * Drives the ads manager with a provider under the test's control and records who hears about each
 * result, and when. A request goes through the static ShowAd to the provider, whose report is held
 * until the next update; then the request's own callback runs, followed by the broadcast. At most
 * one request per ad type may be in flight, and a second one fails immediately without a
 * broadcast. A test therefore asks, reports and steps the host, in that order.
 */
#include "game/ads/AdsManager.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "game/ads/AdTestIntegration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using namespace game;
using namespace game::AdsIntegration;

namespace {

/// A provider the test reports for, from inside ShowAd when asked to, or later by hand.
class ScriptedProvider : public Component, public IAdsIntegrationProvider {
public:
    // Tests invoke this directly to play the part of an ad that has finished.
    AdFinishedEvent finished;
    std::vector<AdRequest> shown;
    bool reportInsideShowAd = false;

    AdFinishedEvent::Id AddAdFinishedHandler(IntegrationAdResultDelegate handler) override {
        return finished.Subscribe(std::move(handler));
    }
    void RemoveAdFinishedHandler(AdFinishedEvent::Id id) override { finished.Unsubscribe(id); }
    void ShowAd(const AdRequest& request) override {
        // Recorded before any report, so tests can count which requests got past the manager.
        // Unless told to report here, the request stays in flight until the test invokes the
        // event.
        shown.push_back(request);
        if (reportInsideShowAd) {
            finished.Invoke(request.adType, AdResult::Success);
        }
    }
    void SetBanner(bool) override {}
};

struct AdsManagerTest : ::testing::Test {
    HeadlessHost host;
    ScriptedProvider* provider = nullptr;
    AdsManager* manager = nullptr;
    /// What reached the callbacks and the broadcast, in order.
    std::vector<std::string> seen;

    // Called by the tests themselves rather than in the constructor, because one test needs no
    // manager at all and another installs a different provider.
    void Build() {
        SceneObject* object = host.engine().activeScene().Create("Ads");
        provider = object->AddComponent<ScriptedProvider>();
        manager = object->AddComponent<AdsManager>(provider);
        // Writes into the same list as the request callbacks, so the order between the two kinds
        // of delivery can be checked.
        manager->AdResultConfirmedEvent.Subscribe(manager, [this](const AdRequest& request, AdResult result) {
            seen.push_back("confirmed " + request.placement + " " + AdResultName(result));
        });
    }
    // The name is captured by value because the returned callback runs after this function has
    // ended.
    AdResultDelegate Record(std::string name) {
        return [this, name](AdResult result) { seen.push_back(name + " " + AdResultName(result)); };
    }
};

TEST_F(AdsManagerTest, WithoutAnInstanceTheCallbackGetsSuccessBeforeShowAdReturns) {
    LogCapture log;
    std::optional<AdResult> result;
    AdsManager::ShowAd({.adType = AdType::Rewarded, .placement = "merge_popup"},
                       [&](AdResult r) { result = r; });
    // No host step comes before this check, so the answer must have arrived inside the call.
    EXPECT_EQ(result, AdResult::Success);
    EXPECT_TRUE(log.Contains("AdsIntegration | AdsManager instance is null, assuming success."));
}

TEST_F(AdsManagerTest, ASecondRequestOfATypeInFlightFailsAtOnceAndTheFirstIsDeliveredOnce) {
    Build();
    AdsManager::ShowAd({AdType::Rewarded, "first"}, Record("first"));
    AdsManager::ShowAd({AdType::Rewarded, "second"}, Record("second"));
    // The refusal arrives without a step, and only the first request reached the provider.
    EXPECT_EQ(seen, (std::vector<std::string>{"second Fail"}));
    EXPECT_EQ(provider->shown.size(), 1u);
    // A report twice before the update: the last one stands, delivered once.
    provider->finished.Invoke(AdType::Rewarded, AdResult::Fail);
    provider->finished.Invoke(AdType::Rewarded, AdResult::Success);
    host.Step();
    // A second step shows that the delivered result is not handed out again.
    host.Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"second Fail", "first Success", "confirmed first Success"}));
    EXPECT_FALSE(manager->IsInFlight(AdType::Rewarded));
}

TEST_F(AdsManagerTest, ResultsOfBothTypesReportedInOneFrameArriveInTheNextUpdateInterstitialFirst) {
    Build();
    AdsManager::ShowAd({AdType::Rewarded, "reward"}, Record("reward"));
    AdsManager::ShowAd({AdType::Interstitial, "ad_break"}, nullptr); // no callback: still broadcast
    provider->finished.Invoke(AdType::Rewarded, AdResult::Success);
    provider->finished.Invoke(AdType::Interstitial, AdResult::Fail);
    EXPECT_TRUE(seen.empty());
    host.Step();
    // The rewarded ad was both requested and reported first, yet the interstitial is delivered
    // first: the order is fixed by type, not by arrival.
    EXPECT_EQ(seen, (std::vector<std::string>{"confirmed ad_break Fail", "reward Success",
                                              "confirmed reward Success"}));
}

TEST_F(AdsManagerTest, AReportInsideShowAdIsStillDeliveredInTheNextUpdate) {
    Build();
    provider->reportInsideShowAd = true;
    AdsManager::ShowAd({AdType::Interstitial, "ad_break"}, Record("ad"));
    // Even an immediate report must wait, so a caller's callback does not run while its own ShowAd
    // call is still on the stack.
    EXPECT_TRUE(seen.empty());
    host.Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"ad Success", "confirmed ad_break Success"}));
}

TEST_F(AdsManagerTest, AReportWithNothingInFlightIsDroppedSoEachRequestHasOneResult) {
    Build();
    AdsManager::ShowAd({AdType::Interstitial, "ad_break"}, Record("ad"));
    provider->finished.Invoke(AdType::Interstitial, AdResult::Success);
    host.Step();
    // Late and duplicate reports of the same ad.
    provider->finished.Invoke(AdType::Interstitial, AdResult::Success);
    // No rewarded ad was requested at all, so this report has no request to answer.
    provider->finished.Invoke(AdType::Rewarded, AdResult::Fail);
    host.StepFrames(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"ad Success", "confirmed ad_break Success"}));
}

TEST_F(AdsManagerTest, ConfirmationCallbacksAreAddedAndRemovedByOwner) {
    Build();
    SceneObject* listener = host.engine().activeScene().Create("Listener");
    int confirmed = 0;
    AdsManager::AddAdResultConfirmedCallback(listener, [&](const AdRequest&, AdResult) { ++confirmed; });
    AdsManager::ShowAd({AdType::Interstitial, "a"}, nullptr);
    provider->finished.Invoke(AdType::Interstitial, AdResult::Success);
    host.Step();
    // Removal needs only the owner, not the callback itself. The second ad is still confirmed, but
    // the count stays at 1.
    AdsManager::RemoveAdResultConfirmedCallback(listener);
    AdsManager::ShowAd({AdType::Interstitial, "b"}, nullptr);
    provider->finished.Invoke(AdType::Interstitial, AdResult::Success);
    host.Step();
    EXPECT_EQ(confirmed, 1);
}

TEST_F(AdsManagerTest, TheTestIntegrationAnswersThreeFramesLaterWithItsDesignerSetResult) {
    SceneObject* object = host.engine().activeScene().Create("Ads");
    auto* test = object->AddComponent<AdTestIntegration>();
    // Set to Fail so the two answers can be told apart in the list below.
    test->rewardedResult = AdResult::Fail;
    object->AddComponent<AdsManager>(test);
    std::vector<AdResult> results;
    AdsManager::ShowAd({AdType::Rewarded, "piggy_bank"}, [&](AdResult r) { results.push_back(r); });
    AdsManager::ShowAd({AdType::Interstitial, "ad_break"}, [&](AdResult r) { results.push_back(r); });
    host.StepFrames(3);
    // Nothing may arrive within the first three frames; both answers must be in by the fifth,
    // again with the interstitial first.
    EXPECT_TRUE(results.empty());
    host.StepFrames(2);
    EXPECT_EQ(results, (std::vector<AdResult>{AdResult::Success, AdResult::Fail}));
}

// Reports from another thread while the main thread asks and delivers: every accepted request gets one
// result, every refused one its Fail, and nothing else arrives.
TEST_F(AdsManagerTest, StressReportsFromAnotherThreadGiveOneResultPerRequest) {
    Build();
    std::atomic<bool> stop{false};
    std::atomic<int> reports{0};
    // Alternates between the types and reports whether or not anything is in flight, so many
    // reports must be dropped. It reports only Success, which means that a Fail in a callback can
    // only be a refused request.
    std::thread sdk([&] {
        while (!stop) {
            provider->finished.Invoke(reports % 2 == 0 ? AdType::Interstitial : AdType::Rewarded,
                                      AdResult::Success);
            ++reports;
        }
    });
    int asked = 0;
    // Plain integers are enough here, since the callbacks run within ShowAd or Step on the test's
    // own thread.
    int answered = 0;
    int confirmed = 0;
    manager->AdResultConfirmedEvent.Subscribe(manager, [&](const AdRequest&, AdResult) { ++confirmed; });
    int refused = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        for (AdType type : {AdType::Interstitial, AdType::Rewarded}) {
            ++asked;
            AdsManager::ShowAd({type, "stress"}, [&](AdResult r) {
                ++answered;
                refused += r == AdResult::Fail ? 1 : 0;
            });
        }
        host.Step();
    }
    // The order matters: after the join no new report can come in, and the final step delivers one
    // that was still waiting. Only then are the counts stable.
    stop = true;
    sdk.join();
    host.Step();
    const int inFlight =
        (manager->IsInFlight(AdType::Interstitial) ? 1 : 0) + (manager->IsInFlight(AdType::Rewarded) ? 1 : 0);
    // 3000 frames with two types make 6000 requests. If one is still in flight at the end, exactly
    // 5999 must have been answered, counting refusals.
    EXPECT_EQ(answered + inFlight, asked);
    // Refused requests are answered but not broadcast, so they are subtracted.
    EXPECT_EQ(confirmed, answered - refused);
    // These last two checks make sure the run did real work, since the sums above would also hold
    // if every request had been refused or left waiting.
    EXPECT_GT(confirmed, 0);
    EXPECT_GT(reports.load(), 1000);
}

} // namespace
