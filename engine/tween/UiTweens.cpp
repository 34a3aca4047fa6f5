/*
 * Builds tweens of interface components from a getter and a setter for one property, and links
 * each to its component. Tweens of a single axis or of alpha read the whole value again at each
 * write and replace only their own part, so tweens of the other parts can run beside them. Scaling
 * reuses the transform's own tween and only changes the link.
 */
#include "engine/tween/UiTweens.h"

#include "engine/tween/Tween.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::Tween {

// The setters below hold plain pointers: every tween is linked to the component, and a linked tween never
// steps (or completes) once its target is destroyed, so the pointer is only used while it is valid.

using detail::TweenValue;
using detail::TweenValueType;

// --- Placement ---

TweenHandle AnchorMove(RectTransform& rect, const Vector2& end, float seconds, bool snapping) {
    RectTransform* r = &rect;
    return detail::ValueTween([r] { return TweenValue::Of(r->anchoredPosition()); },
                              [r](const TweenValue& v) { r->SetAnchoredPosition(v.AsVector2()); },
                              TweenValue::Of(end), seconds, TweenValueType::Vector2)
        .SetTarget(r)
        .SetSnapping(snapping);
}

TweenHandle AnchorMoveX(RectTransform& rect, float end, float seconds, bool snapping) {
    RectTransform* r = &rect;
    return detail::ValueTween([r] { return TweenValue::Of(r->anchoredPosition().x); },
                              [r](const TweenValue& x) {
                                  // The current y is read at each write, not captured at creation;
                                  // a captured y would undo an AnchorMoveY running at the same
                                  // time.
                                  r->SetAnchoredPosition({x.AsFloat(), r->anchoredPosition().y});
                              },
                              TweenValue::Of(end), seconds, TweenValueType::Float)
        .SetTarget(r)
        .SetSnapping(snapping);
}

TweenHandle AnchorMoveY(RectTransform& rect, float end, float seconds, bool snapping) {
    RectTransform* r = &rect;
    return detail::ValueTween([r] { return TweenValue::Of(r->anchoredPosition().y); },
                              [r](const TweenValue& y) {
                                  r->SetAnchoredPosition({r->anchoredPosition().x, y.AsFloat()});
                              },
                              TweenValue::Of(end), seconds, TweenValueType::Float)
        .SetTarget(r)
        .SetSnapping(snapping);
}

TweenHandle Scale(RectTransform& rect, const Vector3& end, float seconds) {
    // The transform version does the scaling; SetTarget then ties the tween's life to the rect, so
    // it stops with that component.
    return Scale(rect.transform(), end, seconds).SetTarget(&rect);
}

TweenHandle Scale(RectTransform& rect, float end, float seconds) {
    return Scale(rect.transform(), end, seconds).SetTarget(&rect);
}

// --- Colour and opacity ---

TweenHandle Tint(Graphic& graphic, const Color& end, float seconds) {
    Graphic* g = &graphic;
    // Writes all four channels, so a Fade running on the same graphic competes for alpha, and
    // whichever steps later in a frame wins.
    return detail::ValueTween([g] { return TweenValue::Of(g->color()); },
                              [g](const TweenValue& c) { g->SetColor(c.AsColor()); }, TweenValue::Of(end),
                              seconds, TweenValueType::Color)
        .SetTarget(g);
}

TweenHandle Fade(Graphic& graphic, float end, float seconds) {
    Graphic* g = &graphic;
    return To([g] { return g->color().a; },
              [g](float a) {
                  // Starts from the present colour so that only alpha is replaced and changes made
                  // to red, green and blue meanwhile survive.
                  Color c = g->color();
                  c.a = a;
                  g->SetColor(c);
              },
              end, seconds)
        .SetTarget(g);
}

TweenHandle Fade(CanvasGroup& group, float end, float seconds) {
    CanvasGroup* g = &group;
    // The setter passes on the unclamped value, and the group limits it: a linear fade from 0 to 2
    // looks finished halfway through.
    return To([g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, end, seconds).SetTarget(g);
}

} // namespace engine::Tween
