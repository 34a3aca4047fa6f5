/*
 * Assembles the scene objects of the rewarded offers in code: hierarchy, rectangles, painted
 * sprites and the references between components. The buff and upgrade builders first register the
 * sprites, then lay out the elements, and last fill in the offer component, whose fields point at
 * the elements just made. BuildBuff makes each button of the column, while BuildBadgeOffer gives
 * the two upgrade offers their common shape. Scheduling, showing and claiming are left to the
 * components. Positions are offsets from the anchors passed to CreateElement, so most sizes depend
 * on the parent's rectangle.
 */
#include "game/rewarded/RewardedBuilder.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteCatalog.h"
#include "engine/ui/SpritePainter.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/ending/UiParticleEffect.h"
#include "game/hud/HudSprites.h"
#include "game/rewarded/BonusUpgradeButton.h"
#include "game/rewarded/FreeGoldButton.h"
#include "game/rewarded/RewardedBuffButton.h"
#include "game/rewarded/RewardedManager.h"
#include "game/rewarded/RewardedUpgradeButton.h"
#include "game/rewarded/SmoothLayoutController.h"

#include <cmath>
#include <memory>
#include <string>

namespace game {

using engine::Color;
using engine::RectTransform;
using engine::SceneObject;

namespace {

/// Side of a buff offer, reference pixels; the column is as wide.
constexpr float BUFF_SIDE = 100;
/// The column's top right corner, below the HUD's top bar.
constexpr float COLUMN_TOP = -196;
// Both offsets count from the canvas's top right corner, so negative values move the column left
// and down into the screen.
constexpr float COLUMN_RIGHT = -12;

// --- Sprites ---

/// A rounded face with a lighter top, so it reads as pressable.
std::shared_ptr<engine::Texture2D> FaceSprite(const char* name, Color face) {
    // The rim lies 55% of the way to white: a red of 0.45 becomes 0.45 + 0.55 * 0.55 = 0.7525.
    const Color rim = Color::Lerp(face, Color::White(), 0.55f);
    return engine::PaintSprite(name, 96, 96, [face, rim](float u, float v, float pixel) {
        const float d = engine::RoundedBoxDistance(u, v, 0.96f, 0.96f, 0.32f);
        // Distance is negative inside the shape, so the band between -0.09 and the edge becomes
        // rim. Clamp01 keeps the lower half at the plain face colour, and the blend grows upwards:
        // at v = 0.5 it is 11% towards white.
        Color c = d > -0.09f ? rim : Color::Lerp(face, Color::White(), engine::Mathf::Clamp01(v) * 0.22f);
        c.a = engine::SoftEdge(d, pixel);
        return c;
    });
}

/// A dark rounded badge with a white play triangle: "watch an ad".
std::shared_ptr<engine::Texture2D> AdSprite() {
    return engine::PaintSprite(OfferSprites::AD, 48, 48, [](float u, float v, float pixel) {
        // The allowed height shrinks as u grows, which makes the triangle point right: half the
        // height is about 0.53 at u = -0.35 and 0 at the tip, u = 0.5.
        const bool triangle = u > -0.35f && u < 0.5f && std::abs(v) < (0.5f - u) * 0.62f;
        Color c = triangle ? Color::White() : Color{0.12f, 0.12f, 0.16f, 1};
        c.a = engine::SoftEdge(engine::RoundedBoxDistance(u, v, 0.94f, 0.94f, 0.4f), pixel);
        return c;
    });
}

// Called by each builder that uses these sprites, in whatever order they run. Repeated calls are
// harmless to the offer sprites, since names already in the catalogue are skipped.
void RegisterSprites() {
    RegisterHudSprites();
    engine::SpriteCatalog& catalog = engine::SpriteCatalog::Current();
    const auto add = [&catalog](const char* name, auto paint) {
        // A sprite supplied under the same name beforehand wins over the painted one. Passing the
        // painter as a callable means no texture is painted unless its name is missing.
        if (!catalog.Find(name)) {
            catalog.Set(name, paint());
        }
    };
    add(OfferSprites::BUFF, [] { return FaceSprite(OfferSprites::BUFF, Color{0.45f, 0.3f, 0.85f, 1}); });
    add(OfferSprites::BUFF_RUNNING, [] {
        return FaceSprite(OfferSprites::BUFF_RUNNING, Color{0.2f, 0.7f, 0.35f, 1});
    });
    add(OfferSprites::UPGRADE, [] {
        return FaceSprite(OfferSprites::UPGRADE, Color{0.95f, 0.55f, 0.1f, 1});
    });
    add(OfferSprites::BONUS, [] { return FaceSprite(OfferSprites::BONUS, Color{0.9f, 0.25f, 0.5f, 1}); });
    add(OfferSprites::AD, AdSprite);
}

// --- Pieces ---

TicketBadge AddBadge(engine::Scene& scene, RectTransform& parent, engine::Vector2 anchor, float side) {
    RectTransform& rect = engine::CreateElement(scene, "AdIcon", parent.transform(), anchor, anchor,
                                                {0.5f, 0.5f}, {0, 0}, {side, side});
    TicketBadge badge;
    badge.adsIcon = &engine::AddImage(rect, Color::White(), OfferSprites::AD, false);
    badge.skipAdsSprite = HUD_TICKET_SPRITE;
    badge.adsSprite = OfferSprites::AD;
    return badge;
}

// The element itself has zero size and sits at the parent's centre; the spawn area comes from the
// half extents alone. Half extents of 50 by 50 therefore cover a 100 by 100 button.
UiParticleEffect& AddSparkle(engine::Scene& scene, RectTransform& parent, float halfWidth, float halfHeight) {
    RectTransform& rect = engine::CreateElement(scene, "Sparkle", parent.transform(), {0.5f, 0.5f},
                                                {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* effect = rect.sceneObject().AddComponent<UiParticleEffect>();
    effect->settings.count = 6;
    effect->settings.loop = true;
    effect->settings.spawnHalfExtents = {halfWidth, halfHeight};
    effect->settings.speed = {10, 30};
    effect->settings.spreadDegrees = 180;
    effect->settings.gravity = -20;
    effect->settings.lifetime = {0.8f, 1.4f};
    effect->settings.width = {5, 8};
    effect->settings.height = {5, 8};
    effect->settings.colors = {Color{1, 1, 0.7f, 1}, Color::White()};
    return *effect;
}

/// What one buff offer shows: its label, and its designer values.
struct BuffLook {
    const char* name;
    const char* label;
    // Borrowed from the caller's OffersContent and read only while BuildBuff runs, which copies
    // the values into the component.
    const BuffOfferDef* def;
};

RewardedBuffButton* BuildBuff(engine::Scene& scene, RectTransform& column, const BuffLook& look) {
    // Each button starts at the column's top right corner with no offset of its own, so the
    // stacking is not decided here.
    RectTransform& root = engine::CreateElement(scene, look.name, column.transform(), {1, 1}, {1, 1}, {1, 1},
                                                {0, 0}, {BUFF_SIDE, BUFF_SIDE});
    SceneObject& object = root.sceneObject();
    engine::Image& face = engine::AddImage(root, Color::White(), OfferSprites::BUFF);
    object.AddComponent<engine::Button>();

    // The anchors split the face by height: on a 100-unit button the label takes 38 to 84 and the
    // timer 10 to 38, so a change to the shared 0.38 must be made in both. The -6 leaves 3 units
    // free on either side.
    engine::AddText(engine::CreateElement(scene, "Label", root.transform(), {0, 0.38f}, {1, 0.84f},
                                          {0.5f, 0.5f}, {0, 0}, {-6, 0}),
                    look.label, 18, engine::TextAnchor::MiddleCenter);
    engine::Text& timer = engine::AddText(engine::CreateElement(scene, "Timer", root.transform(), {0, 0.1f},
                                                                {1, 0.38f}, {0.5f, 0.5f}, {0, 0}, {-6, 0}),
                                          "", 19, engine::TextAnchor::MiddleCenter);
    // Stretches along the bottom edge: 100 - 24 = 76 units wide, with 12 free on each side, and 6
    // high.
    RectTransform& fillRect =
        engine::CreateElement(scene, "Fill", root.transform(), {0, 0}, {1, 0}, {0, 0}, {12, 5}, {-24, 6});
    engine::Image& fill = engine::AddImage(fillRect, Color{1, 0.86f, 0.3f, 1}, {}, false);
    // SetFillAmount, called on this image by the button, needs the Filled type to shorten the bar.
    fill.type = engine::Image::Type::Filled;
    fill.fillMethod = engine::Image::FillMethod::Horizontal;

    auto* button = object.AddComponent<RewardedBuffButton>();
    button->buffDuration = look.def->buffDuration;
    button->adPlacement = look.def->adPlacement;
    button->timerText = &timer;
    button->buttonImage = &face;
    // The same name the face was built with, so Show brings back the initial look after a buff has
    // run.
    button->defauldButtonSprite = OfferSprites::BUFF;
    button->activeButtonsprite = OfferSprites::BUFF_RUNNING;
    button->fill = &fill;
    button->badge = AddBadge(scene, root, {0.86f, 0.87f}, 24);
    // Taken from the badge stored one line earlier, so that line must stay first. The button
    // switches this whole object off when a buff is granted and on again in Show.
    button->adIcon = &button->badge.adsIcon->sceneObject();
    button->uIParticle = &AddSparkle(scene, root, BUFF_SIDE / 2, BUFF_SIDE / 2);
    return button;
}

/// A badge offer on an upgrade button: its own object (the component), and the shown part under it.
struct BadgeOffer {
    // Carries the offer component, while the button, label and badge hang under the face.
    // Deactivating the face therefore hides the offer without deactivating the component.
    SceneObject* holder = nullptr;
    RectTransform* face = nullptr;
    TicketBadge badge;
};

BadgeOffer BuildBadgeOffer(engine::Scene& scene, RectTransform& upgradeButton, const char* name,
                           const char* sprite, const std::string& label, engine::Vector2 position,
                           engine::Vector2 size) {
    BadgeOffer built;
    // Anchored to the middle of the upgrade button's top edge, with position measured to the
    // holder's own centre. A position of (0, -2) and a height of 42 span from 19 above that edge
    // to 23 below it.
    RectTransform& holder = engine::CreateElement(scene, name, upgradeButton.transform(), {0.5f, 1},
                                                  {0.5f, 1}, {0.5f, 0.5f}, position, size);
    built.holder = &holder.sceneObject();
    built.face = &engine::CreateElement(scene, "Offer", holder.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f},
                                        {0, 0}, {0, 0});
    engine::AddImage(*built.face, Color::White(), sprite);
    built.face->sceneObject().AddComponent<engine::Button>();
    // Shifted left and narrowed to keep clear of the badge: on a face 112 wide the label is 84
    // wide and runs from 2 to 86.
    engine::AddText(engine::CreateElement(scene, "Label", built.face->transform(), {0, 0}, {1, 1},
                                          {0.5f, 0.5f}, {-12, 0}, {-28, 0}),
                    label, 22, engine::TextAnchor::MiddleCenter);
    // Centred on the right edge, so half of the badge sticks out. A height of 42 gives a side of
    // 29.4, which begins at about 97, to the right of the label.
    built.badge = AddBadge(scene, *built.face, {1, 0.5f}, size.y * 0.7f);
    return built;
}

} // namespace

RewardedManager* BuildBuffOffers(engine::Scene& scene, RectTransform& hudCanvas,
                                 const OffersContent& offers) {
    RegisterSprites();
    // Tall enough for all five offers at once, even though maxVisibleBuffs may allow fewer on
    // screen. Adding an offer means raising the 5 as well.
    RectTransform& column =
        engine::CreateElement(scene, OfferNames::COLUMN, hudCanvas.transform(), {1, 1}, {1, 1}, {1, 1},
                              {COLUMN_RIGHT, COLUMN_TOP}, {BUFF_SIDE, 5 * offers.elementHeight});
    // The buttons search their parents for this controller, so they have to be built under the
    // column.
    column.sceneObject().AddComponent<SmoothLayoutController>()->elementHeight = offers.elementHeight;

    RewardedBuffButton* speed = BuildBuff(scene, column, {"SpeedBuff", "SPEED\nx2", &offers.speed});
    RewardedBuffButton* damage = BuildBuff(scene, column, {"DamageBuff", "DAMAGE\nx3", &offers.damage});
    RewardedBuffButton* income = BuildBuff(scene, column, {"IncomeBuff", "GOLD\nx3", &offers.income});
    RewardedBuffButton* mass = BuildBuff(scene, column, {"CapacityBuff", "PILE\nMAX", &offers.capacity});
    RewardedBuffButton* car = BuildBuff(scene, column, {"CarPartBuff", "+1\nPART", &offers.carPart});

    // Lives on an object of its own, outside the HUD canvas, and reaches the buttons only through
    // the references set below. Its Awake builds the pool of offers from whichever of the five are
    // set.
    auto* manager = scene.Create(OfferNames::MANAGER)->AddComponent<RewardedManager>();
    manager->maxVisibleBuffs = offers.maxVisibleBuffs;
    manager->initialAppearDelay = offers.initialAppearDelay;
    manager->speedBuffButton = speed;
    manager->damageBuffButton = damage;
    manager->incomeBuffButton = income;
    manager->massBuffButton = mass;
    manager->addCarBuffButton = car;
    return manager;
}

RewardedUpgradeButton* BuildRewardedUpgrade(engine::Scene& scene, RectTransform& upgradeButton,
                                            const std::string& placement) {
    RegisterSprites();
    BadgeOffer built = BuildBadgeOffer(scene, upgradeButton, OfferNames::REWARDED_UPGRADE,
                                       OfferSprites::UPGRADE, "FREE", {0, -2}, {112, 42});
    // Half extents of 50 by 16 keep the spawn area just inside the 112 by 42 face. The effect is
    // not stored in the offer, unlike the sparkle of a buff button.
    AddSparkle(scene, *built.face, 50, 16);
    auto* offer = built.holder->AddComponent<RewardedUpgradeButton>();
    // The component sits on the holder but is given the face as the object to show.
    offer->offer = &built.face->sceneObject();
    offer->badge = built.badge;
    offer->adPlacement = placement;
    return offer;
}

BonusUpgradeButton* BuildBonusUpgrade(engine::Scene& scene, RectTransform& upgradeButton,
                                      const OffersContent& offers) {
    RegisterSprites();
    // The label and the component's bonusCount come from the same value, so a count of 5 reads
    // "+5". The offset of 40 puts the offer's centre above the upgrade button, its lower edge 40 -
    // 23 = 17 units over the top edge.
    BadgeOffer built = BuildBadgeOffer(scene, upgradeButton, OfferNames::BONUS_UPGRADE, OfferSprites::BONUS,
                                       "+" + std::to_string(offers.bonusCount), {0, 40}, {112, 46});
    // A strip along the face's bottom, 112 - 20 = 92 units wide and starting 4 units up. It is
    // handed to the component as filledImage.
    RectTransform& fillRect = engine::CreateElement(scene, "Fill", built.face->transform(), {0, 0}, {1, 0},
                                                    {0, 0}, {10, 4}, {-20, 6});
    engine::Image& fill = engine::AddImage(fillRect, Color{1, 0.86f, 0.3f, 1}, {}, false);
    fill.type = engine::Image::Type::Filled;
    auto* offer = built.holder->AddComponent<BonusUpgradeButton>();
    offer->offer = &built.face->sceneObject();
    offer->badge = built.badge;
    offer->filledImage = &fill;
    offer->adPlacement = offers.bonusAdPlacement;
    offer->activeDuration = offers.bonusActiveDuration;
    offer->bonusCount = offers.bonusCount;
    return offer;
}

FreeGoldButton* BuildFreeGoldButton(engine::Scene& scene, bool developmentBuild) {
    SceneObject* canvasObject = scene.Create(OfferNames::FREE_GOLD_CANVAS);
    auto* canvas = canvasObject->AddComponent<engine::Canvas>();
    // With a match value of 0 the scale follows the width alone: a screen 1080 wide doubles every
    // size, so the 80-unit spot covers 160 pixels.
    canvas->referenceResolution = {540, 960};
    canvas->matchWidthOrHeight = 0;
    canvas->sortingOrder = 5;
    RectTransform& root = RectTransform::Of(*canvasObject);
    // An unmarked spot over the gold counter's coin, as such cheats are.
    RectTransform& rect = engine::CreateElement(scene, "FreeGoldButton", root.transform(), {0, 1}, {0, 1},
                                                {0, 1}, {14, -14}, {80, 80});
    // Zero alpha keeps the image out of sight while the Button still has a graphic on its object.
    engine::AddImage(rect, Color{1, 1, 1, 0});
    rect.sceneObject().AddComponent<engine::Button>();
    auto* button = rect.sceneObject().AddComponent<FreeGoldButton>();
    // The component gets the whole canvas, not just the button, so it can act on everything built
    // here. The canvas is built whatever developmentBuild says; the flag is only passed on.
    button->freeGoldCanvas = canvasObject;
    button->developmentBuild = developmentBuild;
    return button;
}

} // namespace game
