/*
 * Keeps the bank's gold and level in saveData, draws them and pays them out. Awake brings the
 * loaded record into range before the rest relies on it; Start wires the buttons and draws the
 * first state. AddGoldPiggyBank then raises the amount, and once IsFull holds, a tap goes through
 * Claim to Reward, which pays, empties the bank and moves it up a level. Both methods that change
 * saveData after Awake finish with Save and DrawState, which keeps the record and the screen in
 * step.
 */
#include "game/popups/PiggyBankPopUp.h"

#include "engine/render/Camera.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/persistence/SaveUtility.h"
#include "game/popups/RewardClaim.h"
#include "game/presentation/CameraManager.h"
#include "game/services/Logger.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {

// The first term is at least 1e-6, so it always decides the tolerance. A bank holding 999 of 1000
// is off by 0.001 and is not full.
bool ApproximatelyOne(float value) {
    return std::fabs(value - 1.0f) <=
           std::max(1e-6f * std::max(std::fabs(value), 1.0f), 8 * std::numeric_limits<float>::denorm_min());
}

} // namespace

PiggyBankPopUp::PiggyBankPopUp(const Parts& parts, int32_t share,
                               std::vector<PiggyBankLevelConditions> levels)
    : popupFilled(parts.popupFilled), goldCountText(parts.goldCountText), adsButton(parts.adsButton),
      adsIcon(parts.adsIcon), adsButtonText(parts.adsButtonText), adsIconShiny(parts.adsIconShiny),
      closeButton(parts.closeButton), percent(std::clamp(share, 0, 100)), levelConditions(std::move(levels)) {
    // CalculateFillAmount divides by the capacity, so rows without a positive one are dropped; the
    // rows after a dropped one move down a level.
    std::erase_if(levelConditions, [](const PiggyBankLevelConditions& level) { return level.maxGold <= 0; });
    // MaxGold indexes this table without a check for emptiness, so there must be a row left to
    // point at.
    if (levelConditions.empty()) {
        levelConditions = BuiltInPopupsContent().levelConditions;
    }
}

int32_t PiggyBankPopUp::MaxGold() const {
    // The level is clamped on reading too, so MaxGold can be called in Awake before a bad saved
    // level has been corrected.
    const auto last = static_cast<int32_t>(levelConditions.size()) - 1;
    return levelConditions[static_cast<size_t>(std::clamp(saveData.level, 0, last))].maxGold;
}

float PiggyBankPopUp::CalculateFillAmount() const {
    return static_cast<float>(saveData.currentGold) / static_cast<float>(MaxGold());
}

bool PiggyBankPopUp::IsFull() const {
    return ApproximatelyOne(CalculateFillAmount());
}

void PiggyBankPopUp::Awake() {
    BasePopup::Awake();
    if (IsStray()) {
        return;
    }
    // Loaded here rather than at Start: the HUD's opener and the station ask for the fill from their
    // first frame on.
    PiggyBankData loaded;
    // Loading goes into a separate record, so a failed load leaves saveData at its starting
    // values.
    if (SaveUtility::TryLoadFromDisk(SAVE_NAME, loaded)) {
        saveData = loaded;
    }
    const auto last = static_cast<int32_t>(levelConditions.size()) - 1;
    if (saveData.level < 0 || saveData.level > last || saveData.currentGold < 0 ||
        saveData.currentGold > MaxGold()) {
        // A level past the table keeps the last one; more gold than the level holds is cut to a full bank,
        // so a damaged file never pays more than one capacity.
        NamedLogger("PiggyBankPopUp")
            .LogWarning(fmt::format("saved bank (gold {}, level {}) out of range; clamped",
                                    saveData.currentGold, saveData.level));
        // The level goes first, because the gold's limit depends on it. With three levels, the
        // last holding 500, a record of level 5 and 900 gold becomes level 2 and 500 gold.
        saveData.level = std::clamp(saveData.level, 0, last);
        saveData.currentGold = std::clamp(saveData.currentGold, 0, MaxGold());
    }
    // Saves even when nothing was corrected, so the record also gets written on a first run.
    Save();
}

