#pragma once

// Tweens of interface elements, in namespace `engine::Tween` with the rest of the library (see Tween.h).
// Each is linked to the component it changes: once that component (or its object) is destroyed the tween
// is killed silently, and `Tween::KillTweensOf(component)` finds it.
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/tween/TweenHandle.h"

namespace engine {

class CanvasGroup;
class Graphic;
class RectTransform;

namespace Tween {

// --- Placement ---

/// Moves the anchored position to `end`; `snapping` rounds to whole units.
TweenHandle AnchorMove(RectTransform& rect, const Vector2& end, float seconds, bool snapping = false);
/// Moves one axis of the anchored position, leaving the other free for other tweens.
TweenHandle AnchorMoveX(RectTransform& rect, float end, float seconds, bool snapping = false);
TweenHandle AnchorMoveY(RectTransform& rect, float end, float seconds, bool snapping = false);
/// Scales the element (its transform's local scale) to `end`; also found by KillTweensOf(transform).
TweenHandle Scale(RectTransform& rect, const Vector3& end, float seconds);
/// Scales the element to `end` on every axis.
TweenHandle Scale(RectTransform& rect, float end, float seconds);

// --- Colour and opacity ---

/// Blends the colour of an image or a text to `end`, every channel.
TweenHandle Tint(Graphic& graphic, const Color& end, float seconds);
/// Fades the alpha of an image's or a text's colour to `end`, keeping the other channels free.
TweenHandle Fade(Graphic& graphic, float end, float seconds);
/// Fades a canvas group's alpha to `end` (the group keeps it within [0, 1]).
TweenHandle Fade(CanvasGroup& group, float end, float seconds);

} // namespace Tween
} // namespace engine
