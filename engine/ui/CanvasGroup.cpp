#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CanvasGroup::SetAlpha(float value) {
    alpha_ = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

CanvasGroup::Inherited CanvasGroup::At(const SceneObject& object) {
    const Transform* parent = object.transform().parent();
    const Inherited above = parent != nullptr ? At(parent->sceneObject()) : Inherited{};
    return Apply(object, above);
}

CanvasGroup::Inherited CanvasGroup::Apply(const SceneObject& object, Inherited above) {
    Inherited result = above;
    for (const auto& component : object.components()) {
        if ((component->kinds() & COMPONENT_KIND) == 0 || !component->enabled()) {
            continue;
        }
        const auto* group = static_cast<const CanvasGroup*>(component.get());
        if (group->ignoreParentGroups) {
            result = Inherited{};
        }
        result.alpha *= group->alpha_;
        result.blocksRaycasts = result.blocksRaycasts && group->blocksRaycasts_;
        result.interactable = result.interactable && group->interactable_;
    }
    return result;
}

} // namespace engine
