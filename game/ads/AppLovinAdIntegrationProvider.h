#pragma once

#include "engine/core/Component.h"
#include "engine/routines/Routine.h"
#include "game/ads/AdsTypes.h"
#include "sdk/ads/MediationSdk.h"

#include <atomic>
#include <functional>
#include <string>

namespace game {

/// The production provider: drives the mediation SDK (the in-process stand-in, sdk::ads). It starts the
/// SDK when asked, keeps one interstitial and one rewarded ad loaded (retrying failed loads after 2, 4 ...
/// 64 s of game time), shows the banner at the bottom centre, decides a rewarded ad's result from the
/// SDK's reward signal with a REWARDED_TIMEOUT grace after the ad has closed, and passes valid revenue
/// records on.
///
/// The SDK's callbacks arrive on its own thread: they only set flags, raise the two thread-unsafe events
/// (whose subscribers only record) or ask the SDK for more; whatever needs the main thread (the start
/// callback, the retry timers, the reward waiter) is picked up by the next per-frame update.
class AppLovinAdIntegrationProvider : public engine::Component,
                                      public AdsIntegration::IAdsIntegrationProvider {
public:
    static constexpr float REWARDED_TIMEOUT = 2.0f;
    /// The longest wait between two load attempts: 2^6 seconds.
    static constexpr int MAX_RETRY_EXPONENT = 6;

    enum class RevenueAdType : int32_t { Banner = 0, Interstitial = 1, Rewarded = 2 };

    using SdkInitDelegate = std::function<void(const sdk::ads::SdkConfiguration& configuration)>;

    /// Raised, possibly off the main thread, for every paid impression with a valid revenue record.
    AdsIntegration::SharedEvent<const sdk::ads::AdInfo&, RevenueAdType> AdRevenuePaidEvent_ThreadUnsafe;
    AdsIntegration::AdFinishedEvent AdFinishedEvent_ThreadUnsafe;

    // Designer-set ad-unit identifiers, per platform and format.
    std::string androidInterstitialKey = "demolition-interstitial-android";
    std::string androidRewardedKey = "demolition-rewarded-android";
    std::string androidBannerKey = "demolition-banner-android";
    std::string iOSInterstitialKey = "demolition-interstitial-ios";
    std::string iOSRewardedKey = "demolition-rewarded-ios";
    std::string iosBannerKey = "demolition-banner-ios";
    /// Development build: the start also opens the mediation debugger.
    bool developmentBuild = false;

    /// The SDK the provider drives: the current engine context's stand-in.
    AppLovinAdIntegrationProvider();

    // --- The provider contract ---
    AdsIntegration::AdFinishedEvent::Id
    AddAdFinishedHandler(AdsIntegration::IntegrationAdResultDelegate handler) override;
    void RemoveAdFinishedHandler(AdsIntegration::AdFinishedEvent::Id id) override;
    void ShowAd(const AdsIntegration::AdRequest& request) override;
    void SetBanner(bool active) override;

    /// Starts the SDK; `callback` (may be empty) receives its configuration on the main thread once the
    /// start has finished, successfully or not.
    void StartSDK(SdkInitDelegate callback);
    void LoadInterstitial();
    void LoadRewarded();
    void LoadBanner();
    /// False for a negative revenue and for a precision that is absent, empty or "undefined".
    static bool IsAdRevenueValid(const sdk::ads::AdInfo& info);

    bool initialized() const { return initialized_; }
    int interstitialRetryCount() const { return interstitialRetryCount_; }
    int rewardedRetryCount() const { return rewardedRetryCount_; }
    /// Seconds a load waits after its n-th failure in a row: 2^min(n, 6).
    static double RetryDelay(int failures);
    sdk::ads::MediationSdk& mediation() const { return sdk_; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    // --- SDK callbacks (the SDK's thread) ---
    void OnSDKInitialized(const sdk::ads::SdkConfiguration& config);
    void OnLoadFailed(std::atomic<int>& retryCount, std::atomic<int>& retryWanted);
    void OnRevenuePaid(const sdk::ads::AdInfo& info, RevenueAdType type);
    /// Raises one result for the ad being shown of a type; later reports for it are duplicates.
    void Report(std::atomic<bool>& showing, AdsIntegration::AdType type, AdsIntegration::AdResult result);

    // --- Main thread ---
    engine::Routine RetryLoad(bool interstitial, double seconds);
    engine::Routine SignalWaiter();

    sdk::ads::MediationSdk& sdk_;
    std::string activeInterstitialKey;
    std::string activeRewardedKey;
    std::string activeBannerKey;
    SdkInitDelegate sdkInitCallback;

    std::atomic<bool> initialized_{false};
    std::atomic<bool> rewardedSignal{false};
    std::atomic<int> interstitialRetryCount_{0};
    std::atomic<int> rewardedRetryCount_{0};
    std::atomic<bool> interstitialShowing_{false};
    std::atomic<bool> rewardedShowing_{false};
    // Hand-over to the next update: the start's outcome, a retry to schedule (the failure count it waits
    // for), a closed rewarded ad to wait for.
    std::atomic<bool> initReported_{false};
    std::atomic<bool> initSucceeded_{false};
    std::atomic<int> interstitialRetryWanted_{0};
    std::atomic<int> rewardedRetryWanted_{0};
    std::atomic<bool> rewardedClosed_{false};
    engine::RoutineHandle interstitialRetry_{};
    engine::RoutineHandle rewardedRetry_{};
};

} // namespace game
