#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/ui/TextAnchor.h"

#include <string>
#include <string_view>

namespace engine {

class Image;
class RectTransform;
class Scene;
class Text;
class Transform;

// --- Elements ---

/// A new object `name` made by `scene` under `parent`, its RectTransform placed as given. Like any child it
/// lives in its parent's scene.
RectTransform& CreateElement(Scene& scene, std::string_view name, Transform& parent, const Vector2& anchorMin,
                             const Vector2& anchorMax, const Vector2& pivot, const Vector2& anchoredPosition,
                             const Vector2& sizeDelta);

/// The same for a builder without a scene at hand, made as SceneObject::Create makes objects.
RectTransform& CreateElement(std::string_view name, Transform& parent, const Vector2& anchorMin,
                             const Vector2& anchorMax, const Vector2& pivot, const Vector2& anchoredPosition,
                             const Vector2& sizeDelta);

// --- Graphics ---

/// An image of `color` showing `sprite` (none: a plain rectangle) on the element; catches the pointer
/// when `raycastTarget`, as a new image does.
Image& AddImage(RectTransform& rect, const Color& color, std::string_view sprite = {},
                bool raycastTarget = true);

/// A label on the element; by default it lets the pointer through to what lies under it.
Text& AddText(RectTransform& rect, std::string text, int size, TextAnchor alignment,
              const Color& color = Color::White(), bool raycastTarget = false);

} // namespace engine
