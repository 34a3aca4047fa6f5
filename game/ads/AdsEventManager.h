#pragma once

#include "game/ads/AdsManager.h"
#include "game/ads/AppLovinAdIntegrationProvider.h"
#include "game/toolkit/SingletonComponent.h"

#include <deque>
#include <mutex>
#include <string>

namespace game {

/// Turns the advertising facts into measurement events, on the ads manager's persistent object: every
/// result the ads manager has delivered, and every paid impression the mediation provider reports. Revenue
/// records may arrive off the main thread: they are queued and sent from the per-frame update.
class AdsEventManager : public SingletonComponent<AdsEventManager> {
public:
    /// A paid impression, as copied from the SDK's record.
    struct RevenueResultInfo {
        double revenue = 0;
        std::string precision{};
        std::string network{};
        std::string identifier{};
        std::string placement{};
        AppLovinAdIntegrationProvider::RevenueAdType adType =
            AppLovinAdIntegrationProvider::RevenueAdType::Banner;
    };

    /// `manager` on the same object; `mediation` the provider there when it is the mediation one (with the
    /// development provider no revenue is ever reported).
    AdsEventManager(AdsIntegration::AdsManager* manager, AppLovinAdIntegrationProvider* mediation);

    /// "Banner", "Interstitial", "Rewarded".
    static std::string RevenueAdTypeName(AppLovinAdIntegrationProvider::RevenueAdType type);
    /// Revenue records sent so far (for tests and tools).
    size_t revenueRecordsSent() const { return sent_; }

protected:
    void Awake() override;
    /// Sends every queued revenue record, oldest first.
    void Update() override;
    void OnDestroy() override;

private:
    void OnAdResultConfirmed(const AdsIntegration::AdRequest& request, AdsIntegration::AdResult result);
    /// Any thread: only queues the record.
    void OnAdRevenuePaid_ThreadUnsafe(const sdk::ads::AdInfo& adInfo,
                                      AppLovinAdIntegrationProvider::RevenueAdType adType);
    void SendRevenue(const RevenueResultInfo& info);

    AdsIntegration::AdsManager* manager_;
    AppLovinAdIntegrationProvider* mediation_;
    AdsIntegration::SharedEvent<const sdk::ads::AdInfo&, AppLovinAdIntegrationProvider::RevenueAdType>::Id
        revenueSubscription_ = 0;
    std::mutex mutex_;
    std::deque<RevenueResultInfo> revenueResults;
    size_t sent_ = 0;
};

} // namespace game
