#pragma once

#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Camera;
} // namespace engine

namespace game {

/// A plain copy of an interface element made beside it, under the same parent and drawn above its
/// siblings: the rectangle, local scale and rotation, layer, image and text of the element and of every
/// descendant with a rectangle. Other components are not copied, and the copy catches no pointer hits.
/// Null when the element has no object to copy.
engine::RectTransform* CopyInterfaceElement(const engine::RectTransform& source);

/// Makes a copy that CopyInterfaceElement made of `source` (its place in the hierarchy aside) what a new
/// copy of `source` would be now: every copied property of it and of its elements set again, in the same
/// order. False, with the copy left as it was, when the copy no longer has the source's shape (an image,
/// text or element below added or taken away since) or either is being destroyed.
bool RefreshInterfaceCopy(const engine::RectTransform& source, engine::RectTransform& copy);

/// The anchored position that puts `rect`'s pivot on `screenPoint` (pixels, lower-left origin), for its
/// current parent, anchors and canvas scale.
engine::Vector2 AnchoredPositionAt(const engine::RectTransform& rect, const engine::Vector2& screenPoint);

/// AnchoredPositionAt for many points: `rect`'s place as it is now, read once. It answers for any element
/// alike (same parent, anchors, pivot, anchored position and size) until one of those or a rectangle
/// above changes.
class ScreenPlacement {
public:
    explicit ScreenPlacement(const engine::RectTransform& rect);
    /// What AnchoredPositionAt(rect, screenPoint) gives.
    engine::Vector2 AnchoredPositionAt(const engine::Vector2& screenPoint) const;

private:
    engine::Vector2 anchoredPosition_;
    engine::Vector2 pivotOnScreen_;
    const engine::RectTransform* parent_ = nullptr;
    engine::Vector2 pivotInParent_; ///< the pivot's screen point in the parent's units
};

/// The screen point (pixels, lower-left origin) of `target`: its pivot for an interface element, else its
/// world position through `camera`; without a camera its world x and y (the overlay interface's world).
engine::Vector2 ScreenPointOf(const engine::Transform& target, const engine::Camera* camera);

} // namespace game
