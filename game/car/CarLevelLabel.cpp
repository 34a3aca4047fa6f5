#include "game/car/CarLevelLabel.h"

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace game {

void CarLevelLabel::LateUpdate() {
    const engine::Camera* camera = engine::Camera::main();
    const engine::Transform* part = anchor.Get();
    const engine::Canvas* canvas = GetComponentInParent<engine::Canvas>();
    if (camera == nullptr || part == nullptr || canvas == nullptr) {
        SetVisible(false);
        return;
    }
    const engine::Vector3 screen =
        camera->WorldToScreenPoint(part->position() + engine::Vector3{0, height, 0});
    // A point behind the camera projects mirrored onto the screen; it is simply out of view.
    if (screen.z <= 0) {
        SetVisible(false);
        return;
    }
    // The label is anchored at the canvas' lower-left corner, where screen pixels start, so its position is
    // the screen point in canvas units.
    const float scale = engine::Canvas::ScaleFactorOf(*canvas);
    if (scale > 0) {
        engine::RectTransform::Of(sceneObject()).SetAnchoredPosition({screen.x / scale, screen.y / scale});
    }
    SetVisible(true);
}

void CarLevelLabel::SetVisible(bool value) {
    visible_ = value;
    // Asked every frame, so the text is kept; a text taken away is looked for again.
    if (!text_) {
        text_ = engine::Ref<engine::Text>(GetComponent<engine::Text>());
    }
    if (engine::Text* text = text_.Get()) {
        if (text->enabled() != value) {
            text->SetEnabled(value);
        }
    }
}

} // namespace game
