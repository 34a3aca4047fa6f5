#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/AdTestIntegration.h"
#include "game/ads/AdsBuilder.h"
#include "game/ads/AdsEventManager.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AppLovinAdIntegrationProvider.h"
#include "game/ads/InterstitialManager.h"
#include "game/tutorial/TutorialManager.h"
#include "sdk/ads/MediationSdk.h"
#include "sdk/ads/TestAdViews.h"

#include "sdk/analytics/DesignAnalytics.h"
#include "sdk/attribution/Attribution.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace game;
using namespace game::AdsIntegration;
using sdk::ads::MediationConfig;

namespace {

/// Ads that always fill at once, with one network; a test changes what it is about.
MediationConfig InstantAds() {
    MediationConfig config = sdk::ads::BuiltInMediationConfig();
    config.initLatency = {0, 0};
    for (sdk::ads::FormatConfig* format : {&config.interstitial, &config.rewarded, &config.banner}) {
        format->fillRate = 1;
        format->loadLatency = {0, 0};
        format->displayFailureChance = 0;
        format->networks = {{"TestNet", 0.01, "exact"}};
    }
    config.rewarded.length = 4;
    config.rewarded.closableAfter = 1;
    config.rewarded.rewardDelay = {0, 0};
    return config;
}

/// The persistent ads object on the mediation stand-in, started, on a fixed seed in lockstep.
struct MediationAdsTest : ::testing::Test {
    HeadlessHost host;
    AdsObjects ads;

