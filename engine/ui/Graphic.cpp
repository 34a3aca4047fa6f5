/*
 * Finds a graphic's rectangle by component lookup; Awake makes sure one exists.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

void Graphic::Awake() {
    RectTransform::Of(sceneObject());
}

} // namespace engine
