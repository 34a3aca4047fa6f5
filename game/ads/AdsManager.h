#pragma once

#include "engine/events/Event.h"
#include "game/ads/AdsTypes.h"
#include "game/toolkit/SingletonComponent.h"

#include <mutex>

namespace game::AdsIntegration {

/// The one front for advertisements, on the persistent ads object of the entry scene. Each request gets
/// exactly one result on the main thread: at once when refused (one of its type is in flight), otherwise
/// in the first per-frame update after the provider has reported; then every delivered result is
/// broadcast on `AdResultConfirmedEvent`, the interstitial's before the rewarded one's.
class AdsManager : public SingletonComponent<AdsManager> {
public:
    /// One per ad type: the request in flight and the result waiting for delivery.
    struct AdHandler {
        explicit AdHandler(AdType type) : adType(type) {}
        const AdType adType;
        AdRequest lastRequest{};
        AdResult lastResult = AdResult::Fail;
        bool shouldHandle = false;
        bool prepared = false;
        AdResultDelegate lastCallback{};
    };

    /// The provider the manager forwards to; it must sit on the manager's own object and outlive it.
    explicit AdsManager(IAdsIntegrationProvider* provider);

    /// Raised on the main thread after a result has been delivered to its caller.
    engine::Event<const AdRequest&, AdResult> AdResultConfirmedEvent;

    /// Asks for an ad; `callback` (may be empty) receives one result. Without an instance: Success at
    /// once.
    static void ShowAd(const AdRequest& request, AdResultDelegate callback);
    /// Shows or hides the banner; without an instance it logs that the request is ignored.
    static void SetBanner(bool active);
    /// Adds a handler bound to `owner` to the instance's AdResultConfirmedEvent; nothing without one.
    static void AddAdResultConfirmedCallback(const engine::Object* owner, AdResultConfirmedDelegate handler);
    /// Removes every handler of `owner` from it; nothing without an instance.
    static void RemoveAdResultConfirmedCallback(const engine::Object* owner);

    IAdsIntegrationProvider* provider() const { return provider_; }
    /// Whether a request of the type waits for its result.
    bool IsInFlight(AdType type) const;

protected:
    void Awake() override;
    /// Delivers the reported results: interstitial first.
    void Update() override;
    void OnDestroy() override;

private:
    /// From the provider, on any thread: records the result for the next update.
    void OnAdFinished_ThreadUnsafe(AdType adType, AdResult adResult);
    void ShowAdInternal(const AdRequest& request, AdResultDelegate callback);
    AdHandler& GetAdHandler(AdType type);
    void TryHandle(AdHandler& handler);

    IAdsIntegrationProvider* provider_;
    AdFinishedEvent::Id subscription_ = 0;
    mutable std::mutex mutex_;
    AdHandler interstitialHandler{AdType::Interstitial};
    AdHandler rewardedHandler{AdType::Rewarded};
};

} // namespace game::AdsIntegration
