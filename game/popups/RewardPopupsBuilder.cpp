/*
 * Builds reward popups and two HUD widgets as trees of UI elements and attaches the component that
 * drives each. A builder registers the popup sprites, makes the panel or root, adds the pictures,
 * labels and buttons, collects pointers to the ones the component needs, and adds that component
 * last, when they all exist. Small helpers place elements from the parent's centre and make the
 * two kinds of button. Numbers from PopupsContent that appear in labels are written once, at build
 * time, and the same values go to the component, so the two must be kept in step.
 */
#include "game/popups/RewardPopupsBuilder.h"

#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/ending/UiParticleEffect.h"
#include "game/hud/HudSprites.h"
#include "game/popups/FreeVehiclePopup.h"
#include "game/popups/MergePopUp.h"
#include "game/popups/NewMapUnlockPopUp.h"
#include "game/popups/PiggyBankPopUp.h"
#include "game/popups/PiggyBankPopupOpener.h"
#include "game/popups/PopupBuilder.h"
#include "game/popups/PopupSprites.h"
#include "game/popups/PopupsContent.h"
#include "game/popups/ProgressBarManager.h"
#include "game/popups/ProgressRewardPopup.h"
#include "game/popups/ShineEffect.h"

#include <string>

namespace game {

using engine::Color;
using engine::RectTransform;
using engine::Vector2;

namespace {

const Color CLAIM_COLOR{0.2f, 0.72f, 0.3f, 1};
const Color PLAIN_COLOR{0.35f, 0.42f, 0.62f, 1};
const Color TITLE_COLOR{1.0f, 0.84f, 0.28f, 1};

// Anchors and pivot all sit at the middle, so position is the offset of the element's centre from
// the parent's centre, with y growing upwards: titles have a positive y and the bottom buttons a
// negative one.
RectTransform& Element(engine::Scene& scene, engine::Transform& parent, const char* name,
                       const Vector2& position, const Vector2& size) {
    return engine::CreateElement(scene, name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position,
                                 size);
}

engine::Text& Label(engine::Scene& scene, engine::Transform& parent, const char* name, std::string text,
                    int size, const Vector2& position, const Vector2& box,
                    const Color& color = Color::White()) {
    RectTransform& rect = Element(scene, parent, name, position, box);
    return engine::AddText(rect, std::move(text), size, engine::TextAnchor::MiddleCenter, color);
}

// The last argument keeps the image from catching taps, so a picture laid over a button or panel
// does not take its touches.
engine::Image& Picture(engine::Scene& scene, engine::Transform& parent, const char* name,
                       const std::string& sprite, const Vector2& position, const Vector2& size) {
    return engine::AddImage(Element(scene, parent, name, position, size), Color::White(), sprite, false);
}

/// A claim button: its label beside the badge (ticket or ad sign) and a glint across it.
struct ClaimButton {
    engine::Button* button = nullptr;
    engine::Text* label = nullptr;
    engine::Image* badge = nullptr;
    ShineEffect* shine = nullptr;
};

// Builds the button with an empty caption, then finds the Text inside it to set the caption and
// font size. That needs BuildPopupButton to make a Text child even for an empty caption, as the
// label is used straight away. Callers pick from the returned pointers whichever their popup
// needs.
ClaimButton MakeClaimButton(engine::Scene& scene, engine::Transform& parent, const char* name,
                            std::string text, const Vector2& position, const Vector2& size,
                            int fontSize = 30) {
    RectTransform& rect = BuildPopupButton(scene, parent, name, "", position, size, CLAIM_COLOR);
    ClaimButton made;
    made.button = rect.sceneObject().GetComponent<engine::Button>();
    made.label = rect.sceneObject().GetComponentInChildren<engine::Text>(true);
    made.label->SetText(std::move(text));
    made.label->fontSize = fontSize;
    // The label leaves the badge its place at the left.
    RectTransform::Of(made.label->sceneObject()).SetAnchoredPosition({30, 0});
    // Hangs on the middle of the button's left edge: 56 wide and centred at 46, it covers 18 to
    // 74. The ad sign is a starting sprite; ProgressRewardPopup, for one, replaces it on each Show
    // according to the tickets held.
    made.badge = &engine::AddImage(engine::CreateElement(scene, "AdsIcon", rect.transform(), {0, 0.5f},
                                                         {0, 0.5f}, {0.5f, 0.5f}, {46, 0}, {56, 56}),
                                   Color::White(), POPUP_AD_SPRITE, false);
    made.shine = rect.sceneObject().AddComponent<ShineEffect>();
    return made;
}

engine::Button* MakePlainButton(engine::Scene& scene, engine::Transform& parent, const char* name,
                                std::string_view text, const Vector2& position, const Vector2& size) {
    return BuildPopupButton(scene, parent, name, text, position, size, PLAIN_COLOR)
        .sceneObject()
        .GetComponent<engine::Button>();
}

// The element has no size of its own: position is the middle of the spawn area, and half extents
// of 150 by 10 make that a flat band 300 wide and 20 high. ProgressRewardPopup starts its effect
// in Show and stops it in Hide.
UiParticleEffect* MakeSparkles(engine::Scene& scene, engine::Transform& parent, const Vector2& position) {
    RectTransform& rect = Element(scene, parent, "Particle", position, {0, 0});
    auto* effect = rect.sceneObject().AddComponent<UiParticleEffect>();
    effect->settings.count = 36;
    effect->settings.spawnHalfExtents = {150, 10};
    effect->settings.speed = {380, 620};
    effect->settings.spreadDegrees = 50;
    effect->settings.lifetime = {1.0f, 1.6f};
    effect->settings.colors = {Color{1.0f, 0.84f, 0.28f, 1}, Color{1, 1, 1, 1}, Color{0.4f, 0.9f, 1.0f, 1},
                               Color{1.0f, 0.45f, 0.6f, 1}};
    return effect;
}

} // namespace

MergePopUp* BuildMergePopUp(engine::Scene& scene, engine::Transform& canvas) {
    RegisterPopupSprites();
    const PopupPanel panel = BuildPopupPanel(scene, canvas, "MergePopUp", {.contentSize = {460, 600}});
    engine::Transform& content = panel.content->transform();
    MergePopUp::Parts parts;
    parts.uIParticle = MakeSparkles(scene, content, {0, 120});
    parts.levelText = &Label(scene, content, "LevelText", "LEVEL 2", 54, {0, 240}, {420, 70}, TITLE_COLOR);
    // The list must not be empty, since front() on an empty vector is undefined. Its first sprite
    // is the starting picture, and the whole list also goes to the popup.
    const std::vector<std::string> wagons = PopupWagonSprites();
    parts.currentWagonSprite = &Picture(scene, content, "Wagon", wagons.front(), {0, 110}, {220, 165});
    // The level badge overlaps the wagon's lower right corner: the wagon covers x -110 to 110 and
    // y 27.5 to 192.5, the badge x 63 to 127 and y 13 to 77. Moving the picture means moving the
    // badge by the same amount.
    RectTransform& badge = Element(scene, content, "VehicleLevel", {95, 45}, {64, 64});
    engine::AddImage(badge, Color{0.9f, 0.3f, 0.25f, 1}, HUD_PANEL_SPRITE, false);
    parts.vehicleLevelText = &engine::AddText(
        engine::CreateElement(scene, "Text", badge.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
        "2", 34, engine::TextAnchor::MiddleCenter);
    parts.damageText = &Label(scene, content, "DamageText", "", 32, {0, -20}, {440, 50});
    const ClaimButton claim = MakeClaimButton(scene, content, "VehicleAdvertButton", "GET\nLEVEL:1\nVEHICLE",
                                              {0, -140}, {320, 120}, 24);
    parts.vehicleAdvertbutton = claim.button;
    parts.adButtonText = claim.label;
    parts.adsIcon = claim.badge;
    parts.uIShiny = claim.shine;
    parts.okButton = MakePlainButton(scene, content, "OkButton", "OK", {0, -255}, {200, 66});
    return panel.root->AddComponent<MergePopUp>(parts, wagons);
}

NewMapUnlockPopUp* BuildNewMapUnlockPopUp(engine::Scene& scene, engine::Transform& canvas,
                                          const PopupsContent& content) {
    RegisterPopupSprites();
    const PopupPanel panel = BuildPopupPanel(scene, canvas, "NewMapUnlockPopUp", {.contentSize = {460, 520}});
    engine::Transform& box = panel.content->transform();
    NewMapUnlockPopUp::Parts parts;
    parts.particle = MakeSparkles(scene, box, {0, 100});
    Label(scene, box, "Title", "NEW CITY!", 54, {0, 200}, {420, 70}, TITLE_COLOR);
    Label(scene, box, "Subtitle", "Take a head start:", 28, {0, 135}, {420, 40});
    Picture(scene, box, "Coin", HUD_COIN_SPRITE, {-70, 55}, {90, 90});
    parts.costText = &Label(scene, box, "CostText", std::to_string(content.goldCost), 52, {50, 55}, {200, 80},
                            TITLE_COLOR);
    // Without tickets the row is left out, so no "+0" is shown; a count of 3 gives "+3" beside the
    // ticket picture. The choice is made once, at build time.
    if (content.newMapTickets > 0) {
        Label(scene, box, "Tickets", "+" + std::to_string(content.newMapTickets), 30, {10, -15}, {120, 44});
        Picture(scene, box, "Ticket", HUD_TICKET_SPRITE, {-50, -15}, {50, 50});
    }
    const ClaimButton claim = MakeClaimButton(scene, box, "AdsButton", "CLAIM", {0, -110}, {300, 100});
    parts.adsButton = claim.button;
    parts.adsIcon = claim.badge;
    parts.shiny = claim.shine;
    parts.closeButton = MakePlainButton(scene, box, "CloseButton", "NO, THANKS", {0, -210}, {240, 62});
    return panel.root->AddComponent<NewMapUnlockPopUp>(parts, content.goldCost, content.newMapTickets);
}

FreeVehiclePopup* BuildFreeVehiclePopup(engine::Scene& scene, engine::Transform& canvas,
                                        const PopupsContent& content) {
    RegisterPopupSprites();
    const PopupPanel panel = BuildPopupPanel(scene, canvas, "FreeVehiclePopup", {.contentSize = {460, 520}});
    engine::Transform& box = panel.content->transform();
    FreeVehiclePopup::Parts parts;
    Label(scene, box, "Title", "FREE VEHICLE", 50, {0, 200}, {420, 70}, TITLE_COLOR);
    const std::vector<std::string> wagons = PopupWagonSprites();
    parts.wagonBG = &Picture(scene, box, "WagonBG", wagons.front(), {0, 70}, {220, 165});
    // Same offset from the wagon picture as in the merge popup, 95 to the right and 65 down from
    // its centre, so the two badges look alike.
    RectTransform& badge = Element(scene, box, "Level", {95, 5}, {64, 64});
    engine::AddImage(badge, Color{0.9f, 0.3f, 0.25f, 1}, HUD_PANEL_SPRITE, false);
    parts.levelText = &engine::AddText(
        engine::CreateElement(scene, "Text", badge.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
        "1", 34, engine::TextAnchor::MiddleCenter);
    const ClaimButton claim = MakeClaimButton(scene, box, "AddButton", "GET IT", {0, -100}, {300, 100});
    parts.addButton = claim.button;
    parts.adsIcon = claim.badge;
    parts.shiny = claim.shine;
    parts.closeButton = MakePlainButton(scene, box, "CloseButton", "NO, THANKS", {0, -205}, {240, 62});
    return panel.root->AddComponent<FreeVehiclePopup>(parts, wagons, content.requiredMergeLevel);
}

ProgressRewardPopup* BuildProgressRewardPopup(engine::Scene& scene, engine::Transform& canvas,
                                              const PopupsContent& content) {
    RegisterPopupSprites();
    const PopupPanel panel =
        BuildPopupPanel(scene, canvas, "ProgressRewardPopup", {.contentSize = {460, 540}});
    engine::Transform& box = panel.content->transform();
    ProgressRewardPopup::Parts parts;
    parts.particle = MakeSparkles(scene, box, {0, 110});
    Label(scene, box, "Title", "TARGET REACHED!", 46, {0, 210}, {440, 70}, TITLE_COLOR);
    Picture(scene, box, "Coin", HUD_COIN_SPRITE, {-75, 110}, {96, 96});
    // The zero stands only until the first Show, which writes the current reward here and the
    // multiplied one into adRewardText.
    parts.rewardText = &Label(scene, box, "RewardText", "0", 56, {45, 110}, {220, 80}, TITLE_COLOR);
    // The popup pays the same ticket count on either button, so this row stands with the reward
    // and not on the ad button.
    if (content.progressTickets > 0) {
        Picture(scene, box, "Ticket", HUD_TICKET_SPRITE, {-40, 30}, {50, 50});
        Label(scene, box, "Tickets", "+" + std::to_string(content.progressTickets), 30, {20, 30}, {120, 44});
    }
    const ClaimButton claim = MakeClaimButton(
        scene, box, "AdButton", "x" + std::to_string(content.multiplier), {0, -80}, {300, 100}, 40);
    parts.adButton = claim.button;
    parts.adsIcon = claim.badge;
    parts.uIShiny = claim.shine;
    // A child of the claim button, so it is made after it. It lies along the lower edge: 30 high
    // and centred at -34, it spans -49 to -19 inside a button that ends at -50. Its x of 30
    // matches the shift of the caption, which clears the badge.
    parts.adRewardText = &Label(scene, claim.button->transform(), "AdReward", "", 22, {30, -34}, {200, 30});
    parts.collectButton = MakePlainButton(scene, box, "CollectButton", "COLLECT", {0, -200}, {240, 66});
    return panel.root->AddComponent<ProgressRewardPopup>(parts, content.multiplier, content.progressTickets);
}

PiggyBankPopUp* BuildPiggyBankPopUp(engine::Scene& scene, engine::Transform& canvas,
                                    const PopupsContent& content) {
    RegisterPopupSprites();
    const PopupPanel panel = BuildPopupPanel(scene, canvas, "PiggyBankPopUp", {.contentSize = {460, 560}});
    engine::Transform& box = panel.content->transform();
    PiggyBankPopUp::Parts parts;
    Label(scene, box, "Title", "PIGGY BANK", 50, {0, 225}, {420, 70}, TITLE_COLOR);
    Label(scene, box, "Subtitle", "Keeps " + std::to_string(content.percent) + "% of all gold you earn", 24,
          {0, 170}, {440, 40});
    Picture(scene, box, "Piggy", POPUP_PIGGY_SPRITE, {0, 75}, {150, 150});
    RectTransform& bar = Element(scene, box, "Bar", {0, -30}, {340, 40});
    engine::AddImage(bar, Color{0.05f, 0.06f, 0.12f, 1}, HUD_PANEL_SPRITE, false);
    // A negative size on stretched anchors is an inset: -8 on a bar of 340 by 40 gives a fill of
    // 332 by 32, with a rim of 4 on each side.
    engine::Image& fill = engine::AddImage(
        engine::CreateElement(scene, "Fill", bar.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-8, -8}),
        Color{1.0f, 0.62f, 0.72f, 1}, {}, false);
    // A filled image keeps its rectangle and draws only a share of it, so progress is a change of
    // the fill amount and not of the size.
    fill.type = engine::Image::Type::Filled;
    fill.fillMethod = engine::Image::FillMethod::Horizontal;
    parts.popupFilled = &fill;
    // A child of the bar and not of the fill, so the text keeps its place however full the bar is.
    parts.goldCountText = &engine::AddText(engine::CreateElement(scene, "GoldCount", bar.transform(), {0, 0},
                                                                 {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
                                           "0/0", 26, engine::TextAnchor::MiddleCenter);
    const ClaimButton claim = MakeClaimButton(scene, box, "AdsButton", "BREAK IT", {0, -130}, {300, 100});
    parts.adsButton = claim.button;
    parts.adsIcon = claim.badge;
    parts.adsButtonText = claim.label;
    parts.adsIconShiny = claim.shine;
    parts.closeButton = MakePlainButton(scene, box, "CloseButton", "CLOSE", {0, -235}, {200, 62});
    return panel.root->AddComponent<PiggyBankPopUp>(parts, content.percent, content.levelConditions);
}

// The bar hangs from the middle of the HUD's top edge, 45 right of centre, so with the coin on its
// left edge it starts 130 left of the centre. It covers 186 to 232 below the top and the piggy
// bank button 108 to 218, so the two share a band. They stay apart while the HUD is wider than
// 488: at that width 244 minus 130 meets the button's right edge at 114.
ProgressBarManager* BuildProgressBar(engine::Scene& scene, engine::Transform& hud,
                                     const PopupsContent& content) {
    RegisterPopupSprites();
    // Under the top bar and the interstitial countdown, right of the piggy-bank button.
    RectTransform& bar = engine::CreateElement(scene, "ProgressBar", hud, {0.5f, 1}, {0.5f, 1}, {0.5f, 1},
                                               {45, -186}, {300, 46});
    engine::AddImage(bar, Color{0.07f, 0.09f, 0.18f, 0.8f}, HUD_PANEL_SPRITE, false);
    engine::Image& fill = engine::AddImage(engine::CreateElement(scene, "Fill", bar.transform(), {0, 0},
                                                                 {1, 1}, {0.5f, 0.5f}, {0, 0}, {-10, -10}),
                                           Color{1.0f, 0.8f, 0.22f, 1}, {}, false);
    fill.type = engine::Image::Type::Filled;
    fill.fillMethod = engine::Image::FillMethod::Horizontal;
    fill.SetFillAmount(0);
    engine::AddImage(engine::CreateElement(scene, "Coin", bar.transform(), {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f},
                                           {0, 0}, {50, 50}),
                     Color::White(), HUD_COIN_SPRITE, false);
    engine::Text& target = engine::AddText(engine::CreateElement(scene, "TargetText", bar.transform(), {0, 0},
                                                                 {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
                                           "Target: 0", 26, engine::TextAnchor::MiddleCenter);
    target.SetRichText(false);
    return bar.sceneObject().AddComponent<ProgressBarManager>(&fill, &target, content.progressPairs);
}

PiggyBankPopupOpener* BuildPiggyBankOpener(engine::Scene& scene, engine::Transform& hud) {
    RegisterPopupSprites();
    RectTransform& root =
        engine::CreateElement(scene, "PiggyBankButton", hud, {0, 1}, {0, 1}, {0, 1}, {18, -108}, {96, 110});
    // Catches its own taps only: the rest of the HUD lets touches through to the play area.
    engine::AddImage(root, Color{0.07f, 0.09f, 0.18f, 0.55f}, HUD_PANEL_SPRITE, true);
    PiggyBankPopupOpener::Parts parts;
    // The button works through the root's image, which catches taps; the images added below do
    // not, so a tap on the piggy or the bar still lands on the root.
    parts.button = root.sceneObject().AddComponent<engine::Button>();
    engine::AddImage(engine::CreateElement(scene, "Piggy", root.transform(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1},
                                           {0, -4}, {80, 80}),
                     Color::White(), POPUP_PIGGY_SPRITE, false);
    // Measured from the bottom edge, the bar covers 8 to 24 of the button's 110. The piggy, hung
    // from the top, ends 84 down, which is 26 from the bottom, so 2 are left between them.
    RectTransform& holder = engine::CreateElement(scene, "BarHolder", root.transform(), {0.5f, 0}, {0.5f, 0},
                                                  {0.5f, 0}, {0, 8}, {80, 16});
    engine::AddImage(holder, Color{0.03f, 0.03f, 0.06f, 1}, {}, false);
    engine::Image& fill = engine::AddImage(engine::CreateElement(scene, "Fill", holder.transform(), {0, 0},
                                                                 {1, 1}, {0.5f, 0.5f}, {0, 0}, {-4, -4}),
                                           Color{1.0f, 0.62f, 0.72f, 1}, {}, false);
    fill.type = engine::Image::Type::Filled;
    fill.SetFillAmount(0);
    parts.fillImage = &fill;
    parts.barHolder = &holder.sceneObject();
    // Takes the same strip as the bar, 1 to 35 above the bottom edge over the bar's 8 to 24.
    // Nothing here hides either one, and the opener receives pointers to both.
    RectTransform& max = engine::CreateElement(scene, "MaxText", root.transform(), {0.5f, 0}, {0.5f, 0},
                                               {0.5f, 0.5f}, {0, 18}, {90, 34});
    engine::AddText(max, "MAX", 28, engine::TextAnchor::MiddleCenter, TITLE_COLOR).SetRichText(false);
    parts.maxText = &max;
    parts.shineFX = root.sceneObject().AddComponent<ShineEffect>();
    return root.sceneObject().AddComponent<PiggyBankPopupOpener>(parts);
}

} // namespace game
