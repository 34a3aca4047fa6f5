/*
 * Forwards ad outcomes and paid impressions to the measurement services. Outcomes come from the
 * manager's confirmed event and are sent at once. Revenue comes from the mediation provider's
 * event, possibly on an SDK thread, so it is copied into a queue under `mutex_` and sent by the
 * next Update. Awake makes both subscriptions and OnDestroy ends the revenue one.
 */
#include "game/ads/AdsEventManager.h"

#include "engine/core/Assert.h"
#include "game/services/Analytics.h"
#include "game/services/FirebaseManager.h"
#include "sdk/analytics/DesignAnalytics.h"
#include "sdk/attribution/Attribution.h"

#include <fmt/format.h>

namespace game {

using namespace AdsIntegration;
using RevenueAdType = AppLovinAdIntegrationProvider::RevenueAdType;

AdsEventManager::AdsEventManager(AdsManager* manager, AppLovinAdIntegrationProvider* mediation)
    : manager_(manager), mediation_(mediation) {
    ENGINE_ASSERT(manager_ != nullptr, "the ad reporting needs the ads manager on its object");
}

void AdsEventManager::Awake() {
    SingletonComponent::Awake();
    // A stray instance subscribes to nothing and so reports nothing.
    if (IsStray()) {
        return;
    }
    manager_->AdResultConfirmedEvent.Subscribe(this, &AdsEventManager::OnAdResultConfirmed);
    if (mediation_ != nullptr) {
        // SharedEvent knows handlers by id and not by owner, so the id is kept for OnDestroy.
        revenueSubscription_ = mediation_->AdRevenuePaidEvent_ThreadUnsafe.Subscribe(
            [this](const sdk::ads::AdInfo& info, RevenueAdType type) {
                OnAdRevenuePaid_ThreadUnsafe(info, type);
            });
    }
}

void AdsEventManager::OnDestroy() {
    // Zero means not subscribed, as SharedEvent counts its ids from 1. Unsubscribe waits for a
    // raise in progress, so the lambda's `this` is not used once this returns.
    if (mediation_ != nullptr && revenueSubscription_ != 0) {
        mediation_->AdRevenuePaidEvent_ThreadUnsafe.Unsubscribe(revenueSubscription_);
        revenueSubscription_ = 0;
    }
}

std::string AdsEventManager::RevenueAdTypeName(RevenueAdType type) {
    switch (type) {
    case RevenueAdType::Banner:
        return "Banner";
    case RevenueAdType::Interstitial:
        return "Interstitial";
    case RevenueAdType::Rewarded:
        return "Rewarded";
    }
    return std::to_string(static_cast<int32_t>(type));
}

// Runs inside the manager's Update, after the requester's own callback. A rewarded request placed
// at "shop" that succeeded is logged as "adResult:Rewarded:Success:shop".
void AdsEventManager::OnAdResultConfirmed(const AdRequest& request, AdResult result) {
    Analytics::LogGenericEvent(fmt::format("adResult:{}:{}:{}", AdTypeName(request.adType),
                                           AdResultName(result), request.placement));
    using Design = sdk::DesignAnalytics;
    Design::Get().NewAdEvent(
        result == AdResult::Success ? Design::AdAction::RewardReceived : Design::AdAction::FailedShow,
        request.adType == AdType::Rewarded ? Design::AdType::RewardedVideo : Design::AdType::Interstitial,
        "max", request.placement);
    FirebaseManager::LogEvent("AdProcessed", {{"AdType", std::string(AdTypeName(request.adType))},
                                              {"AdResult", std::string(AdResultName(result))},
                                              {"AdPlacement", request.placement}});
}

void AdsEventManager::OnAdRevenuePaid_ThreadUnsafe(const sdk::ads::AdInfo& adInfo, RevenueAdType adType) {
    const std::lock_guard lock(mutex_);
    // Copies the fields because `adInfo` is only a reference handed to the callback, while the
    // record is read later, in Update.
    revenueResults.push_back({.revenue = adInfo.revenue,
                              .precision = adInfo.revenuePrecision.value_or(""),
                              .network = adInfo.networkName,
                              .identifier = adInfo.adUnitIdentifier,
                              .placement = adInfo.placement,
                              .adType = adType});
}

void AdsEventManager::Update() {
    // Takes the whole queue under the lock and sends after releasing it, so a thread adding a
    // record does not wait for the services. Records that arrive meanwhile go out in the next
    // update.
    std::deque<RevenueResultInfo> due;
    {
        const std::lock_guard lock(mutex_);
        due.swap(revenueResults);
    }
    for (const RevenueResultInfo& info : due) {
        SendRevenue(info);
    }
}

void AdsEventManager::SendRevenue(const RevenueResultInfo& info) {
    // Counted before the sends, so the number tells how many records were taken up here, not how
    // many the services accepted.
    ++sent_;
    sdk::Attribution::Get().TrackAdRevenue({.source = "applovin_max_sdk",
                                            .revenue = info.revenue,
                                            .currency = "USD",
                                            .adRevenueNetwork = info.network,
                                            .adRevenueUnit = info.identifier,
                                            .adRevenuePlacement = info.placement});
    FirebaseManager::LogEvent("adimpression", {{"Type", std::string(RevenueAdTypeName(info.adType))},
                                               {"Revenue", info.revenue},
                                               {"Network", info.network},
                                               {"Placement", info.placement}});
}

} // namespace game
