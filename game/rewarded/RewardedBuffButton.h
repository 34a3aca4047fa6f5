#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "game/rewarded/TicketBadge.h"
#include "game/services/Logger.h"

#include <string>

namespace engine {
class Button;
class Image;
class RectTransform;
class SceneObject;
class Text;
} // namespace engine

namespace game {

class SmoothLayoutController;
class UiParticleEffect;

/// One buff offer in the sliding column (speed, damage, income, capacity or an extra car part). Shown by
/// the RewardedManager, it drains its fill for `visibleTime` seconds of game time and hides unless tapped.
/// A tap pays with a Ticket or a rewarded ad; once granted the button raises BuffClaimedEvent (the buff
/// starts, BuffManager), shows its running look and counts `buffDuration` down, then hides and raises
/// BuffEndedEvent. Every hide raises ButtonHidingEvent first.
///
/// Its object carries a RectTransform that is a slot of a SmoothLayoutController above it; the clickable
/// Button is on it or among its children.
class RewardedBuffButton : public engine::Component {
public:
    /// Raised when the button hides (expired, ended or forced), before anything else changes.
    engine::Event<RewardedBuffButton*> ButtonHidingEvent;
    /// Raised when a claim has been paid for: the buff starts.
    engine::Event<RewardedBuffButton*> BuffClaimedEvent;
    /// Raised when a claimed buff's countdown is over.
    engine::Event<RewardedBuffButton*> BuffEndedEvent;

    // --- Designer values ---

    /// Length of the effect, seconds; a value > 0 is replaced by "rw_buff_duration", one <= 0 (a one-shot
    /// reward) stays.
    float buffDuration = 0;
    /// How long the offer stays unclaimed, seconds; "rw_buff_offer_delay".
    float visibleTime = 60;
    /// Suffix of the ad placement ("buff_button_" + this).
    std::string adPlacement;
    /// The countdown label.
    engine::Ref<engine::Text> timerText;
    /// The ad badge's object, hidden while the buff runs.
    engine::Ref<engine::SceneObject> adIcon;
    /// The button's face and its two looks (offered, running); sprite names.
    engine::Ref<engine::Image> buttonImage;
    std::string defauldButtonSprite;
    std::string activeButtonsprite;
    /// Sparkle while offered.
    engine::Ref<UiParticleEffect> uIParticle;
    /// The remaining offer time.
    engine::Ref<engine::Image> fill;
    /// Ticket or ad sign on the badge.
    TicketBadge badge;

    // --- State ---

    bool isVisible() const { return isVisible_; }
    /// Claimed and running; also set while a claim's ad is pending.
    bool isBuffActive() const { return isBuffActive_; }
    /// Claimed and its countdown running.
    bool isClaimed() const { return claimed_; }
    float remainingTime() const { return remainingTime_; }
    float appearTimestamp() const { return appearTimestamp_; }
    /// The clickable button found when created, or null.
    engine::Button* button() const { return button_.Get(); }

    // --- Operations ---

    /// Offers the buff (ignored while visible): the offer look, the full fill, the duration in the label.
    void Show();
    /// Hides a visible offer without BuffEndedEvent.
    void ForceHide();
    /// The player's tap: ignored unless offered and not claimed; then pays with a Ticket or an ad.
    void OnTap();
    /// The claim: the running look, BuffClaimedEvent.
    void GrantBuff();

    /// Seconds as "mm:ss": minutes 0-59 and seconds, two digits each, fraction cut, hours dropped.
    static std::string FormatTime(float seconds);

protected:
    /// Finds the button (bound to OnTap) and the column above; reads the remote durations' defaults and
    /// registers for the fetched ones.
    void Awake() override;
    /// The first time: the badge kept in step with the Tickets.
    void OnEnable() override;
    /// Drains the offer, or counts the running buff down.
    void Update() override;

private:
    void SetVisible(bool state);
    void ReadDurations(bool remote);

    engine::Ref<engine::Button> button_;
    engine::Ref<SmoothLayoutController> smoothLayout_;
    NamedLogger log_{"RewardedBuffButton"};
    bool isVisible_ = false;
    bool isBuffActive_ = false;
    bool claimed_ = false;
    bool pending_ = false;
    bool firstEnable_ = true;
    /// The designer's duration, kept: whether it is a one-shot decides whether the remote one applies.
    float designerDuration_ = 0;
    float remainingTime_ = 0;
    float appearTimestamp_ = 0;
};

} // namespace game
