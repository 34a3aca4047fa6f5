/*
 * Builds interface objects from code in two steps: CreateElement makes a scene object and places
 * its RectTransform, then AddImage or AddText puts a graphic on that element. The two
 * CreateElement overloads differ only in who makes the object and share Place for the layout.
 */
#include "engine/ui/UiBuild.h"

#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <utility>

namespace engine {

namespace {

// Writes all five layout values on each call, so none is left at its default.
RectTransform& Place(SceneObject& object, const Vector2& anchorMin, const Vector2& anchorMax,
                     const Vector2& pivot, const Vector2& anchoredPosition, const Vector2& sizeDelta) {
    RectTransform& rect = RectTransform::Of(object);
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetPivot(pivot);
    rect.SetAnchoredPosition(anchoredPosition);
    rect.SetSizeDelta(sizeDelta);
    return rect;
}

} // namespace

// --- Elements ---

RectTransform& CreateElement(Scene& scene, std::string_view name, Transform& parent, const Vector2& anchorMin,
                             const Vector2& anchorMax, const Vector2& pivot, const Vector2& anchoredPosition,
                             const Vector2& sizeDelta) {
    return Place(*scene.Create(std::string(name), &parent), anchorMin, anchorMax, pivot, anchoredPosition,
                 sizeDelta);
}

RectTransform& CreateElement(std::string_view name, Transform& parent, const Vector2& anchorMin,
                             const Vector2& anchorMax, const Vector2& pivot, const Vector2& anchoredPosition,
                             const Vector2& sizeDelta) {
    return Place(*SceneObject::Create(std::string(name), &parent), anchorMin, anchorMax, pivot,
                 anchoredPosition, sizeDelta);
}

// --- Graphics ---

Image& AddImage(RectTransform& rect, const Color& color, std::string_view sprite, bool raycastTarget) {
    auto* image = rect.sceneObject().AddComponent<Image>();
    image->SetColor(color);
    // Only the name is stored and no texture is looked up here, so the sprite need not be
    // registered yet.
    image->sprite = std::string(sprite);
    image->raycastTarget = raycastTarget;
    return *image;
}

Text& AddText(RectTransform& rect, std::string text, int size, TextAnchor alignment, const Color& color,
              bool raycastTarget) {
    auto* label = rect.sceneObject().AddComponent<Text>();
    // A new label starts with empty text and no runs, so passing an empty string changes nothing
    // and the label yields no runs; other text is parsed when the runs are first read.
    label->SetText(std::move(text));
    label->fontSize = size;
    label->alignment = alignment;
    label->SetColor(color);
    // Labels mostly sit on buttons and panels: they must not take the press from what lies under them.
    label->raycastTarget = raycastTarget;
    return *label;
}

} // namespace engine