    void Start(MediationConfig config) {
        sdk::ads::Mediation::Install(host.engine(), std::move(config), 7).SetLockstep(true);
        ads = BuildAdsObject(host.engine().activeScene(), AdsProviderKind::Mediation, false);
        ads.mediation->StartSDK({});
        host.StepFrames(3);
    }
    sdk::ads::MediationSdk& sdk() { return ads.mediation->mediation(); }
    /// Runs until an ad is on the screen; null after `maxFrames`.
    sdk::ads::TestAdOverlay* WaitForAd(int maxFrames = 30) {
        host.StepUntil([&] { return sdk().showingAd() != nullptr; }, maxFrames);
        return sdk().showingAd();
    }
};

TEST_F(MediationAdsTest, RequestsOfTheStandInGetOneResultEachInOrder) {
    MediationConfig config = InstantAds();
    config.interstitial.fillRate = 0.6f;
    config.interstitial.displayFailureChance = 0.2f;
    Start(config);
    std::vector<std::string> results;
    ads.manager->AdResultConfirmedEvent.Subscribe(
        ads.manager.Get(), [&](const AdRequest& request, AdResult) { results.push_back(request.placement); });
    int answered = 0;
    for (int i = 0; i < 40; ++i) {
        AdsManager::ShowAd({AdType::Interstitial, "ad_" + std::to_string(i)}, [&](AdResult) { ++answered; });
        host.StepUntil([&] { return !ads.manager->IsInFlight(AdType::Interstitial); }, 60);
        if (sdk::ads::TestAdOverlay* ad = sdk().showingAd()) {
            ad->Close();
        }
        host.StepFrames(2);
    }
    ASSERT_EQ(answered, 40);
    ASSERT_EQ(results.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(results[i], "ad_" + std::to_string(i));
    }
}

TEST_F(MediationAdsTest, ARequestBeforeTheStartHasFinishedFails) {
    sdk::ads::Mediation::Install(host.engine(), InstantAds(), 7).SetLockstep(true);
    ads = BuildAdsObject(host.engine().activeScene(), AdsProviderKind::Mediation, false);
    std::optional<AdResult> result;
    AdsManager::ShowAd({AdType::Rewarded, "piggy_bank"}, [&](AdResult r) { result = r; });
    host.Step();
    EXPECT_EQ(result, AdResult::Fail);
    EXPECT_EQ(sdk().dataProcessingOptions(), (std::vector<std::string>{"LDU"}));
}

// Failed loads wait 2, 4 ... 64 s of game time, then 64 s again; a load that succeeds makes the next
// failure wait 2 s. Every fall of the count to 0 is a success, every rise a failure.
TEST_F(MediationAdsTest, FailedLoadsBackOffUpTo64SecondsAndASuccessResetsTheWait) {
    MediationConfig config = InstantAds();
    config.interstitial.fillRate = 0;
    Start(config);
    std::vector<std::pair<double, int>> rises;
    int last = ads.mediation->interstitialRetryCount();
    rises.emplace_back(Time::timeAsDouble(), last);
    while (Time::timeAsDouble() < 400) {
        host.Step();
        if (const int now = ads.mediation->interstitialRetryCount(); now != last) {
            last = now;
            rises.emplace_back(Time::timeAsDouble(), now);
        }
    }
    const std::vector<int> expectedWaits{2, 4, 8, 16, 32, 64, 64, 64};
    ASSERT_GE(rises.size(), expectedWaits.size() + 1);
    for (size_t i = 0; i < expectedWaits.size(); ++i) {
        EXPECT_EQ(rises[i + 1].second, static_cast<int>(i) + 2);
        EXPECT_NEAR(rises[i + 1].first - rises[i].first, expectedWaits[i], 0.05) << "after failure " << i + 1;
    }
    EXPECT_EQ(AppLovinAdIntegrationProvider::RetryDelay(1), 2);
    EXPECT_EQ(AppLovinAdIntegrationProvider::RetryDelay(20), 64);
}

TEST_F(MediationAdsTest, ASuccessfulLoadStartsTheBackOffAgain) {
    MediationConfig config = InstantAds();
    config.interstitial.fillRate = 0.5f;
    Start(config);
    // Each ad shown is loaded again: failures and successes alternate by the seed's draws. The failures
    // after a success wait as the first ones did (2 s, then 4 s), not the 64 s reached before.
    double lastRise = 0;
    int last = 0;
    int checkedResets = 0;
    bool sawSuccess = false;
    for (int frame = 0; frame < 60 * 600 && checkedResets < 3; ++frame) {
        if (ads.mediation->mediation().IsInterstitialReady("demolition-interstitial-android") &&
            !ads.manager->IsInFlight(AdType::Interstitial)) {
            AdsManager::ShowAd({AdType::Interstitial, "ad_break"}, nullptr);
        }
        if (sdk::ads::TestAdOverlay* ad = sdk().showingAd()) {
            ad->Close();
        }
        host.Step();
        const int now = ads.mediation->interstitialRetryCount();
        if (now == last) {
            continue;
        }
        const double gap = Time::timeAsDouble() - lastRise;
        if (now == 0) {
            sawSuccess = true;
        } else if (gap > 0.5) {
            // A failure of a load the retry timer made (loads after a display or a close come at once).
            EXPECT_NEAR(gap, AppLovinAdIntegrationProvider::RetryDelay(now - 1), 0.05) << "failure " << now;
            if (sawSuccess) {
                // Counted from the success: one or two immediate failures, then 2 or 4 s, never 64.
                EXPECT_LE(now, 3);
                ++checkedResets;
                sawSuccess = false;
            }
        }
        lastRise = Time::timeAsDouble();
        last = now;
    }
    EXPECT_EQ(checkedResets, 3);
}

struct RewardCase {
    const char* name;
    float rewardDelay; // of the network's confirmation after the ad's end
    float closeAfter;  // seconds after the ad appeared
    AdResult expected;
};

// The rewarded ad plays 4 s; its confirmation may come after the close and still count within 2 s.
TEST(MediationRewardedAds, AnAdClosedWithinTheGraceGetsItsRewardAndOneClosedEarlyDoesNot) {
    const RewardCase cases[] = {
        {"signal before the close", 0.0f, 5.0f, AdResult::Success},
        {"signal 1 s after the close", 1.0f, 4.0f, AdResult::Success},
        {"signal later than the grace", 3.0f, 4.0f, AdResult::Fail},
        {"closed early", 0.0f, 2.0f, AdResult::Fail},
    };
    for (const RewardCase& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessHost fresh;
        MediationConfig config = InstantAds();
        config.rewarded.rewardDelay = {c.rewardDelay, c.rewardDelay};
        sdk::ads::Mediation::Install(fresh.engine(), config, 3).SetLockstep(true);
        AdsObjects built = BuildAdsObject(fresh.engine().activeScene(), AdsProviderKind::Mediation, false);
        built.mediation->StartSDK({});
        fresh.StepFrames(3);
        std::optional<AdResult> result;
        AdsManager::ShowAd({AdType::Rewarded, "merge_popup"}, [&](AdResult r) { result = r; });
        ASSERT_TRUE(fresh.StepUntil([&] { return built.mediation->mediation().showingAd() != nullptr; }, 10));
        sdk::ads::TestAdOverlay* ad = built.mediation->mediation().showingAd();
        EXPECT_NE(ad->countdownText().find("Reward in"), std::string::npos);
        fresh.StepSeconds(c.closeAfter);
        ASSERT_NE(ad->closeButton(), nullptr);
        EXPECT_TRUE(ad->closeButton()->sceneObject().activeInHierarchy());
        ad->Close();
        fresh.StepSeconds(3);
        EXPECT_EQ(result, c.expected);
    }
}

TEST(AdRevenue, ValidityFollowsTheRevenueAndItsPrecision) {
    const auto info = [](double revenue, std::optional<std::string> precision) {
        return sdk::ads::AdInfo{.revenue = revenue, .revenuePrecision = std::move(precision)};
    };
    EXPECT_TRUE(AppLovinAdIntegrationProvider::IsAdRevenueValid(info(0, "exact")));
    EXPECT_TRUE(AppLovinAdIntegrationProvider::IsAdRevenueValid(info(0.02, "estimated")));
    EXPECT_FALSE(AppLovinAdIntegrationProvider::IsAdRevenueValid(info(-0.01, "exact")));
    EXPECT_FALSE(AppLovinAdIntegrationProvider::IsAdRevenueValid(info(0.02, "undefined")));
    EXPECT_FALSE(AppLovinAdIntegrationProvider::IsAdRevenueValid(info(0.02, "")));
    EXPECT_FALSE(AppLovinAdIntegrationProvider::IsAdRevenueValid(info(0.02, std::nullopt)));
}

// Results are reported as generic events; revenue records of valid impressions are queued off the frame
// and sent in the next update, each once, in arrival order; invalid ones never arrive.
TEST_F(MediationAdsTest, TheReportingSendsEachResultAndEachValidRevenueRecordOnce) {
    MediationConfig config = InstantAds();
    config.rewarded.networks = {{"Undefined", 0.5, "undefined"}};
    Start(config);
    LogCapture log;
    AdsManager::ShowAd({AdType::Interstitial, "ad_break"}, nullptr);
    ASSERT_NE(WaitForAd(), nullptr);
    host.StepFrames(2);
    EXPECT_TRUE(log.Contains("adResult:Interstitial:Success:ad_break"));
    sdk().showingAd()->Close();
    host.StepFrames(2);
    AdsManager::ShowAd({AdType::Rewarded, "merge_popup"}, nullptr);
    ASSERT_NE(WaitForAd(), nullptr);
    host.StepSeconds(4.5);
    sdk().showingAd()->Close();
    host.StepFrames(5);
    EXPECT_TRUE(log.Contains("adResult:Rewarded:Success:merge_popup"));

    // One design-analytics ad event per confirmed result, as the player saw it.
    std::vector<std::pair<std::string, std::string>> adEvents;
    for (const auto& record : sdk::DesignAnalytics::Get().queue().Pending()) {
        if (record.value("category", "") == "ad") {
            adEvents.emplace_back(record.value("adType", ""), record.value("adPlacement", ""));
        }
    }
    EXPECT_EQ(adEvents, (std::vector<std::pair<std::string, std::string>>{{"Interstitial", "ad_break"},
                                                                          {"RewardedVideo", "merge_popup"}}));
    // The interstitial's revenue only: the rewarded network's precision makes its record invalid; the banner
    // is not shown in this test.
    std::vector<nlohmann::ordered_json> revenue;
    for (const auto& record : sdk::Attribution::Get().queue().Pending()) {
        if (record.value("name", "") == "ad_revenue") {
            revenue.push_back(record);
        }
    }
    ASSERT_EQ(revenue.size(), 1u);
    EXPECT_EQ(revenue[0].value("source", ""), "applovin_max_sdk");
    EXPECT_EQ(revenue[0].value("currency", ""), "USD");
    EXPECT_EQ(revenue[0].value("adNetwork", ""), "TestNet");
    EXPECT_EQ(revenue[0].value("placement", ""), "ad_break");
    EXPECT_DOUBLE_EQ(revenue[0].value("revenue", 0.0), 0.01);
    EXPECT_EQ(ads.reporting->revenueRecordsSent(), 1u);
}

TEST_F(MediationAdsTest, TheBannerShowsAtTheBottomCentreAndEachFillWhileShownPaysOnce) {
    Start(InstantAds());
    AdsManager::SetBanner(true);
    host.StepFrames(3);
    ASSERT_NE(sdk().bannerView(), nullptr);
    EXPECT_TRUE(sdk().bannerView()->visible());
    EXPECT_EQ(sdk().bannerView()->network(), "TestNet");
    EXPECT_EQ(ads.reporting->revenueRecordsSent(), 1u);
    host.StepSeconds(31); // one refresh
    EXPECT_EQ(ads.reporting->revenueRecordsSent(), 2u);
    AdsManager::SetBanner(false);
    host.StepFrames(2);
    EXPECT_FALSE(sdk().bannerView()->visible());
}

// --- The interstitial clock ---

struct InterstitialClockTest : ::testing::Test {
    HeadlessHost host;
    AdsObjects ads;
    InterstitialManager* clock = nullptr;
    std::vector<double> requests;
    LogCapture log;

