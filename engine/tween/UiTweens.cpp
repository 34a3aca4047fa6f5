#include "engine/tween/UiTweens.h"

#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::Tween {

// The setters below hold plain pointers: every tween is linked to the component, and a linked tween never
// steps (or completes) once its target is destroyed, so the pointer is only used while it is valid.

// --- Placement ---

TweenHandle AnchorMove(RectTransform& rect, const Vector2& end, float seconds, bool snapping) {
    RectTransform* r = &rect;
    return To([r] { return r->anchoredPosition(); }, [r](Vector2 v) { r->SetAnchoredPosition(v); }, end,
              seconds)
        .SetTarget(r)
        .SetSnapping(snapping);
}

TweenHandle AnchorMoveX(RectTransform& rect, float end, float seconds, bool snapping) {
    RectTransform* r = &rect;
    return To([r] { return r->anchoredPosition().x; },
              [r](float x) {
                  r->SetAnchoredPosition({x, r->anchoredPosition().y});
              },
              end, seconds)
        .SetTarget(r)
        .SetSnapping(snapping);
}

TweenHandle AnchorMoveY(RectTransform& rect, float end, float seconds, bool snapping) {
    RectTransform* r = &rect;
    return To([r] { return r->anchoredPosition().y; },
              [r](float y) {
                  r->SetAnchoredPosition({r->anchoredPosition().x, y});
              },
              end, seconds)
        .SetTarget(r)
        .SetSnapping(snapping);
}

TweenHandle Scale(RectTransform& rect, const Vector3& end, float seconds) {
    return Scale(rect.transform(), end, seconds).SetTarget(&rect);
}

TweenHandle Scale(RectTransform& rect, float end, float seconds) {
    return Scale(rect.transform(), end, seconds).SetTarget(&rect);
}

// --- Colour and opacity ---

TweenHandle Tint(Graphic& graphic, const Color& end, float seconds) {
    Graphic* g = &graphic;
    return To([g] { return g->color(); }, [g](Color c) { g->SetColor(c); }, end, seconds).SetTarget(g);
}

TweenHandle Fade(Graphic& graphic, float end, float seconds) {
    Graphic* g = &graphic;
    return To([g] { return g->color().a; },
              [g](float a) {
                  Color c = g->color();
                  c.a = a;
                  g->SetColor(c);
              },
              end, seconds)
        .SetTarget(g);
}

TweenHandle Fade(CanvasGroup& group, float end, float seconds) {
    CanvasGroup* g = &group;
    return To([g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, end, seconds).SetTarget(g);
}

} // namespace engine::Tween
