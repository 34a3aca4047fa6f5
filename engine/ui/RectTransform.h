#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <array>

namespace engine {

/// The rectangle of an interface element inside its parent's rectangle, with the component engine's
/// names. Anchors are fractions of the parent rectangle (0,0 lower-left, 1,1 upper-right); the pivot is
/// a fraction of this rectangle; `anchoredPosition` places the pivot relative to the anchor reference
/// point (the anchors' frame at the pivot's fractions); `sizeDelta` is the size beyond the anchors'
/// span. The object's transform contributes its local scale (about the pivot) and its sibling index
/// (drawing order); its local position and rotation are not used by the interface.
///
/// Everything is derived from the parent chain and kept until it may have changed: this element's placement
/// values, its transform (scale, parent) or one above it, a rectangle above it, a canvas made or destroyed,
/// a root canvas' scaling values, or the screen's size or safe area. So a rectangle always follows those
/// changes, and a repeated read costs a few compares per level. The parent rectangle is the parent
/// object's RectTransform, or the screen for an element without one; a root canvas always covers the whole
/// screen.
class Canvas;

class RectTransform : public Component {
public:
    using KindRoot = RectTransform;
    static constexpr uint32_t COMPONENT_KIND = ComponentKind::RECT_TRANSFORM;

    enum class Axis { Horizontal, Vertical };

    /// The object's RectTransform, added when it has none.
    static RectTransform& Of(SceneObject& object);

    // --- Placement ---
    const Vector2& anchorMin() const { return anchorMin_; }
    void SetAnchorMin(const Vector2& value) { Change(anchorMin_, value); }
    const Vector2& anchorMax() const { return anchorMax_; }
    void SetAnchorMax(const Vector2& value) { Change(anchorMax_, value); }
    /// Sets both anchors at once.
    void SetAnchors(const Vector2& min, const Vector2& max) {
        Change(anchorMin_, min);
        Change(anchorMax_, max);
    }
    const Vector2& pivot() const { return pivot_; }
    void SetPivot(const Vector2& value) { Change(pivot_, value); }
    /// Position of the pivot relative to the anchor reference point, in parent units.
    const Vector2& anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(const Vector2& value) { Change(anchoredPosition_, value); }
    /// Size beyond the span of the anchors; equal to the size when both anchors coincide.
    const Vector2& sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(const Vector2& value) { Change(sizeDelta_, value); }
    /// Changes `sizeDelta` along one axis so that the size becomes `size` with the current anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // --- Computed rectangles ---
    /// Width and height in this element's own units (before its scale).
    Vector2 size() const;
    /// This rectangle in its own space, relative to its pivot (x = -pivot.x * width...).
    Rect localRect() const;
    /// This rectangle in the parent rectangle's space (origin at the parent's pivot; the screen's
    /// lower-left corner for an element without a parent rectangle), own scale applied about the pivot.
    Rect rect() const;
    /// The rectangle on the screen in pixels (origin lower-left, y up), for drawing and hit tests.
    Rect ScreenRect() const;
    /// The four screen corners, z 0, in the order lower-left, upper-left, upper-right, lower-right
    /// (an overlay interface's world space is the screen).
    void GetWorldCorners(std::array<Vector3, 4>& corners) const;
    /// True when the screen point lies inside ScreenRect().
    bool ContainsScreenPoint(const Vector2& screenPoint) const;

    // --- Conversions ---
    /// A point of this element's own space (relative to its pivot) on the screen.
    Vector2 LocalToScreen(const Vector2& localPoint) const;
    /// A screen point in this element's own space; the pivot when a scale is zero.
    Vector2 ScreenToLocal(const Vector2& screenPoint) const;
    /// Screen pixels per unit of this element's own space, per axis.
    Vector2 screenScale() const;

    // --- Resolving ---
    /// What an element's children need of it: its own rectangle and the map of its space to the screen
    /// (screen = origin + scale * local).
    struct Resolved {
        Rect localRect;
        Vector2 origin;
        Vector2 scale{1, 1};
    };
    /// The whole chain up to the top of the interface, resolved (kept until something it depends on
    /// changes; valid until the next change to this element or one above it).
    const Resolved& Resolve() const;
    /// The screen rectangle of a resolved element (ScreenRect()).
    static Rect ScreenRectOf(const Resolved& resolved);

    // --- Hierarchy ---
    /// The parent object's RectTransform, or null at the top of an interface.
    RectTransform* parentRect() const;

private:
    /// What a kept resolution was worked out from; it holds while all of it is unchanged.
    struct Cache {
        Resolved resolved;
        Rect screenRect;
        /// Unique to one working-out, so that a child can tell its parent's result was replaced; 0 when
        /// nothing is kept.
        uint64_t serial = 0;
        uint32_t transformVersion = 0;
        uint64_t screenVersion = 0;
        uint64_t canvasVersion = 0;
        bool hadParent = false;
        Ref<RectTransform> parent;
        uint64_t parentSerial = 0;
        /// The root canvas on this object and the values its scale factor came from.
        Ref<Canvas> screenCanvas;
        float scaleFactor = 1;
        Vector2 referenceResolution;
        float matchWidthOrHeight = 0;
    };

    void Change(Vector2& field, const Vector2& value) {
        if (!(field == value)) {
            field = value;
            cache_.serial = 0;
        }
    }
    /// The kept resolution still holds (checked up the chain).
    bool Fresh() const;
    /// Works this element out again from its parent's (kept) result.
    void Recompute() const;
    /// Its resolution from its parent rectangle's result (null when the parent object has no RectTransform).
    Resolved ResolveUnder(const Resolved* parent) const;
    /// This element's canvas when it is a root canvas (which covers the screen), else null.
    const Canvas* ScreenCanvas() const;
    Vector2 ParentSize() const;
    /// Its own rectangle, given the parent rectangle's own one (null: the screen is the parent).
    Rect LocalRectIn(const Rect* parentLocal) const;
    /// Its pivot in the parent's space, given the parent rectangle's own one (null: the screen).
    Vector2 PivotInParent(const Rect* parentLocal) const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{};
    Vector2 sizeDelta_{100, 100};
    mutable Cache cache_;
};

/// The overlap of two rectangles; zero width or height when they do not overlap.
Rect IntersectRects(const Rect& a, const Rect& b);

} // namespace engine
