/*
 * Paints the sprites of the settings interface and assembles the rate-us popup, the settings popup
 * and the HUD button that opens the latter. Each of the three builders first makes sure the
 * sprites are in the catalog, since images refer to them by name, then creates its elements from
 * the parent down and attaches the component that drives them. The painters work out a signed
 * distance for each pixel, negative inside the shape, and SoftEdge turns it into smooth cover.
 */
#include "game/settings/SettingsBuilder.h"

#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteCatalog.h"
#include "engine/ui/SpritePainter.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/hud/HudSprites.h"
#include "game/hud/ScreenLayout.h"
#include "game/popups/BasePopup.h"
#include "game/popups/PopupBuilder.h"
#include "game/settings/RateUsPopUp.h"
#include "game/settings/SettingPopUpOpener.h"
#include "game/settings/SettingsPopUp.h"

#include <cmath>
#include <memory>
#include <string>

namespace game {

namespace {

using engine::Color;
using engine::RectTransform;
using engine::Vector2;

const Color ACCENT{1.0f, 0.78f, 0.22f, 1};
const Color MUTED{0.36f, 0.4f, 0.52f, 1};
const Color GO{0.24f, 0.7f, 0.36f, 1};
/// The knob slides 35 units (on at 0, off at -35) inside a 4-unit margin.
constexpr Vector2 TRACK_SIZE{90, 54};
// As high as the track less its margins, 54 - 2 * 4 = 46. Across, 90 - 8 - 46 leaves 36 units,
// room enough for the slide of 35.
constexpr Vector2 KNOB_SIZE{46, 46};

// A pill: the corner radius equals the half height, 0.98, so the ends are half circles. The half
// width of 2.0 follows the texture's shape, 110 / 54 being about 2.04.
std::shared_ptr<engine::Texture2D> Track(const char* name, const Color& color) {
    return engine::PaintSprite(name, 110, 54, [color](float u, float v, float pixel) {
        Color c = color;
        c.a = engine::SoftEdge(engine::RoundedBoxDistance(u, v, 2.0f, 0.98f, 0.98f), pixel);
        return c;
    });
}

/// A white knob; on, it carries a green tick, off a grey bar.
std::shared_ptr<engine::Texture2D> Knob(const char* name, bool on) {
    return engine::PaintSprite(name, 64, 64, [on](float u, float v, float pixel) {
        const float r = std::hypot(u, v);
        Color c = Color::White();
        // The distance to the mark's centre line. The tick is the nearer of two strokes, each the
        // distance to a slanted line divided by the length of its normal (1.41 for the root of 2,
        // 1.12 for the root of 1.25), plus a term that grows past the stroke's outer end. The bar
        // is already a finished shape, so 0.09 is added to cancel the 0.09 taken off in the next
        // step.
        const float mark =
            on ? std::min(std::fabs(u + 0.18f + (v + 0.05f)) / 1.41f + std::max(0.0f, -u - 0.35f),
                          std::fabs(-u + 0.5f * v + 0.08f) / 1.12f + std::max(0.0f, u - 0.45f))
               : engine::RoundedBoxDistance(u, v, 0.45f, 0.09f, 0.09f) + 0.09f;
        // Taking off 0.09 gives the tick's strokes their half thickness. The cut at radius 0.6
        // keeps the mark well inside the knob, whose edge is at 0.95.
        const float markCover = engine::SoftEdge(mark - 0.09f, pixel) * (r < 0.6f ? 1.0f : 0.0f);
        c = Color::Lerp(c, on ? GO : MUTED, markCover);
        c.a = engine::SoftEdge(r - 0.95f, pixel);
        return c;
    });
}

/// A cog: a ring with eight teeth.
std::shared_ptr<engine::Texture2D> Gear() {
    return engine::PaintSprite(SettingsSprites::GEAR, 96, 96, [](float u, float v, float pixel) {
        const float r = std::hypot(u, v);
        const float angle = std::atan2(v, u);
        // cos(8 * angle) peaks eight times a turn, once for each tooth. Where it is above 0.2 the
        // outline lies at 0.86, elsewhere at 0.72; that makes a tooth about 20 degrees wide in
        // each sector of 45.
        const float teeth = 0.72f + 0.14f * (std::cos(8 * angle) > 0.2f ? 1.0f : 0.0f);
        const float outer = r - teeth;
        const float hole = 0.3f - r;
        Color c = Color::White();
        // The larger of the two distances is the overlap of both shapes: inside the outline and
        // outside the hole. At r = 0.5 both are negative and the pixel is filled; at r = 0.2 the
        // hole gives 0.1 and it stays clear.
        c.a = engine::SoftEdge(std::max(outer, hole), pixel);
        return c;
    });
}

void RegisterSettingsSprites() {
    RegisterHudSprites();
    engine::SpriteCatalog& catalog = engine::SpriteCatalog::Current();
    // Takes a function instead of a finished texture, so nothing is painted when the name is
    // already in the catalog. That lets each builder call the registration again at little cost,
    // and a sprite set earlier under the same name is kept.
    const auto add = [&](const char* name, auto make) {
        if (catalog.Find(name) == nullptr) {
            catalog.Set(name, make());
        }
    };
    add(SettingsSprites::TRACK_ON, [] { return Track(SettingsSprites::TRACK_ON, GO); });
    add(SettingsSprites::TRACK_OFF, [] { return Track(SettingsSprites::TRACK_OFF, MUTED); });
    add(SettingsSprites::KNOB_ON, [] { return Knob(SettingsSprites::KNOB_ON, true); });
    add(SettingsSprites::KNOB_OFF, [] { return Knob(SettingsSprites::KNOB_OFF, false); });
    add(SettingsSprites::GEAR, Gear);
}

// fromTop counts downwards from the content's upper edge, hence the minus sign. The width follows
// the content with 20 units free on either side.
void AddTitle(engine::Scene& scene, RectTransform& content, std::string text, float fromTop, int size) {
    RectTransform& title = engine::CreateElement(scene, "Title", content.transform(), {0, 1}, {1, 1},
                                                 {0.5f, 1}, {0, -fromTop}, {-40, 60});
    engine::AddText(title, std::move(text), size, engine::TextAnchor::MiddleCenter).SetRichText(false);
}

/// A close control of a popup's content: calls the popup's Hide.
template <class Popup>
void AddCloseButton(engine::Scene& scene, RectTransform& content, Popup& popup, std::string_view label,
                    float y) {
    RectTransform& close = BuildPopupButton(scene, content.transform(), "CloseButton", label, {0, y},
                                            {200, 72}, Color{0.3f, 0.34f, 0.5f, 1});
    // The handler holds a Ref and checks it at the tap, so a popup that is already gone is left
    // alone.
    engine::Ref<Popup> target(&popup);
    close.sceneObject().GetComponent<engine::Button>()->onClick.Subscribe(&popup, [target] {
        if (Popup* p = target.Get()) {
            p->Hide();
        }
    });
}

} // namespace

RateUsPopUp* BuildRateUsPopup(engine::Scene& scene, engine::Transform& popupCanvas) {
    RegisterSettingsSprites();
    const PopupPanel panel = BuildPopupPanel(scene, popupCanvas, "RateUsPopUp", {.contentSize = {460, 420}});
    AddTitle(scene, *panel.content, "Enjoying the demolition?", 40, 34);
    // The title above takes 34 to 94 units from the top; the body starts at 110 and ends at 160,
    // so a longer text needs more height here.
    RectTransform& body = engine::CreateElement(scene, "Body", panel.content->transform(), {0, 1}, {1, 1},
                                                {0.5f, 1}, {0, -110}, {-40, 50});
    engine::AddText(body, "Tell us on the store!", 26, engine::TextAnchor::MiddleCenter).SetRichText(false);
    RectTransform& rate = BuildPopupButton(scene, panel.content->transform(), "RateUsButton", "Rate us",
                                           {0, -10}, {260, 90}, ACCENT);
    // The button has to exist by now, as the popup's constructor takes it; the close button comes
    // after the popup because its handler needs the popup to call.
    auto* popup = panel.root->AddComponent<RateUsPopUp>(rate.sceneObject().GetComponent<engine::Button>());
    AddCloseButton(scene, *panel.content, *popup, "Later", -130);
    return popup;
}

SettingsPopUp* BuildSettingsPopup(engine::Scene& scene, engine::Transform& popupCanvas) {
    RegisterSettingsSprites();
    const PopupPanel panel =
        BuildPopupPanel(scene, popupCanvas, "SettingsPopUp", {.contentSize = {440, 380}});
    AddTitle(scene, *panel.content, "Settings", 36, 40);

    // The rows, one under the other; the group is laid out again every frame, for rows that come and go.
    RectTransform& rows = engine::CreateElement(scene, "Rows", panel.content->transform(), {0, 0.5f},
                                                {1, 0.5f}, {0.5f, 0.5f}, {0, 10}, {-60, 90});
    auto* layout = rows.sceneObject().AddComponent<engine::VerticalLayoutGroup>();
    layout->childControlWidth = true;
    layout->childAlignment = engine::TextAnchor::MiddleCenter;
    rows.sceneObject().AddComponent<LayoutForceUpdater>();

    // The row is 380 wide, the content's 440 less the 60 taken off for the group, and as high as
    // the group, so the group's 90 units are filled by this single row.
    RectTransform& row =
        engine::CreateElement(scene, "SoundRow", rows.transform(), {0, 1}, {0, 1}, {0, 1}, {0, 0}, {380, 90});
    RectTransform& label =
        engine::CreateElement(scene, "Label", row.transform(), {0, 0}, {1, 1}, {0, 0.5f}, {10, 0}, {-20, 0});
    engine::AddText(label, "Sound", 34, engine::TextAnchor::MiddleLeft).SetRichText(false);

    // The switch: a track that takes the tap, and a knob clipped to it.
    RectTransform& track = engine::CreateElement(scene, "SoundSwitch", row.transform(), {1, 0.5f}, {1, 0.5f},
                                                 {1, 0.5f}, {0, 0}, TRACK_SIZE);
    engine::Image& trackImage = engine::AddImage(track, Color::White(), SettingsSprites::TRACK_ON);
    // A designer's mask left off; switched on when the popup wakes.
    auto* button = track.sceneObject().AddComponent<engine::Button>();
    auto* mask = track.sceneObject().AddComponent<engine::Mask>();
    mask->SetEnabled(false);
    track.sceneObject().AddComponent<MaskEnabler>();
    RectTransform& knobArea = engine::CreateElement(scene, "KnobArea", track.transform(), {0, 0}, {1, 1},
                                                    {0.5f, 0.5f}, {0, 0}, {-8, -8});
    // Anchor and pivot both lie on the right edge, so x = 0 rests the knob at the right end for
    // on, and off is a plain negative x whatever the width of the area.
    RectTransform& knob = engine::CreateElement(scene, "Check", knobArea.transform(), {1, 0.5f}, {1, 0.5f},
                                                {1, 0.5f}, {0, 0}, KNOB_SIZE);
    engine::Image& knobImage = engine::AddImage(knob, Color::White(), SettingsSprites::KNOB_ON, false);

    engine::SceneObject* root = panel.root;
    // This popup receives its parts through fields, so each of them must be assigned here. The
    // images above were created with the on sprites and the knob at its on position, so the switch
    // is built in one consistent state; the off sprites are handed over by catalog name for the
    // popup to change to.
    auto* popup = root->AddComponent<SettingsPopUp>();
    popup->soundVolumeButton = button;
    popup->bg = &trackImage;
    popup->check = &knobImage;
    popup->onBg = SettingsSprites::TRACK_ON;
    popup->offBg = SettingsSprites::TRACK_OFF;
    popup->onCheck = SettingsSprites::KNOB_ON;
    popup->offCheck = SettingsSprites::KNOB_OFF;
    AddCloseButton(scene, *panel.content, *popup, "Close", -120);
    return popup;
}

SettingPopUpOpener* BuildSettingsOpener(engine::Scene& scene, engine::Transform& topBar) {
    RegisterSettingsSprites();
    // Placed from the bar's right end: the button covers the stretch from 184 to 252 units left of
    // it, which anything else put on the bar has to leave free.
    RectTransform& rect = engine::CreateElement(scene, "SettingsButton", topBar, {1, 0.5f}, {1, 0.5f},
                                                {1, 0.5f}, {-184, 0}, {68, 68});
    engine::AddImage(rect, Color{0.07f, 0.09f, 0.18f, 0.72f}, HUD_PANEL_SPRITE);
    // Must be on this object before SettingPopUpOpener is added: the opener looks for its button
    // when first enabled and does not look a second time.
    rect.sceneObject().AddComponent<engine::Button>();
    // Fills the button less 7 units on each side, which makes the cog 54 by 54.
    RectTransform& gear = engine::CreateElement(scene, "Gear", rect.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f},
                                                {0, 0}, {-14, -14});
    engine::AddImage(gear, Color::White(), SettingsSprites::GEAR, false);
    return rect.sceneObject().AddComponent<SettingPopUpOpener>();
}

} // namespace game