    void Build(AdsProviderKind kind = AdsProviderKind::Test) {
        ads = BuildAdsObject(host.engine().activeScene(), kind, false);
        ads.manager->AdResultConfirmedEvent.Subscribe(ads.manager.Get(),
                                                      [this](const AdRequest& r, AdResult) {
                                                          if (r.placement == "ad_break") {
                                                              requests.push_back(Time::timeAsDouble());
                                                          }
                                                      });
        SceneObject* canvas = host.engine().activeScene().Create("Canvas");
        clock = BuildInterstitialManager(host.engine().activeScene(), canvas->transform(), "");
    }
    std::string Countdown() const { return clock->sceneObject().GetComponentInChildren<Text>(true)->text(); }
};

TEST_F(InterstitialClockTest, TheFirstInterstitialComesAfter150SecondsThenEvery90WithACountdown) {
    Build();
    const double start = Time::timeAsDouble();
    host.StepSeconds(145.5 - start);
    EXPECT_EQ(Countdown(), "Ads in 4...");
    host.StepSeconds(3.7);
    EXPECT_EQ(Countdown(), "Ads in 0...");
    host.StepSeconds(1);
    ASSERT_EQ(requests.size(), 1u);
    // The test provider answers three frames after the request; its success restarts the clock.
    EXPECT_NEAR(requests[0] - start, 150 + 4.0 / 60, 0.05);
    host.StepSeconds(2 * 90 + 1);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NEAR(requests[1] - requests[0], 90 + 4.0 / 60, 0.05);
    EXPECT_NEAR(requests[2] - requests[1], 90 + 4.0 / 60, 0.05);
    EXPECT_TRUE(log.Contains("InterstitialManager | Invoking InterstitialShownEvent..."));
}

TEST_F(InterstitialClockTest, ChangedDelaysAndARewardedSuccessMoveTheClock) {
    Build();
    // As the remote values do once active.
    clock->initialDelay = 20;
    clock->interstitialDelay = 3;
    host.StepSeconds(21);
    ASSERT_EQ(requests.size(), 1u);
    host.StepFrames(5);
    // With a delay of 3 s the countdown is up the whole time.
    EXPECT_EQ(Countdown().rfind("Ads in ", 0), 0u);
    clock->interstitialDelay = 90;
    host.StepSeconds(80);
    AdsManager::ShowAd({AdType::Rewarded, "piggy_bank"}, nullptr);
    const double rewardedAt = Time::timeAsDouble();
    host.StepSeconds(85);
    EXPECT_EQ(requests.size(), 1u);
    host.StepSeconds(10);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NEAR(requests[1] - rewardedAt, 90, 0.2);
}

TEST_F(InterstitialClockTest, NothingBeforeTheTutorialEndsThenTheFirstInterstitialAtOnceWithoutACountdown) {
    SceneObject* tutorial = host.engine().activeScene().Create("Tutorial");
    tutorial->AddComponent<game::TutorialManager>();
    Build();
    host.StepSeconds(200);
    EXPECT_TRUE(requests.empty());
    // No countdown ran while it waited.
    EXPECT_NE(Countdown().rfind("Ads in ", 0), 0u);
    Destroy(tutorial);
    host.StepFrames(10);
    ASSERT_EQ(requests.size(), 1u);
}

// The stage goes while its interstitial is on the screen: the answer, the SDK's later callbacks and the
// remote handler find no manager, and nothing runs on the dead one.
TEST_F(InterstitialClockTest, AStageDestroyedWhileItsAdIsShownGetsNothingRaisedOnIt) {
    sdk::ads::Mediation::Install(host.engine(), InstantAds(), 5).SetLockstep(true);
    Build(AdsProviderKind::Mediation);
    ads.mediation->StartSDK({});
    clock->initialDelay = 1;
    int shown = 0;
    clock->InterstitialShownEvent.Subscribe(clock, [&] { ++shown; });
    // The stage goes in the frame its manager asks: the answer comes in the next, to no manager.
    ASSERT_TRUE(host.StepUntil(
        [&] { return Time::timeAsDouble() - clock->lastInterstitialTimestamp() > 1 - 1.5 / 60; }, 200));
    engine::Destroy(&clock->sceneObject());
    host.Step();
    ASSERT_TRUE(ads.manager->IsInFlight(AdType::Interstitial));
    host.StepFrames(3);
    EXPECT_FALSE(InterstitialManager::instance);
    ASSERT_NE(ads.mediation->mediation().showingAd(), nullptr);
    ads.mediation->mediation().showingAd()->Close();
    host.StepFrames(3);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(ads.manager->IsInFlight(AdType::Interstitial));
}

} // namespace
