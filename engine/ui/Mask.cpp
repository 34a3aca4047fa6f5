/*
 * Gives the mask's object a rectangle to clip to.
 */
#include "engine/ui/Mask.h"

#include "engine/ui/RectTransform.h"

namespace engine {

void Mask::Awake() {
    RectTransform::Of(sceneObject());
}

} // namespace engine