void PiggyBankPopUp::Start() {
    BasePopup::Start();
    // Reward lets the gold icons burst from this transform; without a camera pos stays empty and a
    // default position is used.
    if (engine::Camera* camera = CameraManager::GetMainCamera()) {
        pos = &camera->transform();
    }
    if (engine::Button* button = adsButton.Get()) {
        button->onClick.Subscribe(this, [this] { Claim(); });
    }
    if (engine::Button* button = closeButton.Get()) {
        button->onClick.Subscribe(this, [this] { Hide(); });
    }
    DrawState();
}

void PiggyBankPopUp::Save() {
    SaveUtility::SaveToDisk(saveData, SAVE_NAME);
}

void PiggyBankPopUp::AddGoldPiggyBank(int32_t receivedGold) {
    const int32_t maxGold = MaxGold();
    if (saveData.currentGold >= maxGold) {
        return;
    }
    // Widened to 64 bits before multiplying, since 50,000,000 at 100 percent passes through
    // 5,000,000,000. The division truncates: at 10 percent an income of 55 adds 5 and one of 9
    // adds nothing, with no remainder carried over.
    const int64_t share = static_cast<int64_t>(receivedGold) * percent / 100;
    // Whatever goes over the capacity is lost: 498 of 500 plus a share of 5 stops at 500.
    saveData.currentGold =
        static_cast<int32_t>(std::clamp<int64_t>(saveData.currentGold + share, 0, maxGold));
    Save();
    DrawState();
}

void PiggyBankPopUp::DrawState() {
    const float fill = CalculateFillAmount();
    if (engine::Image* filled = popupFilled.Get()) {
        filled->SetFillAmount(fill);
    }
    const bool interactive = ApproximatelyOne(fill);
    if (engine::Button* button = adsButton.Get()) {
        button->interactable = interactive;
    }
    const float alpha = interactive ? 1.0f : 0.5f;
    engine::Color textColor = engine::Color::White();
    // Only the alpha of the label's color changes, so its designed tint survives; the icon below
    // borrows that tint, or white when there is no label.
    if (engine::Text* text = adsButtonText.Get()) {
        textColor = text->color();
        textColor.a = alpha;
        text->SetColor(textColor);
    }
    if (engine::Image* icon = adsIcon.Get()) {
        icon->SetColor(engine::Color{textColor.r, textColor.g, textColor.b, alpha});
    }
    if (ShineEffect* shine = adsIconShiny.Get()) {
        if (interactive) {
            shine->Play();
        } else {
            shine->Stop();
        }
    }
    if (engine::Text* text = goldCountText.Get()) {
        text->SetText(fmt::format("{0}/{1}", saveData.currentGold, MaxGold()));
    }
}

void PiggyBankPopUp::Show() {
    BasePopup::Show();
    // Tickets can be gained or spent between openings, so the badge and the label are chosen anew
    // each time. A held ticket hides the label.
    const bool holdsTicket = TicketsHeld() >= 1;
    if (engine::Image* badge = adsIcon.Get()) {
        badge->sprite = ClaimBadgeSprite();
    }
    if (engine::Text* text = adsButtonText.Get()) {
        text->sceneObject().SetActive(!holdsTicket);
    }
}

void PiggyBankPopUp::Claim() {
    if (!IsFull()) {
        return;
    }
    ClaimOnceWithTicketOrAd(this, &PiggyBankPopUp::claiming_, PLACEMENT, FAIL_TOAST, &PiggyBankPopUp::Reward);
}

void PiggyBankPopUp::Reward() {
    // Pays only a full bank, once: the ad's result may come after something else emptied it.
    if (!IsFull()) {
        return;
    }
    if (ResourceManager* resources = ResourceManager::instance.Get()) {
        if (ResourceController* gold = resources->GetResource(ResourceType::Gold)) {
            // The capacity has to be read before the level goes up below. With levels of 500 and
            // 1000, the first payout is 500 and the text then reads "0/1000".
            gold->AddScatteredResource(MaxGold(), pos ? pos->position() : engine::Vector3{}, BURST_ICONS, 1);
        }
    }
    Hide();
    // Emptying the bank is what makes a repeated Reward stop at the IsFull check above.
    saveData.currentGold = 0;
    const auto last = static_cast<int32_t>(levelConditions.size()) - 1;
    saveData.level = std::min(saveData.level + 1, last);
    Save();
    DrawState();
}

} // namespace game
