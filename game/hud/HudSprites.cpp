#include "game/hud/HudSprites.h"

#include "engine/math/Mathf.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/SpriteCatalog.h"
#include "engine/ui/SpritePainter.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace game {

namespace {

engine::Color Blend(const engine::Color& a, const engine::Color& b, float t) {
    return engine::Color::Lerp(a, b, engine::Mathf::Clamp01(t));
}

/// A gold coin: a bright face, a darker rim, a stamped inner ring and a highlight.
std::shared_ptr<engine::Texture2D> CoinSprite() {
    return engine::PaintSprite(HUD_COIN_SPRITE, 96, 96, [](float u, float v, float pixel) {
        const engine::Color face{1.0f, 0.83f, 0.25f, 1};
        const engine::Color rim{0.86f, 0.52f, 0.1f, 1};
        const float r = std::hypot(u, v);
        engine::Color c = Blend(face, rim, (r - 0.78f) / 0.06f);
        // The stamped ring inside the face.
        const float ring = engine::SoftEdge(std::fabs(r - 0.56f) - 0.035f, pixel);
        c = Blend(c, rim, ring * 0.8f);
        const float shine = engine::Mathf::Clamp01(1.0f - std::hypot(u + 0.32f, v - 0.36f) / 0.28f);
        c = Blend(c, engine::Color::White(), shine * 0.75f);
        c.a = engine::SoftEdge(r - 0.95f, pixel);
        return c;
    });
}

/// A ticket: a pink stub with half-round notches on both sides and a dashed tear line.
std::shared_ptr<engine::Texture2D> TicketSprite() {
    return engine::PaintSprite(HUD_TICKET_SPRITE, 96, 96, [](float u, float v, float pixel) {
        const engine::Color body{1.0f, 0.42f, 0.55f, 1};
        const engine::Color edge{0.78f, 0.16f, 0.34f, 1};
        float d = engine::RoundedBoxDistance(u, v, 0.92f, 0.62f, 0.14f);
        // Notches bite into the middle of both short sides.
        d = std::max(d, -(std::hypot(std::fabs(u) - 0.92f, v) - 0.22f));
        engine::Color c = Blend(body, edge, (d + 0.1f) / 0.06f);
        const bool dash = std::fmod(v + 1.0f, 0.2f) < 0.11f;
        if (dash && std::fabs(u - 0.38f) < 0.035f && std::fabs(v) < 0.5f) {
            c = engine::Color{1.0f, 0.86f, 0.9f, 1};
        }
        const float star = engine::RoundedBoxDistance(u + 0.24f, v, 0.2f, 0.2f, 0.08f);
        c = Blend(c, engine::Color{1.0f, 0.95f, 0.6f, 1}, engine::SoftEdge(star, pixel));
        c.a = engine::SoftEdge(d, pixel);
        return c;
    });
}

/// A white rounded rectangle, tinted by the images showing it.
std::shared_ptr<engine::Texture2D> PanelSprite() {
    return engine::PaintSprite(HUD_PANEL_SPRITE, 192, 64, [](float u, float v, float pixel) {
        return engine::Color{1, 1, 1,
                             engine::SoftEdge(engine::RoundedBoxDistance(u, v, 2.95f, 0.95f, 0.9f), pixel)};
    });
}

void RegisterIfMissing(engine::SpriteCatalog& catalog, const char* name,
                       std::shared_ptr<engine::Texture2D> (*make)()) {
    if (catalog.Find(name) == nullptr) {
        catalog.Set(name, make());
    }
}

} // namespace

void RegisterHudSprites() {
    engine::SpriteCatalog& catalog = engine::SpriteCatalog::Current();
    RegisterIfMissing(catalog, HUD_COIN_SPRITE, CoinSprite);
    RegisterIfMissing(catalog, HUD_TICKET_SPRITE, TicketSprite);
    RegisterIfMissing(catalog, HUD_PANEL_SPRITE, PanelSprite);
}

} // namespace game
