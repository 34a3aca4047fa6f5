#include "engine/ui/Canvas.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiModule.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

/// The nearest canvas on a parent object, enabled or not.
Canvas* ParentCanvas(const Component& from) {
    for (const Transform* at = from.transform().parent(); at != nullptr; at = at->parent()) {
        if (Canvas* canvas = at->sceneObject().GetComponent<Canvas>()) {
            return canvas;
        }
    }
    return nullptr;
}

/// Bumped by every canvas made or destroyed; one counter for every context, so a value is never reused.
uint64_t canvasHierarchyVersion = 0;

} // namespace

uint64_t Canvas::hierarchyVersion() {
    return canvasHierarchyVersion;
}

bool Canvas::isRootCanvas() const {
    return ParentCanvas(*this) == nullptr;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (Canvas* above = ParentCanvas(*this); above != nullptr; above = ParentCanvas(*above)) {
        root = above;
    }
    return root;
}

int Canvas::renderOrder() const {
    const Canvas* at = this;
    while (!at->isSortingCanvas()) {
        at = ParentCanvas(*at);
    }
    return at->sortingOrder;
}

float Canvas::ScaleFactorOf(const Canvas& canvas) {
    const Canvas& root = *canvas.rootCanvas();
    if (root.referenceResolution.x > 0 && root.referenceResolution.y > 0) {
        // Blending in log space keeps the factor symmetric: halving the width ratio and doubling the
        // height ratio at a match of 0.5 gives 1, as a linear blend would not.
        const float widthRatio = static_cast<float>(Screen::width()) / root.referenceResolution.x;
        const float heightRatio = static_cast<float>(Screen::height()) / root.referenceResolution.y;
        const float match = std::clamp(root.matchWidthOrHeight, 0.0f, 1.0f);
        return std::exp2((1 - match) * std::log2(widthRatio) + match * std::log2(heightRatio));
    }
    return root.scaleFactor > 0 ? root.scaleFactor : 1.0f;
}

// Made and destroyed rather than woken and destroyed: a canvas added to an inactive object is found by
// the rectangles below it before it wakes.
Canvas::Canvas() {
    ++canvasHierarchyVersion;
}

Canvas::~Canvas() {
    ++canvasHierarchyVersion;
}

void Canvas::Awake() {
    RectTransform::Of(sceneObject());
}

void Canvas::OnEnable() {
    UiModule& ui = UiModule::Current();
    if (serial_ == 0) {
        serial_ = ui.NextCanvasSerial();
    }
    ui.Register(*this);
}

void Canvas::OnDisable() {
    if (UiModule* ui = UiModule::TryCurrent()) {
        ui->Unregister(*this);
    }
}

} // namespace engine
