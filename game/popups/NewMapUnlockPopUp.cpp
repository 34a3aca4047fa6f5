#include "game/popups/NewMapUnlockPopUp.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/ending/UiParticleEffect.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/persistence/SaveUtility.h"
#include "game/popups/RewardClaim.h"
#include "game/services/Logger.h"

#include <string>

namespace game {

NewMapUnlockPopUp::NewMapUnlockPopUp(const Parts& parts, int32_t gold, int32_t ticketCount)
    : adsButton(parts.adsButton), costText(parts.costText), adsIcon(parts.adsIcon), shiny(parts.shiny),
      particle(parts.particle), closeButton(parts.closeButton), goldCost(gold), tickets(ticketCount) {}

void NewMapUnlockPopUp::Start() {
    BasePopup::Start();
    if (engine::Button* button = adsButton.Get()) {
        button->onClick.Subscribe(this, [this] { Claim(); });
    }
    if (engine::Button* button = closeButton.Get()) {
        button->onClick.Subscribe(this, [this] { Hide(); });
    }
    if (engine::SceneManager::GetActiveScene().buildIndex() < FIRST_BUILD_INDEX) {
        return;
    }
    const LevelProgressSaver* saver = LevelProgressSaver::instance.Get();
    std::optional<MapUnlockData> saved =
        saver != nullptr ? saver->LoadLevelData<MapUnlockData>(SAVE_NAME) : std::nullopt;
    if (saved) {
        data = *saved;
    } else if (SaveUtility::SaveExists(std::string(LevelProgressSaver::SAVE_KEY_PREFIX) + SAVE_NAME)) {
        // The record is there but unreadable: this map's greeting was already answered, and a damaged
        // file must not pay its gold a second time.
        NamedLogger("NewMapUnlockPopUp").LogWarning("unreadable record; taken as already received");
        data.rewardReceived = true;
    } else {
        // First entry to this map: the record is made and the greeting opens at once.
        data = MapUnlockData{};
        Show();
    }
    if (engine::Text* text = costText.Get()) {
        text->SetText(std::to_string(goldCost));
    }
}

void NewMapUnlockPopUp::Show() {
    BasePopup::Show();
    if (ShineEffect* shine = shiny.Get()) {
        shine->Play();
    }
    if (UiParticleEffect* effect = particle.Get()) {
        effect->Play();
    }
    if (engine::Image* badge = adsIcon.Get()) {
        badge->sprite = ClaimBadgeSprite();
    }
}

void NewMapUnlockPopUp::Hide() {
    BasePopup::Hide();
    data.rewardReceived = true;
    SaveRecord();
    if (ShineEffect* shine = shiny.Get()) {
        shine->Stop();
    }
    if (UiParticleEffect* effect = particle.Get()) {
        effect->Stop();
    }
}

void NewMapUnlockPopUp::SaveRecord() {
    if (LevelProgressSaver* saver = LevelProgressSaver::instance.Get()) {
        saver->SaveLevelData(data, SAVE_NAME);
    }
}

void NewMapUnlockPopUp::Claim() {
    // One reward per map: a second tap while the first claim waits for its ad, or after it, pays nothing.
    if (data.rewardReceived) {
        return;
    }
    ClaimOnceWithTicketOrAd(this, &NewMapUnlockPopUp::claiming_, PLACEMENT, FAIL_TOAST,
                            &NewMapUnlockPopUp::Reward);
}

void NewMapUnlockPopUp::Reward() {
    if (data.rewardReceived) {
        return;
    }
    if (ResourceManager* resources = ResourceManager::instance.Get()) {
        if (ResourceController* gold = resources->GetResource(ResourceType::Gold)) {
            gold->AddResource(goldCost);
        }
        // Tickets are kept across maps, unlike the map's gold.
        if (ResourceController* ticket =
                tickets > 0 ? resources->GetResource(ResourceType::Ticket) : nullptr) {
            ticket->AddPersistentResource(tickets);
        }
    }
    data.rewardReceived = true;
    SaveRecord();
    Hide();
}

} // namespace game
