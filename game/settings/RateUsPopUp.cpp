/*
 * Runs the one-time invitation to rate the game, from its scheduling to its closing. Start
 * launches Invite, which waits for the remote values, then the delay, then a moment without an ad
 * in flight, before it calls Show and stores that the player was asked. A tap on the button
 * launches Review, which goes through the store's two steps and finishes with Hide. Show stops the
 * game clock and Hide or OnDestroy sets it going again, so nothing that must move while the popup
 * is open may run on scaled time.
 */
#include "game/settings/RateUsPopUp.h"

#include "game/ads/AdsManager.h"

#include "engine/core/Engine.h"
#include "engine/settings/StoredSettings.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/popups/ToastMessagePopup.h"
#include "game/services/FirebaseManager.h"
#include "game/services/Logger.h"
#include "game/services/RemoteConstants.h"
#include "sdk/platform/StoreReview.h"

#include <memory>
#include <string>

namespace game {

namespace {

const NamedLogger LOG("RateUsPopUp");

engine::StoredSettings& Settings() {
    return engine::Engine::Current().settings();
}

} // namespace

void RateUsPopUp::Awake() {
    BasePopup::Awake();
    if (IsStray()) {
        return;
    }
    if (engine::Button* button = rateUsButton.Get()) {
        button->onClick.Subscribe(this, [this] { OnTapRateUs(); });
    }
}

void RateUsPopUp::Start() {
    BasePopup::Start();
    if (IsStray()) {
        return;
    }
    StartRoutine(Invite());
}

void RateUsPopUp::OnDestroy() {
    // The time scale is touched only if this popup is open; otherwise its unloading could end a
    // pause set by something else.
    if (isShown) {
        engine::Time::SetTimeScale(1);
    }
    // The pulse loops without end, so it has to be stopped here or it would outlast the button it
    // scales.
    buttonTween.Kill();
}

engine::Routine RateUsPopUp::Invite() {
    if (Settings().GetInt(SHOWN_KEY, 0) == 1) {
        co_return;
    }
    // The services manager lives in the entry scene: it may go first, with the run.
    const engine::Ref<FirebaseManager> services = FirebaseManager::instance;
    if (!services) {
        co_return;
    }
    scheduled_ = true;
    // The pointer leads to the Ref in this routine's frame, not to the manager. The Ref is asked
    // again at each check, so a manager destroyed during the wait ends it instead of leaving a
    // dangling pointer.
    const engine::Ref<FirebaseManager>* watched = &services;
    co_await engine::WaitUntil([watched] {
        const FirebaseManager* manager = watched->Get();
        return manager == nullptr || manager->remoteValuesFetched;
    });
    // The wait ends either because the values came or because the manager went; in the second case
    // the invitation is dropped without being marked as shown, so a later stage can try again.
    if (!services) {
        scheduled_ = false;
        co_return;
    }
    co_await engine::WaitFrames(1);
    const double delay = FirebaseManager::GetRemoteValue(RemoteConstants::RATE_US_DELAY_KEY).DoubleValue();
    // A remote delay of zero or less means no wait: -5 gives 0, while 180 stays 180.
    co_await engine::WaitSeconds(delay > 0 ? delay : 0);
    // Not over an ad: the popup stops the game's clock, which an ad's reward is paced by.
    co_await engine::WaitUntil([] {
        const AdsIntegration::AdsManager* ads = AdsIntegration::AdsManager::instance.Get();
        return ads == nullptr || (!ads->IsInFlight(AdsIntegration::AdType::Rewarded) &&
                                  !ads->IsInFlight(AdsIntegration::AdType::Interstitial));
    });
    scheduled_ = false;
    Show();
    Settings().SetInt(SHOWN_KEY, 1);
    Settings().Save();
}

void RateUsPopUp::Show() {
    engine::Time::SetTimeScale(0);
    // Ends the pulse of an earlier Show, so that two tweens never work on the same scale.
    buttonTween.Kill();
    if (engine::Button* button = rateUsButton.Get()) {
        engine::Transform& target = button->transform();
        target.SetLocalScale(engine::Vector3::One() * 0.95f);
        // From 0.95 to 1.05 in one second and back in the next, without end. It must run unscaled,
        // since the time scale was just set to 0 and a scaled tween would stand still.
        buttonTween = engine::Tween::Scale(target, 1.05f, 1.0f)
                          .SetEase(engine::Ease::InOutSine)
                          .SetLoops(-1, engine::LoopType::Yoyo)
                          .SetUnscaled(true);
    }
    BasePopup::Show();
}

void RateUsPopUp::Hide() {
    // Always 1, not the scale before: the popup is the only pause a player can close.
    engine::Time::SetTimeScale(1);
    if (buttonTween.IsActive()) {
        buttonTween.Kill();
    }
    BasePopup::Hide();
}

void RateUsPopUp::OnTapRateUs() {
    if (engine::Button* button = rateUsButton.Get()) {
        // Disabled before the routine starts, so a second tap while the store is answering cannot
        // launch another Review.
        button->interactable = false;
    }
    OnTapRateUs_Android();
}

void RateUsPopUp::OnTapRateUs_Android() {
    StartRoutine(Review());
}

engine::Routine RateUsPopUp::Review() {
    sdk::StoreReview& review = sdk::StoreReview::Get();
    const std::shared_ptr<sdk::ReviewInfoRequest> request = review.RequestReviewFlow();
    // The waits' conditions capture plain pointers (see WaitUntil); these shared pointers keep the answers
    // alive.
    const sdk::ReviewInfoRequest* asked = request.get();
    // Both waits in this routine are for a condition, not for game seconds, which would not pass
    // while Show holds the clock at 0.
    co_await engine::WaitUntil([asked] { return asked->done; });
    if (request->error != sdk::ReviewErrorCode::NoError) {
        ToastError(sdk::ReviewErrorCodeName(request->error));
        Hide();
        co_return;
    }
    // The second step needs the reviewInfo that the first one delivered, which is why a failed
    // request closes the popup above without coming here.
    const std::shared_ptr<sdk::ReviewFlow> flow = review.LaunchReviewFlow(request->reviewInfo);
    const sdk::ReviewFlow* launched = flow.get();
    co_await engine::WaitUntil([launched] { return launched->done; });
    if (flow->error != sdk::ReviewErrorCode::NoError) {
        ToastError(sdk::ReviewErrorCodeName(flow->error));
    }
    Hide();
}

void RateUsPopUp::ToastError(std::string_view code) const {
    // Logged first, so the failure is on record even in a scene that has no toast popup.
    LOG.LogWarning("the review flow failed: " + std::string(code));
    if (ToastMessagePopup* toast = ToastMessagePopup::instance.Get()) {
        toast->ShowAnimated(std::string(code), ERROR_TOAST_SECONDS);
    }
}

} // namespace game
