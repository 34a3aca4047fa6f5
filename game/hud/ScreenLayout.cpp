/*
 * Interface components that do their work from lifecycle hooks: most act once, in Awake or at the
 * first OnEnable, while LayoutForceUpdater acts in every Update. NotchSafeArea and
 * HeaderController both start from the screen's safe area in pixels, but one turns it into anchor
 * fractions and the other into canvas units.
 */
#include "game/hud/ScreenLayout.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Rect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "game/services/Logger.h"

namespace game {

namespace {

const NamedLogger LOG("ScreenLayout");

/// The outermost canvas above `transform`, or null.
const engine::Canvas* RootCanvasOf(engine::Transform& transform) {
    const engine::Canvas* root = nullptr;
    for (engine::Transform* t = &transform; t != nullptr; t = t->parent()) {
        if (const auto* canvas = t->sceneObject().GetComponent<engine::Canvas>()) {
            // No early exit: a canvas further up overwrites a nested one, so the last one found is
            // the outermost.
            root = canvas;
        }
    }
    return root;
}

} // namespace

// --- NotchSafeArea ---

void NotchSafeArea::AdjustSafeArea(engine::RectTransform& rect, float width, float height) {
    // Both anchors collapse into the corner first, so a screen without a size leaves a defined
    // result and is never divided by.
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({0, 0});
    if (width <= 0 || height <= 0) {
        return;
    }
    const engine::Rect area = engine::Screen::safeArea();
    // On a 1000 x 2000 screen with a safe area from y 100 to 1900, the anchors run from 0.05 to
    // 0.95 in height. Offsets are not touched, so the fit is exact only while they are zero.
    rect.SetAnchorMin({area.x / width, area.y / height});
    rect.SetAnchorMax({(area.x + area.width) / width, (area.y + area.height) / height});
}

void NotchSafeArea::Awake() {
    AdjustSafeArea(engine::RectTransform::Of(sceneObject()), static_cast<float>(engine::Screen::width()),
                   static_cast<float>(engine::Screen::height()));
}

// --- HeaderController ---

void HeaderController::OnEnable() {
    if (calculated_) {
        return;
    }
    // Never reset, since the inset is added to the current height and a second enabling would add
    // it again.
    calculated_ = true;
    if (!rect) {
        rect = &engine::RectTransform::Of(sceneObject());
    }
    const engine::Canvas* canvas = RootCanvasOf(transform());
    const float scale = canvas != nullptr ? engine::Canvas::ScaleFactorOf(*canvas) : 1.0f;
    // An inset of 68 pixels at scale 2 adds 34 units; a scale of zero or less counts as 1.
    const float inset = engine::Screen::safeArea().y / (scale > 0 ? scale : 1.0f);
    engine::Vector2 size = rect->sizeDelta();
    size.y += inset;
    rect->SetSizeDelta(size);
}

// --- LayoutForceUpdater ---

void LayoutForceUpdater::Awake() {
    layout = GetComponent<engine::LayoutGroup>();
    if (!layout) {
        LOG.LogWarning("LayoutForceUpdater on '" + sceneObject().name() + "' finds no layout group");
    }
}

void LayoutForceUpdater::Update() {
    if (engine::LayoutGroup* group = layout.Get()) {
        // The spacing ends as it was; the mark is what makes our layout group lay out again, since it only
        // looks at what changed between passes.
        group->spacing += 1;
        group->spacing -= 1;
        group->MarkLayoutForRebuild();
    }
}

// --- MaskEnabler ---

void MaskEnabler::Awake() {
    imageMask = GetComponent<engine::Mask>();
    if (engine::Mask* mask = imageMask.Get()) {
        mask->SetEnabled(true);
    }
}

// --- EventSystemDeduplicator ---

void EventSystemDeduplicator::OnEnable() {
    if (checked_) {
        return;
    }
    checked_ = true;
    // The count includes this object's own active system, hence more than 1.
    if (GetComponent<engine::EventSystem>() != nullptr && engine::EventSystem::ActiveCount() > 1) {
        engine::Destroy(&sceneObject());
    }
}

} // namespace game
