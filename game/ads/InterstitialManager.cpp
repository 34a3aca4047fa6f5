/*
 * Times a stage's interstitials by comparing the game time since the last ad with a delay. Awake
 * starts the clock and subscribes to the ad provider, and the first OnEnable sets both delays and
 * registers for the fetched ones. Update then asks AdsManager for an ad, shows the countdown or
 * hides it. The provider's reports, which may come from another thread, reach Update through one
 * atomic flag; the answer to the manager's own request takes a separate path and raises
 * InterstitialShownEvent.
 */
#include "game/ads/InterstitialManager.h"

#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManager.h"
#include "game/services/FirebaseManager.h"
#include "game/services/RemoteConstants.h"
#include "game/toolkit/CanvasVisibilityController.h"
#include "game/tutorial/TutorialManager.h"

#include <fmt/format.h>

#include <variant>

namespace game {

using namespace AdsIntegration;

namespace {

// Gives the fallback both for a key without a default and for a default held as another type than
// double, since nothing is converted here.
double DefaultOf(std::string_view key, double fallback) {
    const RemoteDefaultValue* value = RemoteConstants::DefaultOf(key);
    return value != nullptr && std::holds_alternative<double>(*value) ? std::get<double>(*value) : fallback;
}

} // namespace

InterstitialManager::InterstitialManager(CanvasVisibilityController* visibility, engine::Text* timerText)
    : visibility(visibility), timerText(timerText) {}

void InterstitialManager::Awake() {
    SingletonComponent::Awake();
    if (IsStray()) {
        return;
    }
    // The first delay counts from here, so time spent in the tutorial is part of it.
    lastInterstitialTimestamp_ = engine::Time::timeAsDouble();
    if (AdsManager* ads = AdsManager::instance.Get()) {
        adsProvider = ads->provider();
        subscription_ = adsProvider->AddAdFinishedHandler(
            [this](AdType adType, AdResult adResult) { OnAdFinished(adType, adResult); });
    }
}

void InterstitialManager::OnEnable() {
    if (!firstEnable_ || IsStray()) {
        return;
    }
    // Enabling the object again must neither register a second fetch handler nor put the defaults
    // back over fetched delays.
    firstEnable_ = false;
    if (CanvasVisibilityController* panel = visibility.Get()) {
        panel->Hide();
    }
    // The defaults go in before the handler is registered, so they cannot overwrite what the
    // handler brings.
    initialDelay = static_cast<float>(DefaultOf(RemoteConstants::INTER_INIT_DELAY_KEY, 150));
    interstitialDelay = static_cast<float>(DefaultOf(RemoteConstants::INTER_DELAY_KEY, 90));
    // The handler may come after this stage has gone: it checks.
    const engine::Ref<InterstitialManager> self = this;
    FirebaseManager::RegisterRemoteFetchHandler(
        [self](FirebaseManager&) {
            if (InterstitialManager* manager = self.Get()) {
                manager->initialDelay = static_cast<float>(
                    FirebaseManager::GetRemoteValue(RemoteConstants::INTER_INIT_DELAY_KEY).DoubleValue());
                manager->interstitialDelay = static_cast<float>(
                    FirebaseManager::GetRemoteValue(RemoteConstants::INTER_DELAY_KEY).DoubleValue());
            }
        },
        this);
}

void InterstitialManager::OnDestroy() {
    // Returns once a report running on the SDK's thread is over: none reaches this manager afterwards.
    if (adsProvider != nullptr && subscription_ != 0) {
        adsProvider->RemoveAdFinishedHandler(subscription_);
        subscription_ = 0;
    }
}

void InterstitialManager::UpdateInterstitialTimestamp() {
    lastInterstitialTimestamp_ = engine::Time::timeAsDouble();
}

void InterstitialManager::Update() {
    // Nothing until the first-play tutorial is over; the clock keeps running meanwhile, so a long
    // tutorial is followed at once by the first interstitial, without a countdown.
    if (!TutorialManager::IsTutorialEnded()) {
        return;
    }
    const double now = engine::Time::timeAsDouble();
    // Reading and clearing are one atomic step. With a separate read and write, a report landing
    // between the two would be erased and the clock would not restart for it.
    if (adSucceeded_.exchange(false)) {
        lastInterstitialTimestamp_ = now; // an ad shown successfully, of any type, restarts the clock
    }
    const double delay = shownFirstInterstitial_ ? interstitialDelay : initialDelay;
    const double elapsed = now - lastInterstitialTimestamp_;
    CanvasVisibilityController* panel = visibility.Get();
    if (elapsed > delay) {
        shownFirstInterstitial_ = true;
        // The clock restarts at the request, not at its answer; otherwise the next frames would
        // ask again while the ad is pending. A request that fails therefore also waits a full
        // delay, and since the first-ad flag is already set, that is interstitialDelay.
        lastInterstitialTimestamp_ = now;
        if (panel != nullptr) {
            panel->Hide();
        }
        // The answer may come after this stage has gone: it checks.
        const engine::Ref<InterstitialManager> self = this;
        AdsManager::ShowAd({.adType = AdType::Interstitial, .placement = "ad_break"},
                           [self](AdResult result) {
                               if (InterstitialManager* manager = self.Get()) {
                                   manager->OnAdRequestResult(result);
                               }
                           });
    } else if (delay - elapsed < COUNTDOWN_SECONDS) {
        // The cast drops the fraction: with a delay of 90 and 86.3 s elapsed, 3.7 s remain and the
        // label reads 3. At exactly 5 s left the panel is still hidden, so the numbers run from 4
        // down to 0.
        if (panel != nullptr) {
            panel->Show();
        }
        if (engine::Text* text = timerText.Get()) {
            text->SetText(fmt::format("Ads in {}...", static_cast<int>(delay - elapsed)));
        }
    } else if (panel != nullptr) {
        // Also takes down a running countdown when another ad's success has just restarted the
        // clock.
        panel->Hide();
    }
}

void InterstitialManager::OnAdRequestResult(AdResult result) {
    if (result == AdResult::Success) {
        logger.Log("Invoking InterstitialShownEvent...");
        InterstitialShownEvent.Invoke();
    }
}

// May run off the main thread, so it touches neither the panel nor the timestamp. The type is
// ignored: a rewarded ad finished 80 s into a 90 s delay starts a new 90 s.
void InterstitialManager::OnAdFinished(AdType /*adType*/, AdResult adResult) {
    if (adResult == AdResult::Success) {
        adSucceeded_ = true;
    }
}

} // namespace game
