#include "engine/ui/RectTransform.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"

#include <algorithm>

namespace engine {

namespace {

Vector2 ScreenSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

/// The rectangle spanned by two corners given in any order (a negative scale flips them).
Rect SpanOf(const Vector2& a, const Vector2& b) {
    const Vector2 low = Vector2::Min(a, b);
    const Vector2 high = Vector2::Max(a, b);
    return Rect{low.x, low.y, high.x - low.x, high.y - low.y};
}

Vector2 ScaleXY(const Transform& transform) {
    const Vector3& scale = transform.localScale();
    return {scale.x, scale.y};
}

} // namespace

RectTransform& RectTransform::Of(SceneObject& object) {
    if (auto* existing = object.GetComponent<RectTransform>()) {
        return *existing;
    }
    return *object.AddComponent<RectTransform>();
}

// --- Placement ---

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = axis == Axis::Horizontal ? 0 : 1;
    // size = anchor span * parent size + sizeDelta, so only sizeDelta has to change.
    sizeDelta_[i] = size - (anchorMax_[i] - anchorMin_[i]) * ParentSize()[i];
}

// --- Computed rectangles ---

Vector2 RectTransform::size() const {
    return Resolve().localRect.size();
}

Rect RectTransform::localRect() const {
    return Resolve().localRect;
}

Rect RectTransform::rect() const {
    if (ScreenCanvas() != nullptr) {
        const Vector2 screen = ScreenSize();
        return Rect{0, 0, screen.x, screen.y};
    }
    const RectTransform* parent = parentRect();
    const Rect parentLocal = parent != nullptr ? parent->localRect() : Rect{};
    const Rect* above = parent != nullptr ? &parentLocal : nullptr;
    const Rect local = LocalRectIn(above);
    const Vector2 at = PivotInParent(above);
    const Vector2 scale = ScaleXY(transform());
    return SpanOf(at + Vector2::Scale(scale, {local.xMin(), local.yMin()}),
                  at + Vector2::Scale(scale, {local.xMax(), local.yMax()}));
}

Rect RectTransform::ScreenRect() const {
    Resolve();
    return cache_.screenRect;
}

void RectTransform::GetWorldCorners(std::array<Vector3, 4>& corners) const {
    const Rect screen = ScreenRect();
    corners[0] = {screen.xMin(), screen.yMin(), 0};
    corners[1] = {screen.xMin(), screen.yMax(), 0};
    corners[2] = {screen.xMax(), screen.yMax(), 0};
    corners[3] = {screen.xMax(), screen.yMin(), 0};
}

bool RectTransform::ContainsScreenPoint(const Vector2& screenPoint) const {
    return ScreenRect().Contains(screenPoint);
}

// --- Conversions ---

Vector2 RectTransform::LocalToScreen(const Vector2& localPoint) const {
    const Resolved& mapping = Resolve();
    return mapping.origin + Vector2::Scale(mapping.scale, localPoint);
}

Vector2 RectTransform::ScreenToLocal(const Vector2& screenPoint) const {
    const Resolved& mapping = Resolve();
    const Vector2 offset = screenPoint - mapping.origin;
    return {mapping.scale.x != 0 ? offset.x / mapping.scale.x : 0,
            mapping.scale.y != 0 ? offset.y / mapping.scale.y : 0};
}

Vector2 RectTransform::screenScale() const {
    return Resolve().scale;
}

// --- Resolving ---

const RectTransform::Resolved& RectTransform::Resolve() const {
    if (!Fresh()) {
        Recompute();
    }
    return cache_.resolved;
}

Rect RectTransform::ScreenRectOf(const Resolved& resolved) {
    const Rect& local = resolved.localRect;
    return SpanOf(resolved.origin + Vector2::Scale(resolved.scale, {local.xMin(), local.yMin()}),
                  resolved.origin + Vector2::Scale(resolved.scale, {local.xMax(), local.yMax()}));
}

bool RectTransform::Fresh() const {
    const Cache& kept = cache_;
    // The cheap checks come first, and the kept references are read only once they are known to hold.
    if (kept.serial == 0 || kept.transformVersion != transform().worldVersion() ||
        kept.screenVersion != Screen::version() || kept.canvasVersion != Canvas::hierarchyVersion()) {
        return false;
    }
    if (const Canvas* canvas = kept.screenCanvas.Get()) {
        // A root canvas' scaling values are plain fields, so they are compared rather than watched.
        return canvas->scaleFactor == kept.scaleFactor &&
               canvas->referenceResolution == kept.referenceResolution &&
               canvas->matchWidthOrHeight == kept.matchWidthOrHeight;
    }
    if (!kept.hadParent) {
        // Rare (an element under an object that is no interface element): one that resolved against the
        // screen follows a rectangle added to its parent object later.
        return parentRect() == nullptr;
    }
    const RectTransform* parent = kept.parent.Get();
    return parent != nullptr && parent->Fresh() && parent->cache_.serial == kept.parentSerial;
}

