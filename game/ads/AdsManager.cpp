/*
 * Carries each ad request from its caller to the provider and the result back. ShowAd claims the
 * type's AdHandler by setting `prepared` and calls the provider; the provider's report, perhaps on
 * another thread, stores the result and sets `shouldHandle`; Update then frees the handler, runs
 * the callback and raises AdResultConfirmedEvent. Both handlers are guarded by `mutex_`, which is
 * not held while the provider, a callback or a listener runs.
 */
#include "game/ads/AdsManager.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"

#include <fmt/format.h>

namespace game::AdsIntegration {

std::string AdTypeName(AdType type) {
    switch (type) {
    case AdType::Interstitial:
        return "Interstitial";
    case AdType::Rewarded:
        return "Rewarded";
    }
    return std::to_string(static_cast<int32_t>(type));
}

std::string AdResultName(AdResult result) {
    switch (result) {
    case AdResult::Success:
        return "Success";
    case AdResult::Fail:
        return "Fail";
    }
    return std::to_string(static_cast<int32_t>(result));
}

void AdsLogger::Log(std::string_view message) {
    engine::Log::Info("AdsIntegration | {}", message);
}

AdsManager::AdsManager(IAdsIntegrationProvider* provider) : provider_(provider) {
    ENGINE_ASSERT(provider_ != nullptr, "the ads manager needs a provider on its object");
}

void AdsManager::Awake() {
    SingletonComponent::Awake();
    // A stray instance neither listens to the provider nor asks to outlive its scene.
    if (IsStray()) {
        return;
    }
    subscription_ = provider_->AddAdFinishedHandler(
        [this](AdType adType, AdResult adResult) { OnAdFinished_ThreadUnsafe(adType, adResult); });
    engine::DontDestroyOnLoad(&sceneObject());
}

void AdsManager::OnDestroy() {
    // Zero is no valid id, so an instance that never subscribed skips this. The removal returns
    // once no report is running, after which the captured `this` is no longer used.
    if (subscription_ != 0) {
        provider_->RemoveAdFinishedHandler(subscription_);
        subscription_ = 0;
    }
}

// --- Requests ---

void AdsManager::ShowAd(const AdRequest& request, AdResultDelegate callback) {
    AdsManager* manager = instance.Get();
    if (manager == nullptr) {
        AdsLogger::Log("AdsManager instance is null, assuming success.");
        // Runs inside the call, so callers must have their own state ready before they ask for an
        // ad.
        if (callback) {
            callback(AdResult::Success);
        }
        return;
    }
    manager->ShowAdInternal(request, std::move(callback));
}

void AdsManager::ShowAdInternal(const AdRequest& request, AdResultDelegate callback) {
    // Checking and claiming under one lock lets only one of two simultaneous requests of a type
    // through. The outcome leaves the block in `accepted` so that the rest runs unlocked: a
    // provider may report from inside its ShowAd, and that report locks the same non-recursive
    // mutex.
    bool accepted = false;
    {
        const std::lock_guard lock(mutex_);
        AdHandler& handler = GetAdHandler(request.adType);
        if (!handler.prepared) {
            handler.lastRequest = request;
            handler.lastCallback = std::move(callback);
            handler.prepared = true;
            accepted = true;
        }
    }
    if (!accepted) {
        // The request in flight is left alone; this one is answered at once and never broadcast.
        AdsLogger::Log("Ad is already processing, can't show it yet: " + AdTypeName(request.adType));
        if (callback) {
            callback(AdResult::Fail);
        }
        return;
    }
    // The handler is already claimed, so a report raised inside this call is recorded and not
    // dropped.
    provider_->ShowAd(request);
    AdsLogger::Log(
        fmt::format("Sent ad request to provider: {}, {}", AdTypeName(request.adType), request.placement));
}

// True from acceptance until Update takes the result, including the time after the provider has
// reported. The cast only reuses the non-const lookup; nothing is changed.
bool AdsManager::IsInFlight(AdType type) const {
    const std::lock_guard lock(mutex_);
    return const_cast<AdsManager*>(this)->GetAdHandler(type).prepared;
}

// Returns a reference into state shared between threads: callers must hold `mutex_` while they use
// it. A type other than Rewarded maps to the interstitial handler.
AdsManager::AdHandler& AdsManager::GetAdHandler(AdType type) {
    return type == AdType::Rewarded ? rewardedHandler : interstitialHandler;
}

// --- Results ---

void AdsManager::OnAdFinished_ThreadUnsafe(AdType adType, AdResult adResult) {
    const std::lock_guard lock(mutex_);
    AdHandler& handler = GetAdHandler(adType);
    if (!handler.prepared) {
        // A report for nothing in flight (a duplicate, or one for a request already answered) would pass
        // an earlier request off as answered twice; each request gets one result.
        AdsLogger::Log(fmt::format("Ad result without a request in flight, dropped: {}, {}",
                                   AdTypeName(adType), AdResultName(adResult)));
        return;
    }
    // A second report before the next update overwrites the first.
    handler.lastResult = adResult;
    // `prepared` stays set, so a new request of this type is refused until Update has taken this
    // result.
    handler.shouldHandle = true;
}

void AdsManager::Update() {
    // The order shows when callbacks ask again: an interstitial's callback that requests a
    // rewarded ad which fails at once gets that result in this same update, while the reverse case
    // waits for the next one.
    TryHandle(interstitialHandler);
    TryHandle(rewardedHandler);
}

void AdsManager::TryHandle(AdHandler& handler) {
    AdRequest request;
    AdResult result = AdResult::Fail;
    AdResultDelegate callback;
    {
        const std::lock_guard lock(mutex_);
        if (!handler.shouldHandle) {
            return;
        }
        // Freed before the callback runs, so the callback may request the next ad of the same type
        // without being refused. Such a request overwrites `lastRequest`, which is why the
        // broadcast below uses a copy taken here.
        handler.shouldHandle = false;
        handler.prepared = false;
        request = handler.lastRequest;
        result = handler.lastResult;
        // Leaves the handler's callback empty, so it cannot run for a later result.
        callback = std::exchange(handler.lastCallback, nullptr);
    }
    if (callback) {
        callback(result);
    }
    AdsLogger::Log(
        fmt::format("Ad result handled: {}, {}", AdTypeName(handler.adType), AdResultName(result)));
    AdResultConfirmedEvent.Invoke(request, result);
}

// --- Banner and listeners ---

void AdsManager::SetBanner(bool active) {
    AdsManager* manager = instance.Get();
    if (manager == nullptr) {
        AdsLogger::Log("AdsManager instance is null, ignoring banner request.");
        return;
    }
    // Goes straight to the provider: a banner takes no handler, has no result and is not
    // broadcast.
    manager->provider_->SetBanner(active);
}

void AdsManager::AddAdResultConfirmedCallback(const engine::Object* owner,
                                              AdResultConfirmedDelegate handler) {
    // A listener added while there is no instance is not remembered; it has to be added again once
    // one exists.
    if (AdsManager* manager = instance.Get()) {
        manager->AdResultConfirmedEvent.Subscribe(owner, std::move(handler));
    }
}

void AdsManager::RemoveAdResultConfirmedCallback(const engine::Object* owner) {
    if (AdsManager* manager = instance.Get()) {
        manager->AdResultConfirmedEvent.UnsubscribeAll(owner);
    }
}

} // namespace game::AdsIntegration
