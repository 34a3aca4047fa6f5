#pragma once

#include "engine/core/Ref.h"
#include "engine/routines/Routine.h"
#include "engine/tween/TweenHandle.h"
#include "game/popups/BasePopup.h"

#include <string_view>

namespace engine {
class Button;
}

namespace game {

/// Asks the player once in the game's lifetime to rate the game: "rate_us_delay" seconds of game time
/// (remote, 180 by default) after the remote values became active in a stage, it opens and pauses the game
/// (time scale 0) until it closes; its button runs the store's in-app review flow, and the popup closes
/// whatever the flow's answer (an error is shown as a toast naming its code). Stored as asked the moment it
/// opens, so a player who leaves with it open is not asked again.
class RateUsPopUp : public BasePopup<RateUsPopUp> {
public:
    /// Stored-settings integer: 1 once the popup has been shown.
    static constexpr const char* SHOWN_KEY = "rate_us_asked";
    /// Seconds the error toast stays.
    static constexpr float ERROR_TOAST_SECONDS = 4.0f;

    /// The button that starts the review.
    engine::Ref<engine::Button> rateUsButton;
    /// The button's pulse while the popup is open (real time).
    engine::TweenHandle buttonTween;

    explicit RateUsPopUp(engine::Button* button = nullptr) : rateUsButton(button) {}

    /// Pauses the game, starts the button's pulse, opens.
    void Show() override;
    /// Restores the time scale to 1, stops the pulse, closes.
    void Hide() override;
    /// The button: disabled for good, then the review routine.
    void OnTapRateUs();
    /// Starts the review routine without touching the button.
    void OnTapRateUs_Android();

    /// The invitation is waiting for its delay in this scene.
    bool scheduled() const { return scheduled_; }

protected:
    void Awake() override;
    void Start() override;
    /// A popup that goes while shown (its stage unloads) leaves the game running.
    void OnDestroy() override;

private:
    engine::Routine Invite();
    engine::Routine Review();
    void ToastError(std::string_view code) const;

    bool scheduled_ = false;
};

} // namespace game