void RectTransform::Recompute() const {
    // One counter for every element, so that a serial is never handed out twice, even to an element made
    // where a destroyed one was.
    static uint64_t lastSerial = 0;
    Cache kept;
    kept.transformVersion = transform().worldVersion();
    kept.screenVersion = Screen::version();
    kept.canvasVersion = Canvas::hierarchyVersion();
    if (const Canvas* canvas = ScreenCanvas()) {
        kept.screenCanvas = const_cast<Canvas*>(canvas);
        kept.scaleFactor = canvas->scaleFactor;
        kept.referenceResolution = canvas->referenceResolution;
        kept.matchWidthOrHeight = canvas->matchWidthOrHeight;
        kept.resolved = ResolveUnder(nullptr);
    } else if (RectTransform* parent = parentRect()) {
        kept.hadParent = true;
        kept.parent = parent;
        const Resolved& above = parent->Resolve();
        kept.parentSerial = parent->cache_.serial;
        kept.resolved = ResolveUnder(&above);
    } else {
        kept.resolved = ResolveUnder(nullptr);
    }
    kept.screenRect = ScreenRectOf(kept.resolved);
    kept.serial = ++lastSerial;
    cache_ = std::move(kept);
}

RectTransform::Resolved RectTransform::ResolveUnder(const Resolved* parent) const {
    Resolved out;
    if (const Canvas* canvas = ScreenCanvas()) {
        // A root canvas is driven: it spans the screen whatever its own anchors say, and its scale factor
        // turns its units into pixels.
        const float factor = Canvas::ScaleFactorOf(*canvas);
        const Vector2 screen = ScreenSize();
        const Vector2 extent = screen / factor;
        out.localRect = Rect{-pivot_.x * extent.x, -pivot_.y * extent.y, extent.x, extent.y};
        out.origin = Vector2::Scale(pivot_, screen);
        out.scale = {factor, factor};
        return out;
    }
    // Above the top element the parent space is the screen itself: origin 0, one pixel per unit.
    const Resolved above = parent != nullptr ? *parent : Resolved{};
    const Rect* parentLocal = parent != nullptr ? &parent->localRect : nullptr;
    out.localRect = LocalRectIn(parentLocal);
    out.origin = above.origin + Vector2::Scale(above.scale, PivotInParent(parentLocal));
    out.scale = Vector2::Scale(above.scale, ScaleXY(transform()));
    return out;
}

// --- Hierarchy ---

RectTransform* RectTransform::parentRect() const {
    const Transform* parent = transform().parent();
    return parent != nullptr ? parent->sceneObject().GetComponent<RectTransform>() : nullptr;
}

// --- Internals ---

const Canvas* RectTransform::ScreenCanvas() const {
    const Canvas* canvas = GetComponent<Canvas>();
    return canvas != nullptr && canvas->isRootCanvas() ? canvas : nullptr;
}

Vector2 RectTransform::ParentSize() const {
    const RectTransform* parent = parentRect();
    return parent != nullptr ? parent->size() : ScreenSize();
}

Rect RectTransform::LocalRectIn(const Rect* parentLocal) const {
    const Vector2 parentSize = parentLocal != nullptr ? parentLocal->size() : ScreenSize();
    const Vector2 extent = Vector2::Scale(anchorMax_ - anchorMin_, parentSize) + sizeDelta_;
    return Rect{-pivot_.x * extent.x, -pivot_.y * extent.y, extent.x, extent.y};
}

Vector2 RectTransform::PivotInParent(const Rect* parentLocal) const {
    // The parent's space has its origin at the parent's pivot; the screen's at its lower-left corner.
    Vector2 parentMin{};
    Vector2 parentSize = ScreenSize();
    if (parentLocal != nullptr) {
        parentMin = {parentLocal->xMin(), parentLocal->yMin()};
        parentSize = parentLocal->size();
    }
    const Vector2 low = parentMin + Vector2::Scale(anchorMin_, parentSize);
    const Vector2 high = parentMin + Vector2::Scale(anchorMax_, parentSize);
    const Vector2 reference = low + Vector2::Scale(high - low, pivot_);
    return reference + anchoredPosition_;
}

Rect IntersectRects(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin());
    const float y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax());
    const float y1 = std::min(a.yMax(), b.yMax());
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

} // namespace engine
