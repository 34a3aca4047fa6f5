#pragma once

#include "engine/core/Engine.h"
#include "engine/input/PointerEvents.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <string>

namespace ui_test {

/// A root canvas object (it covers the 540 x 960 headless screen).
inline engine::Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0,
                                  engine::Transform* parent = nullptr) {
    engine::SceneObject* object = engine::SceneObject::Create(name, parent);
    auto* canvas = object->AddComponent<engine::Canvas>();
    canvas->sortingOrder = sortingOrder;
    return canvas;
}

/// An element anchored at its parent's lower-left corner with its pivot there too, so that `area` is
/// its rectangle in the parent's units measured from the parent's lower-left corner.
inline engine::RectTransform& MakeElement(const std::string& name, engine::Transform& parent,
                                          const engine::Rect& area) {
    engine::SceneObject* object = engine::SceneObject::Create(name, &parent);
    engine::RectTransform& rect = engine::RectTransform::Of(*object);
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetPivot({0, 0});
    rect.SetAnchoredPosition({area.x, area.y});
    rect.SetSizeDelta({area.width, area.height});
    return rect;
}

/// An image on a new element (see MakeElement).
inline engine::Image* MakeImage(const std::string& name, engine::Transform& parent,
                                const engine::Rect& area) {
    return MakeElement(name, parent, area).sceneObject().AddComponent<engine::Image>();
}

/// A full-screen surface behind the interface that counts presses and releases, as a play-area
/// touch surface does.
class TouchSurfaceProbe : public engine::Component,
                          public engine::IPointerDownHandler,
                          public engine::IPointerUpHandler {
public:
    int downs = 0;
    int ups = 0;
    engine::Vector2 lastDown;
    void OnPointerDown(const engine::PointerEventData& data) override {
        ++downs;
        lastDown = data.position;
    }
    void OnPointerUp(const engine::PointerEventData& /*data*/) override { ++ups; }
};

} // namespace ui_test
