/*
 * Answers ad requests without any SDK. ShowAd only starts a routine, which waits, picks the
 * configured result and raises the finished event, so a subscriber hears the answer frames after
 * ShowAd has returned.
 */
#include "game/ads/AdTestIntegration.h"

#include "engine/log/Log.h"

namespace game {

using namespace AdsIntegration;

AdFinishedEvent::Id AdTestIntegration::AddAdFinishedHandler(IntegrationAdResultDelegate handler) {
    return AdFinishedEvent_ThreadUnsafe.Subscribe(std::move(handler));
}

void AdTestIntegration::RemoveAdFinishedHandler(AdFinishedEvent::Id id) {
    AdFinishedEvent_ThreadUnsafe.Unsubscribe(id);
}

void AdTestIntegration::ShowAd(const AdRequest& request) {
    StartRoutine(AdRoutine(request));
}

// Takes the request by value: the routine resumes after ShowAd has returned, when a reference to
// the caller's request could dangle.
engine::Routine AdTestIntegration::AdRoutine(AdRequest request) {
    engine::Log::Info("Ad request received: {}", AdTypeName(request.adType));
    co_await engine::WaitFrames(3);
    // Kept for a type that matches neither branch below.
    AdResult result = AdResult::Success;
    if (request.adType == AdType::Rewarded) {
        result = rewardedResult;
    } else if (request.adType == AdType::Interstitial) {
        result = interstitialResult;
    }
    engine::Log::Info("Ad finished with result: {} | {}", AdTypeName(request.adType), AdResultName(result));
    AdFinishedEvent_ThreadUnsafe.Invoke(request.adType, result);
}

void AdTestIntegration::SetBanner(bool active) {
    engine::Log::Info("banner is set as: {}", active ? "True" : "False");
}

} // namespace game
