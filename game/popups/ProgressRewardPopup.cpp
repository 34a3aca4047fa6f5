/*
 * Shows the reward of the reached target and pays it out, plain through the collect button or
 * multiplied through the ad button. Both routes check isShown and claiming_, pay through the same
 * method and then close the popup. The amount is read from ProgressBarManager when needed and not
 * stored here, so payment has to come before closing, which moves the bar to its next target.
 */
#include "game/popups/ProgressRewardPopup.h"

#include "engine/render/Camera.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/ending/UiParticleEffect.h"
#include "game/popups/ProgressBarManager.h"
#include "game/popups/RewardClaim.h"
#include "game/presentation/CameraManager.h"

#include <algorithm>
#include <limits>
#include <string>

namespace game {

// A factor below 1 becomes 1 and a negative ticket count becomes 0, so a claim is never worth less
// than a plain collect.
ProgressRewardPopup::ProgressRewardPopup(const Parts& parts, int32_t factor, int32_t ticketCount)
    : collectButton(parts.collectButton), adButton(parts.adButton), rewardText(parts.rewardText),
      adRewardText(parts.adRewardText), adsIcon(parts.adsIcon), uIShiny(parts.uIShiny),
      particle(parts.particle), multiplier(std::max(1, factor)), tickets(std::max(0, ticketCount)) {}

void ProgressRewardPopup::Start() {
    BasePopup::Start();
    if (engine::Camera* camera = CameraManager::GetMainCamera()) {
        pos = &camera->transform();
    }
    if (engine::Button* button = collectButton.Get()) {
        button->onClick.Subscribe(this, [this] { Collect(); });
    }
    if (engine::Button* button = adButton.Get()) {
        button->onClick.Subscribe(this, [this] { Claim(); });
    }
}

void ProgressRewardPopup::Show() {
    BasePopup::Show();
    const int32_t reward = ProgressBarManager::instance ? ProgressBarManager::instance->GetRewardAmount() : 0;
    if (engine::Text* text = rewardText.Get()) {
        text->SetText(std::to_string(reward));
    }
    if (engine::Text* text = adRewardText.Get()) {
        text->SetText(std::to_string(static_cast<int64_t>(reward) * multiplier));
    }
    if (UiParticleEffect* effect = particle.Get()) {
        effect->Play();
    }
    if (ShineEffect* shine = uIShiny.Get()) {
        shine->Play();
    }
    if (engine::Image* badge = adsIcon.Get()) {
        badge->sprite = ClaimBadgeSprite();
    }
}

void ProgressRewardPopup::Hide() {
    // Only a popup that was open moves the bar on: closing every popup at once must not skip a target
    // that was never paid.
    const bool wasShown = isShown;
    BasePopup::Hide();
    if (ProgressBarManager* bar = ProgressBarManager::instance.Get(); bar != nullptr && wasShown) {
        bar->UpdateTargetAmount();
    }
    if (UiParticleEffect* effect = particle.Get()) {
        effect->Stop();
    }
    if (ShineEffect* shine = uIShiny.Get()) {
        shine->Stop();
    }
}

void ProgressRewardPopup::Pay(int64_t amount) {
    ResourceManager* resources = ResourceManager::instance.Get();
    if (resources == nullptr) {
        return;
    }
    if (ResourceController* gold = resources->GetResource(ResourceType::Gold)) {
        // Limits the 64-bit product to the range of int32_t: 1,500,000,000 times 2 is
        // 3,000,000,000 and pays 2,147,483,647.
        const auto paid =
            static_cast<int32_t>(std::clamp<int64_t>(amount, 0, std::numeric_limits<int32_t>::max()));
        // Without a main camera at Start, the coins burst from the zero vector.
        const engine::Vector3 from = pos ? pos->position() : engine::Vector3{};
        gold->AddScatteredResource(paid, from, BURST_ICONS, 1);
    }
    // Tickets are the same on both routes: the multiplier applies to the gold only.
    if (ResourceController* ticket = tickets > 0 ? resources->GetResource(ResourceType::Ticket) : nullptr) {
        ticket->AddPersistentResource(tickets);
    }
}

// This button can still be pressed while an ad claim is pending; claiming_ blocks it, so one
// target is not paid twice.
void ProgressRewardPopup::Collect() {
    if (!isShown || claiming_) {
        return;
    }
    Pay(ProgressBarManager::instance ? ProgressBarManager::instance->GetRewardAmount() : 0);
    Hide();
}

void ProgressRewardPopup::Claim() {
    if (!isShown || claiming_) {
        return;
    }
    // Set before the call, because a ticket claim runs the grant inside it; set afterwards, the
    // flag would stay true and block both buttons.
    claiming_ = true;
    const engine::Ref<ProgressRewardPopup> self = this;
    ClaimWithTicketOrAd(
        PLACEMENT, FAIL_TOAST,
        [self] {
            ProgressRewardPopup* popup = self.Get();
            if (popup == nullptr) {
                return;
            }
            // Cleared even when the popup has been closed meanwhile, or both buttons would do
            // nothing the next time it opens.
            popup->claiming_ = false;
            // The reward of the target still open: a popup closed meanwhile has nothing left to pay.
            if (popup->isShown) {
                const int32_t reward =
                    ProgressBarManager::instance ? ProgressBarManager::instance->GetRewardAmount() : 0;
                popup->Pay(static_cast<int64_t>(reward) * popup->multiplier);
                popup->Hide();
            }
        },
        [self] {
            if (ProgressRewardPopup* popup = self.Get()) {
                popup->claiming_ = false;
            }
        });
}

} // namespace game
