/*
 * Paints the popups' pictures in code and puts them into the current sprite catalogue. Each
 * painter gives engine::PaintSprite a function from a point u, v to a colour; shapes are distances
 * that are negative inside, joined with min, intersected with max, and turned into soft-edged
 * coverage by SoftEdge. RegisterPopupSprites drives it all and runs a painter only for a name the
 * catalogue lacks. The wagon names are spelled out in both WagonSprite and PopupWagonSprites, so
 * the two must change together.
 */
#include "game/popups/PopupSprites.h"

#include "engine/math/Mathf.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/SpriteCatalog.h"
#include "engine/ui/SpritePainter.h"
#include "game/hud/HudSprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

namespace game {

namespace {

using engine::Color;

// Clamping lets callers pass an open-ended ramp as `t`: outside its range the colour simply stays
// at `a` or `b`.
Color Blend(const Color& a, const Color& b, float t) {
    return Color::Lerp(a, b, engine::Mathf::Clamp01(t));
}

/// A round green badge with a white play triangle.
std::shared_ptr<engine::Texture2D> AdSprite() {
    return engine::PaintSprite(POPUP_AD_SPRITE, 64, 64, [](float u, float v, float pixel) {
        const float r = std::hypot(u, v);
        // The green darkens towards the rim: light up to radius 0.7, halfway at 0.8 since (0.8 -
        // 0.7) / 0.2 = 0.5, and dark from 0.9.
        Color c = Blend(Color{0.22f, 0.78f, 0.36f, 1}, Color{0.1f, 0.5f, 0.2f, 1}, (r - 0.7f) / 0.2f);
        // A triangle pointing right: inside all three edges.
        const float d = std::max({-u - 0.3f, 0.5f * u + 0.87f * v - 0.32f, 0.5f * u - 0.87f * v - 0.32f});
        c = Blend(c, Color::White(), engine::SoftEdge(d, pixel));
        c.a = engine::SoftEdge(r - 0.95f, pixel);
        return c;
    });
}

std::shared_ptr<engine::Texture2D> PanelSprite() {
    return engine::PaintSprite(POPUP_PANEL_SPRITE, 128, 128, [](float u, float v, float pixel) {
        // Only alpha varies; the colour stays white so that a tint shows unchanged.
        return Color{1, 1, 1, engine::SoftEdge(engine::RoundedBoxDistance(u, v, 0.96f, 0.96f, 0.16f), pixel)};
    });
}

/// A white arrow pointing right.
std::shared_ptr<engine::Texture2D> ArrowSprite() {
    return engine::PaintSprite(POPUP_ARROW_SPRITE, 48, 48, [](float u, float v, float pixel) {
        // A bar from u -0.8 to 0.2, 0.18 to either side of the middle.
        const float shaft = std::max(std::fabs(v) - 0.18f, std::max(-u - 0.8f, u - 0.2f));
        // The head's base is at u -0.1 and its tip at 0.85. The shaft ends inside it, so the union
        // below has no gap.
        const float head = std::max({-u - 0.1f, u + std::fabs(v) * 1.0f - 0.85f});
        return Color{1, 1, 1, engine::SoftEdge(std::min(shaft, head), pixel)};
    });
}

/// A pink piggy bank seen from the side, with a coin slot.
std::shared_ptr<engine::Texture2D> PiggySprite() {
    return engine::PaintSprite(POPUP_PIGGY_SPRITE, 96, 96, [](float u, float v, float pixel) {
        const Color body{1.0f, 0.62f, 0.72f, 1};
        const Color dark{0.8f, 0.36f, 0.48f, 1};
        // An ellipse with half-axes 0.85 and 0.62: the scaled length minus 1 is zero on its
        // outline but is not a true distance elsewhere. The snout, legs and ear are joined to it
        // below.
        float d = std::hypot(u / 0.85f, (v + 0.05f) / 0.62f) - 1;
        d = std::min(d, engine::RoundedBoxDistance(u - 0.85f, v - 0.0f, 0.16f, 0.2f, 0.08f));
        for (const float x : {-0.5f, 0.4f}) {
            d = std::min(d, engine::RoundedBoxDistance(u - x, v + 0.65f, 0.12f, 0.2f, 0.05f));
        }
        d = std::min(d, std::hypot(u - 0.4f, v - 0.62f) - 0.16f);
        // The rim comes from the joined outline, so no dark line crosses where the parts meet:
        // plain body colour up to d = -0.08, fully dark from -0.02.
        Color c = Blend(body, dark, (d + 0.08f) / 0.06f);
        if (std::fabs(v - 0.42f) < 0.04f && std::fabs(u + 0.05f) < 0.25f) {
            c = dark;
        }
        if (std::hypot(u - 0.5f, v - 0.15f) < 0.07f) {
            c = Color{0.15f, 0.1f, 0.12f, 1};
        }
        c.a = engine::SoftEdge(d, pixel);
        return c;
    });
}

constexpr std::array<Color, 4> WAGON_COLORS{
    {{0.95f, 0.72f, 0.18f, 1}, {0.35f, 0.7f, 0.98f, 1}, {0.9f, 0.35f, 0.35f, 1}, {0.62f, 0.45f, 0.95f, 1}}};

/// A car part from the side: a body of its colour with a hammer arm and two wheels.
std::shared_ptr<engine::Texture2D> WagonSprite(int look) {
    // The modulo keeps the index in the table: look 5 takes colour 1.
    const Color body = WAGON_COLORS[static_cast<size_t>(look) % WAGON_COLORS.size()];
    return engine::PaintSprite(
        "popup_wagon_" + std::to_string(look), 128, 96, [body](float u, float v, float pixel) {
            const Color dark{body.r * 0.55f, body.g * 0.55f, body.b * 0.55f, 1};
            float d = engine::RoundedBoxDistance(u, v + 0.05f, 1.05f, 0.42f, 0.12f);
            // Shaded while `d` is still the body's distance alone; the arm and wheels get their
            // own flat colours below.
            Color c = Blend(body, dark, (d + 0.08f) / 0.05f);
            // The hammer: an arm up from the body and a head across its top.
            const float arm = std::min(engine::RoundedBoxDistance(u - 0.35f, v - 0.55f, 0.07f, 0.25f, 0.03f),
                                       engine::RoundedBoxDistance(u - 0.35f, v - 0.8f, 0.32f, 0.13f, 0.05f));
            const float wheels =
                std::min(std::hypot(u + 0.6f, v + 0.55f), std::hypot(u - 0.6f, v + 0.55f)) - 0.24f;
            c = Blend(c, Color{0.5f, 0.5f, 0.55f, 1}, engine::SoftEdge(arm, pixel));
            c = Blend(c, Color{0.12f, 0.12f, 0.14f, 1}, engine::SoftEdge(wheels, pixel));
            // Alpha needs the union of all parts, or the arm and wheels would be cut off where
            // they leave the body.
            d = std::min({d, arm, wheels});
            c.a = engine::SoftEdge(d, pixel);
            return c;
        });
}

void RegisterIfMissing(engine::SpriteCatalog& catalog, const std::string& name,
                       const std::function<std::shared_ptr<engine::Texture2D>()>& make) {
    // A picture already set under this name wins, and `make` is then not run, so registering again
    // repaints nothing.
    if (catalog.Find(name) == nullptr) {
        catalog.Set(name, make());
    }
}

} // namespace

std::vector<std::string> PopupWagonSprites() {
    std::vector<std::string> names;
    for (size_t i = 0; i < WAGON_COLORS.size(); ++i) {
        names.push_back("popup_wagon_" + std::to_string(i));
    }
    return names;
}

void RegisterPopupSprites() {
    RegisterHudSprites();
    engine::SpriteCatalog& catalog = engine::SpriteCatalog::Current();
    RegisterIfMissing(catalog, POPUP_AD_SPRITE, AdSprite);
    RegisterIfMissing(catalog, POPUP_PANEL_SPRITE, PanelSprite);
    RegisterIfMissing(catalog, POPUP_ARROW_SPRITE, ArrowSprite);
    RegisterIfMissing(catalog, POPUP_PIGGY_SPRITE, PiggySprite);
    const std::vector<std::string> wagons = PopupWagonSprites();
    for (size_t i = 0; i < wagons.size(); ++i) {
        RegisterIfMissing(catalog, wagons[i], [i] { return WagonSprite(static_cast<int>(i)); });
    }
    if (catalog.inlineSprites().empty()) {
        catalog.SetInlineSprites({POPUP_ARROW_SPRITE});
    }
}

} // namespace game
