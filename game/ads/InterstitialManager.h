#pragma once

#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "game/ads/AdsTypes.h"
#include "game/services/Logger.h"
#include "game/toolkit/SingletonComponent.h"

#include <atomic>

namespace engine {
class Text;
}

namespace game {

class CanvasVisibilityController;

/// Runs the interstitial clock of a stage: asks for an interstitial ("ad_break") each time the delay has
/// passed since the last one (or since the stage opened), the first after a longer initial delay, shows
/// "Ads in {0}..." during the last 5 seconds, and restarts the clock whenever any ad has been shown
/// successfully. Both delays are remote values. Not kept across scene loads.
class InterstitialManager : public SingletonComponent<InterstitialManager> {
public:
    static constexpr float COUNTDOWN_SECONDS = 5;

    /// The countdown panel's fade and its label, on this manager's object.
    InterstitialManager(CanvasVisibilityController* visibility, engine::Text* timerText);

    /// Raised after an interstitial this manager asked for has been delivered with Success.
    engine::Event<> InterstitialShownEvent;

    float interstitialDelay = 90;
    float initialDelay = 150;

    /// Restarts the clock at the current game time.
    void UpdateInterstitialTimestamp();

    bool shownFirstInterstitial() const { return shownFirstInterstitial_; }
    double lastInterstitialTimestamp() const { return lastInterstitialTimestamp_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    /// From the provider, possibly off the main thread: only records that the clock is to restart.
    void OnAdFinished(AdsIntegration::AdType adType, AdsIntegration::AdResult adResult);
    void OnAdRequestResult(AdsIntegration::AdResult result);

    engine::Ref<CanvasVisibilityController> visibility;
    engine::Ref<engine::Text> timerText;
    NamedLogger logger{"InterstitialManager"};
    AdsIntegration::IAdsIntegrationProvider* adsProvider = nullptr;
    AdsIntegration::AdFinishedEvent::Id subscription_ = 0;
    bool firstEnable_ = true;
    bool shownFirstInterstitial_ = false;
    double lastInterstitialTimestamp_ = 0;
    // Set by the provider's reports, which may come from the SDK's thread; the next update restarts the
    // clock.
    std::atomic<bool> adSucceeded_{false};
};

} // namespace game
