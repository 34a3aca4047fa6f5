#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

/// One counter for every context, so a value is never reused.
uint64_t interactionCounter = 1;

} // namespace

CanvasGroup::CanvasGroup() {
    ++interactionCounter;
}

CanvasGroup::~CanvasGroup() {
    ++interactionCounter;
}

uint64_t CanvasGroup::interactionVersion() {
    return interactionCounter;
}

void CanvasGroup::SetIgnoreParentGroups(bool value) {
    if (ignoreParentGroups_ != value) {
        ignoreParentGroups_ = value;
        ++interactionCounter;
    }
}

void CanvasGroup::SetInteractable(bool value) {
    if (interactable_ != value) {
        interactable_ = value;
        ++interactionCounter;
    }
}

// A group's enabled switch matters only while its object is active, and going inactive or active again
// passes through these, so a change made while inactive is seen at the next activation.
void CanvasGroup::OnEnable() {
    ++interactionCounter;
}

void CanvasGroup::OnDisable() {
    ++interactionCounter;
}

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
        if (group->ignoreParentGroups_) {
            result = Inherited{};
        }
        result.alpha *= group->alpha_;
        result.blocksRaycasts = result.blocksRaycasts && group->blocksRaycasts_;
        result.interactable = result.interactable && group->interactable_;
    }
    return result;
}

} // namespace engine
