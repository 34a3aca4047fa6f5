/*
 * Loads and shows ads through the mediation SDK and turns its callbacks into finished and revenue
 * events. Awake sets the keys and callbacks and must come before StartSDK; the SDK's start report
 * then requests the first loads, and ShowAd shows a ready ad or reports Fail at once. Callbacks
 * leave work that needs the main thread in atomics, which Update turns into the start callback,
 * retry timers and the wait for a reward. A showing flag per format limits each shown ad to one
 * result.
 */
#include "game/ads/AppLovinAdIntegrationProvider.h"

#include "engine/time/Time.h"

#include <cmath>

namespace game {

using namespace AdsIntegration;

AppLovinAdIntegrationProvider::AppLovinAdIntegrationProvider() : sdk_(sdk::ads::Mediation::Get()) {}

void AppLovinAdIntegrationProvider::Awake() {
    // The game ships for Android first; an iOS build takes the iOS identifiers here.
    activeInterstitialKey = androidInterstitialKey;
    activeRewardedKey = androidRewardedKey;
    activeBannerKey = androidBannerKey;
    sdk_.SetDataProcessingOptions({"LDU"}, 0, 0);

    sdk::ads::MediationCallbacks callbacks;
    // This and the callbacks below capture `this`, so they must be withdrawn before the provider
    // goes; OnDestroy does that.
    callbacks.sdkInitialized = [this](const sdk::ads::SdkConfiguration& config) { OnSDKInitialized(config); };

    callbacks.interstitial.displayed = [this](const std::string&, const sdk::ads::AdInfo&) {
        // An interstitial counts as shown once it is on the screen.
        Report(interstitialShowing_, AdType::Interstitial, AdResult::Success);
        // Requests the next ad while this one is still on the screen; the close requests again.
        LoadInterstitial();
    };
    callbacks.interstitial.displayFailed = [this](const std::string&, const sdk::ads::ErrorInfo&,
                                                  const sdk::ads::AdInfo&) {
        Report(interstitialShowing_, AdType::Interstitial, AdResult::Fail);
        LoadInterstitial();
    };
    // Reports no result, because `displayed` or `displayFailed` has already done so.
    callbacks.interstitial.hidden = [this](const std::string&, const sdk::ads::AdInfo&) {
        LoadInterstitial();
    };
    callbacks.interstitial.loaded = [this](const std::string&, const sdk::ads::AdInfo&) {
        // Ends the run of failures, so the next failed load starts again from the shortest wait.
        interstitialRetryCount_ = 0;
    };
    callbacks.interstitial.loadFailed = [this](const std::string&, const sdk::ads::ErrorInfo&) {
        OnLoadFailed(interstitialRetryCount_, interstitialRetryWanted_);
    };
    callbacks.interstitial.revenuePaid = [this](const std::string&, const sdk::ads::AdInfo& info) {
        OnRevenuePaid(info, RevenueAdType::Interstitial);
    };

    callbacks.rewarded.rewardReceived = [this](const std::string&, const sdk::ads::AdInfo&) {
        // Only noted here, as it may come before or after the close; SignalWaiter turns it into
        // the result.
        rewardedSignal = true;
    };
    callbacks.rewarded.hidden = [this](const std::string&, const sdk::ads::AdInfo&) {
        // The result waits for the reward signal; only the first close of the ad shown counts.
        if (rewardedShowing_.load()) {
            // Picked up by Update, which starts SignalWaiter. `rewardedShowing_` stays set until
            // that routine reports.
            rewardedClosed_ = true;
        }
        LoadRewarded();
    };
    callbacks.rewarded.displayFailed = [this](const std::string&, const sdk::ads::ErrorInfo&,
                                              const sdk::ads::AdInfo&) {
        // Also clears the showing flag, so a close that follows for the same ad starts no wait.
        Report(rewardedShowing_, AdType::Rewarded, AdResult::Fail);
        LoadRewarded();
    };
    callbacks.rewarded.loaded = [this](const std::string&, const sdk::ads::AdInfo&) {
        rewardedRetryCount_ = 0;
    };
    callbacks.rewarded.loadFailed = [this](const std::string&, const sdk::ads::ErrorInfo&) {
        OnLoadFailed(rewardedRetryCount_, rewardedRetryWanted_);
    };
    callbacks.rewarded.revenuePaid = [this](const std::string&, const sdk::ads::AdInfo& info) {
        OnRevenuePaid(info, RevenueAdType::Rewarded);
    };
    // Revenue is all the banner reports: it is switched by SetBanner and answers no request.
    callbacks.banner.revenuePaid = [this](const std::string&, const sdk::ads::AdInfo& info) {
        OnRevenuePaid(info, RevenueAdType::Banner);
    };
    sdk_.SetCallbacks(std::move(callbacks));
}

void AppLovinAdIntegrationProvider::OnDestroy() {
    // Returns once no callback runs: nothing of this provider is called after it has gone.
    sdk_.SetCallbacks({});
}

// --- The provider contract ---

AdFinishedEvent::Id AppLovinAdIntegrationProvider::AddAdFinishedHandler(IntegrationAdResultDelegate handler) {
    return AdFinishedEvent_ThreadUnsafe.Subscribe(std::move(handler));
}

void AppLovinAdIntegrationProvider::RemoveAdFinishedHandler(AdFinishedEvent::Id id) {
    AdFinishedEvent_ThreadUnsafe.Unsubscribe(id);
}

void AppLovinAdIntegrationProvider::ShowAd(const AdRequest& request) {
    if (!initialized_) {
        // Answers inside the call. The manager has released its lock by then and delivers the Fail
        // in an update.
        AdFinishedEvent_ThreadUnsafe.Invoke(request.adType, AdResult::Fail);
        return;
    }
    switch (request.adType) {
    case AdType::Rewarded:
        if (sdk_.IsRewardedAdReady(activeRewardedKey)) {
            // Cleared first, or a signal left from an earlier ad would reward this one. Both flags
            // are set before the SDK call because its callbacks may arrive before it returns, and
            // Report drops a result while the showing flag is false.
            rewardedSignal = false;
            rewardedShowing_ = true;
            sdk_.ShowRewardedAd(activeRewardedKey, request.placement);
        } else {
            AdFinishedEvent_ThreadUnsafe.Invoke(AdType::Rewarded, AdResult::Fail);
        }
        break;
    case AdType::Interstitial:
        if (sdk_.IsInterstitialReady(activeInterstitialKey)) {
            // Set before the SDK call: a `displayed` callback that found it false would have its
            // Success dropped, and the request would stay in flight.
            interstitialShowing_ = true;
            sdk_.ShowInterstitial(activeInterstitialKey, request.placement);
        } else {
            AdFinishedEvent_ThreadUnsafe.Invoke(AdType::Interstitial, AdResult::Fail);
        }
        break;
    }
}

void AppLovinAdIntegrationProvider::SetBanner(bool active) {
    if (active) {
        sdk_.ShowBanner(activeBannerKey);
    } else {
        sdk_.HideBanner(activeBannerKey);
    }
}

// --- Start and loads ---

void AppLovinAdIntegrationProvider::StartSDK(SdkInitDelegate callback) {
    AdsLogger::Log("Begin AppLovin SDK Init.");
    // Stored before Initialize, as the outcome may arrive during that call. Update hands it over
    // later.
    sdkInitCallback = std::move(callback);
    sdk_.Initialize();
}

void AppLovinAdIntegrationProvider::OnSDKInitialized(const sdk::ads::SdkConfiguration& config) {
    // From here on ShowAd asks the SDK for a ready ad; while this is false it fails each request.
    initialized_ = config.isSuccessfullyInitialized;
    if (config.isSuccessfullyInitialized) {
        AdsLogger::Log("AppLovin SDK Init complete.");
        if (developmentBuild) {
            AdsLogger::Log("AppLovin SDK Debug mode on.");
            sdk_.ShowMediationDebugger();
        }
    } else {
        AdsLogger::Log("AppLovin init failed!!");
    }
    // Must be written before `initReported_`: Update takes that flag as the sign that this value
    // is ready.
    initSucceeded_ = config.isSuccessfullyInitialized;
    initReported_ = true;
    // Whatever the outcome: a failed start still tries, and its loads fail into the retry schedule.
    LoadInterstitial();
    LoadRewarded();
    LoadBanner();
}

void AppLovinAdIntegrationProvider::LoadInterstitial() {
    sdk_.LoadInterstitial(activeInterstitialKey);
}

void AppLovinAdIntegrationProvider::LoadRewarded() {
    sdk_.LoadRewardedAd(activeRewardedKey);
}

void AppLovinAdIntegrationProvider::LoadBanner() {
    sdk_.CreateBanner(activeBannerKey);
}

// Doubles the wait in seconds with each failure in a row: 1 gives 2, 2 gives 4, 3 gives 8, until
// MAX_RETRY_EXPONENT caps the exponent and the wait stops growing.
double AppLovinAdIntegrationProvider::RetryDelay(int failures) {
    return std::pow(2.0, std::min(failures, MAX_RETRY_EXPONENT));
}

void AppLovinAdIntegrationProvider::OnLoadFailed(std::atomic<int>& retryCount,
                                                 std::atomic<int>& retryWanted) {
    // Publishes the new count for Update, which owns the timers. If several loads fail between two
    // updates, a single timer is started, from the count found there.
    retryWanted = ++retryCount;
}

// --- Results and revenue ---

void AppLovinAdIntegrationProvider::Report(std::atomic<bool>& showing, AdType type, AdResult result) {
    // Reads and clears in one step, so when two callbacks race to report the same ad only one gets
    // through, and a report with no ad showing is ignored.
    if (showing.exchange(false)) {
        AdFinishedEvent_ThreadUnsafe.Invoke(type, result);
    }
}

void AppLovinAdIntegrationProvider::OnRevenuePaid(const sdk::ads::AdInfo& info, RevenueAdType type) {
    if (IsAdRevenueValid(info)) {
        AdRevenuePaidEvent_ThreadUnsafe.Invoke(info, type);
    }
}

// Passes a record only with a revenue of zero or more and a stated precision. A revenue of 0 with
// precision "exact" passes; -1, or a missing, empty or "undefined" precision, does not.
bool AppLovinAdIntegrationProvider::IsAdRevenueValid(const sdk::ads::AdInfo& info) {
    if (info.revenue < 0 || !info.revenuePrecision) {
        return false;
    }
    return !info.revenuePrecision->empty() && *info.revenuePrecision != "undefined";
}

// --- Main thread ---

void AppLovinAdIntegrationProvider::Update() {
    // The exchange comes first in the condition, so the flag is cleared even with no callback set,
    // and one start report gives at most one call.
    if (initReported_.exchange(false) && sdkInitCallback) {
        sdkInitCallback(sdk::ads::SdkConfiguration{.isSuccessfullyInitialized = initSucceeded_});
    }
    // One retry timer per format: a newer failure's wait replaces a pending one, so the waits follow the
    // count of failures in a row however many loads (after a display, after a close) failed meanwhile.
    if (const int failures = interstitialRetryWanted_.exchange(0); failures > 0) {
        // For example, the first failure starts a wait of 2 seconds; a second failure before it
        // ends stops that wait and starts one of 4, the cap permitting.
        StopRoutine(interstitialRetry_);
        interstitialRetry_ = StartRoutine(RetryLoad(true, RetryDelay(failures)));
    }
    if (const int failures = rewardedRetryWanted_.exchange(0); failures > 0) {
        StopRoutine(rewardedRetry_);
        rewardedRetry_ = StartRoutine(RetryLoad(false, RetryDelay(failures)));
    }
    // Consumed here so that one close starts one waiter. The wait spans frames and therefore runs
    // as a routine.
    if (rewardedClosed_.exchange(false)) {
        StartRoutine(SignalWaiter());
    }
}

// Loads the interstitial when `interstitial` is true, otherwise the rewarded ad. If that load
// fails too, its callback raises the count and Update starts the next wait, so the retries go on
// until a load succeeds.
engine::Routine AppLovinAdIntegrationProvider::RetryLoad(bool interstitial, double seconds) {
    co_await engine::WaitSeconds(seconds);
    if (interstitial) {
        LoadInterstitial();
    } else {
        LoadRewarded();
    }
}

engine::Routine AppLovinAdIntegrationProvider::SignalWaiter() {
    // The network's reward confirmation may come after the close: up to REWARDED_TIMEOUT of game time.
    float timer = 0;
    // A reward that came before the close skips the loop and is reported without waiting a frame.
    // The timer adds up frame times, so it stands still while deltaTime is 0.
    while (!rewardedSignal && timer <= REWARDED_TIMEOUT) {
        co_await engine::WaitFrames(1);
        timer += engine::Time::deltaTime();
    }
    // Reads the signal once more, so a reward that arrives during the last waited frame still
    // counts as Success.
    Report(rewardedShowing_, AdType::Rewarded, rewardedSignal ? AdResult::Success : AdResult::Fail);
}

} // namespace game
