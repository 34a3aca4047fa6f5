#pragma once

#include "engine/core/Component.h"
#include "engine/routines/Routine.h"
#include "game/ads/AdsTypes.h"

namespace game {

/// A provider for development runs without any SDK (`--ads test`): it answers every request three frames
/// later with the result set for its type, and only logs banner requests.
class AdTestIntegration : public engine::Component, public AdsIntegration::IAdsIntegrationProvider {
public:
    /// Designer-set: the result reported for each type.
    AdsIntegration::AdResult interstitialResult = AdsIntegration::AdResult::Success;
    AdsIntegration::AdResult rewardedResult = AdsIntegration::AdResult::Success;

    AdsIntegration::AdFinishedEvent AdFinishedEvent_ThreadUnsafe;

    AdsIntegration::AdFinishedEvent::Id
    AddAdFinishedHandler(AdsIntegration::IntegrationAdResultDelegate handler) override;
    void RemoveAdFinishedHandler(AdsIntegration::AdFinishedEvent::Id id) override;
    void ShowAd(const AdsIntegration::AdRequest& request) override;
    void SetBanner(bool active) override;

private:
    engine::Routine AdRoutine(AdsIntegration::AdRequest request);
};

} // namespace game
