/*
 * Fills the merge popup, runs its effects and answers its two buttons. ShowPanel writes the texts
 * and the picture for one merge and ends in Show, which settles at each opening whether the claim
 * can be tapped and which badge it carries. A tap on the claim goes through Claim to Reward, which
 * adds the part if there is room and closes through Hide. The car is looked up through
 * CarController::instance at each use, never kept.
 */
#include "game/popups/MergePopUp.h"

#include "game/car/CarController.h"
#include "game/ending/UiParticleEffect.h"
#include "game/popups/RewardClaim.h"

#include <fmt/format.h>

#include <cmath>

namespace game {

namespace {

/// Digits grouped by thousands with commas ("12345" -> "12,345").
std::string Grouped(const std::string& digits) {
    std::string out;
    // The first group takes the digits left over from threes, or a full three when none are left,
    // so no comma leads. For "12345" first is 2, giving "12" and then ",345"; for "123456" it is
    // 3. The input has to be bare digits, as a sign or a point would be counted like a digit.
    const size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out += digits.substr(0, first);
    for (size_t i = first; i < digits.size(); i += 3) {
        out += ',';
        out += digits.substr(i, 3);
    }
    return out;
}

} // namespace

MergePopUp::MergePopUp(const Parts& parts, std::vector<std::string> wagonSprites)
    : wagonSprite(std::move(wagonSprites)), currentWagonSprite(parts.currentWagonSprite),
      vehicleLevelText(parts.vehicleLevelText), levelText(parts.levelText), damageText(parts.damageText),
      adButtonText(parts.adButtonText), okButton(parts.okButton),
      vehicleAdvertbutton(parts.vehicleAdvertbutton), adsIcon(parts.adsIcon), uIShiny(parts.uIShiny),
      uIParticle(parts.uIParticle) {}

std::string MergePopUp::FormatDamage(float value) {
    if (value >= 1000) {
        // One decimal, rounded, then the whole part grouped: 1234567 gives "1,234.6k".
        const std::string fixed = fmt::format("{:.1f}", value / 1000);
        // The split comes after the rounding, so a carry still gets its comma: 999999 becomes
        // "1000.0" and then "1,000.0k".
        const size_t point = fixed.find('.');
        return Grouped(fixed.substr(0, point)) + fixed.substr(point) + "k";
    }
    return fmt::format("{}", value);
}

void MergePopUp::Awake() {
    BasePopup::Awake();
    // A stray instance leaves before the subscriptions, so its buttons get no handlers here.
    if (IsStray()) {
        return;
    }
    if (engine::Button* ok = okButton.Get()) {
        ok->onClick.Subscribe(this, [this] { Hide(); });
    }
    if (engine::Button* claim = vehicleAdvertbutton.Get()) {
        claim->onClick.Subscribe(this, [this] { Claim(); });
    }
}

void MergePopUp::ShowPanel(int32_t level, float beforeDamage, float currentDamage) {
    // The emptiness check also keeps the modulo below from dividing by zero. Level 2 takes the
    // first picture and the list wraps: with five pictures level 7 is back at index 0, while level
    // 1 gives -1, which the added count turns into 4.
    if (engine::Image* wagon = currentWagonSprite.Get(); wagon != nullptr && !wagonSprite.empty()) {
        const auto count = static_cast<int32_t>(wagonSprite.size());
        // A true modulo: a level below 2 (never sent by the car) still picks a picture.
        wagon->sprite = wagonSprite[static_cast<size_t>(((level - 2) % count + count) % count)];
    }
    if (engine::Text* text = levelText.Get()) {
        text->SetText("LEVEL " + std::to_string(level));
    }
    if (engine::Text* text = vehicleLevelText.Get()) {
        text->SetText(std::to_string(level));
    }
    if (engine::Text* text = adButtonText.Get()) {
        text->SetText("GET\nLEVEL:" + std::to_string(level - 1) + "\nVEHICLE");
    }
    if (engine::Text* text = damageText.Get()) {
        text->SetText("DAMAGE: " + FormatDamage(beforeDamage) + "  <sprite index=0>" + "<color=#40FF21>" +
                      FormatDamage(currentDamage));
    }
    if (UiParticleEffect* particle = uIParticle.Get()) {
        particle->Play();
    }
    if (ShineEffect* shine = uIShiny.Get()) {
        shine->Play();
    }
    // Comes last, so the panel opens with this merge's texts and picture already in place.
    Show();
}

void MergePopUp::Show() {
    BasePopup::Show();
    // A car with every place taken cannot take the part: nothing is offered that could not be paid.
    if (engine::Button* claim = vehicleAdvertbutton.Get()) {
        const CarController* car = CarController::instance.Get();
        claim->interactable = car == nullptr || car->IsNewCarPartAddable();
    }
    if (engine::Image* badge = adsIcon.Get()) {
        badge->sprite = ClaimBadgeSprite();
    }
}

void MergePopUp::Hide() {
    BasePopup::Hide();
    if (UiParticleEffect* particle = uIParticle.Get()) {
        particle->Stop();
    }
    if (ShineEffect* shine = uIShiny.Get()) {
        shine->Stop();
    }
}

void MergePopUp::Claim() {
    ClaimOnceWithTicketOrAd(this, &MergePopUp::claiming_, PLACEMENT, FAIL_TOAST, &MergePopUp::Reward);
}

void MergePopUp::Reward() {
    // Room is checked again here because the places may have filled up between the showing and the
    // payout.
    if (CarController* car = CarController::instance.Get(); car != nullptr && car->IsNewCarPartAddable()) {
        car->AddNewCarPart(car->GetMaxMergeableCarPartLevel() - 1);
    }
    Hide();
}

} // namespace game
