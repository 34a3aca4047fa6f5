/*
 * Lays out children in two steps: it settles their sizes, then walks a cursor along the row or
 * column, writing anchors, size and position. RebuildIfNeeded compares a snapshot of settings and
 * child placements with the one kept by the last Rebuild, and skips the work when they match.
 * Enabling marks the group dirty and registers it with UiModule; disabling unregisters it.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiModule.h"

#include <algorithm>

namespace engine {

void LayoutGroup::Rebuild() {
    const Vector2 size = RectTransform::Of(sceneObject()).size();
    const std::vector<RectTransform*> children = LayoutChildren();
    // Also keeps the divisions by count below from dividing by zero.
    if (!children.empty()) {
        // Worked out from the group's upper-left corner with y growing downwards, so that a row and a
        // column are the same sum along different axes: index 0 is x, 1 is y.
        const int main = vertical_ ? 1 : 0;
        const int cross = 1 - main;
        const float start[2] = {padding.left, padding.top};
        const float inner[2] = {size.x - padding.left - padding.right, size.y - padding.top - padding.bottom};
        const bool control[2] = {childControlWidth, childControlHeight};
        const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
        const float align[2] = {AnchorFactorX(childAlignment), AnchorFactorFromTop(childAlignment)};

        const float count = static_cast<float>(children.size());
        const float gaps = spacing * (count - 1);
        std::vector<Vector2> sizes;
        sizes.reserve(children.size());
        float used = 0;
        for (const RectTransform* child : children) {
            Vector2 childSize = child->size();
            // Three children in 320 units with spacing 10 get (320 - 20) / 3 = 100 each.
            if (control[main]) {
                childSize[main] = std::max(0.0f, (inner[main] - gaps) / count);
            }
            if (control[cross]) {
                childSize[cross] = std::max(0.0f, inner[cross]);
            }
            used += childSize[main];
            sizes.push_back(childSize);
        }
        // Two 50-unit children in 300 units with spacing 10 get (300 - 10 - 100) / 2 = 95 extra
        // each; at an alignment factor of 0.5 they start 47.5 into their slots.
        const float extra =
            expand[main] && !control[main] ? std::max(0.0f, inner[main] - gaps - used) / count : 0;
        const float total = used + extra * count + gaps;
        // Content larger than the space overflows on the side opposite to the alignment, as it does in
        // the component engine.
        float cursor = start[main] + (inner[main] - total) * align[main];
        for (size_t i = 0; i < children.size(); ++i) {
            RectTransform& child = *children[i];
            const Vector2& childSize = sizes[i];
            Vector2 offset;
            offset[main] = cursor + extra * align[main];
            offset[cross] = start[cross] + (inner[cross] - childSize[cross]) * align[cross];
            cursor += childSize[main] + extra + spacing;

            const Vector2 pivot = child.pivot();
            child.SetAnchors({0, 1}, {0, 1});
            child.SetSizeDelta(childSize);
            // Anchored positions grow upwards and place the pivot, hence the negated y and 1 -
            // pivot.y: a top offset of 10, height 40 and pivot 0.5 give -30.
            child.SetAnchoredPosition(
                {offset.x + pivot.x * childSize.x, -(offset.y + (1 - pivot.y) * childSize.y)});
        }
    }
    dirty_ = false;
    // Taken after the children are placed; an earlier snapshot would differ from their new
    // placement and cause another rebuild.
    lastInputs_ = CurrentInputs();
}

bool LayoutGroup::RebuildIfNeeded() {
    if (!dirty_ && CurrentInputs() == lastInputs_) {
        return false;
    }
    Rebuild();
    return true;
}

void LayoutGroup::Awake() {
    RectTransform::Of(sceneObject());
}

void LayoutGroup::OnEnable() {
    dirty_ = true;
    UiModule::Current().Register(*this);
}

void LayoutGroup::OnDisable() {
    if (UiModule* ui = UiModule::TryCurrent()) {
        ui->Unregister(*this);
    }
}

// Skipped children take no slot and leave no gap. Only a child's own active flag counts, not that
// of its parents.
std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (const Transform* child : transform().children()) {
        const SceneObject& object = child->sceneObject();
        if (!object.activeSelf() || object.IsDestroyRequested()) {
            continue;
        }
        if (auto* rect = object.GetComponent<RectTransform>()) {
            out.push_back(rect);
        }
    }
    return out;
}

// Child placements are included, so a child moved by other code triggers a new layout.
LayoutGroup::Inputs LayoutGroup::CurrentInputs() const {
    Inputs inputs;
    if (const auto* own = GetComponent<RectTransform>()) {
        inputs.size = own->size();
    }
    inputs.padding = padding;
    inputs.spacing = spacing;
    inputs.childAlignment = childAlignment;
    inputs.flags = {childControlWidth, childControlHeight, childForceExpandWidth, childForceExpandHeight};
    for (RectTransform* child : LayoutChildren()) {
        inputs.children.push_back(ChildState{Ref<RectTransform>(child), child->anchorMin(),
                                             child->anchorMax(), child->pivot(), child->anchoredPosition(),
                                             child->sizeDelta()});
    }
    return inputs;
}

} // namespace engine
