/*
 * Eases a column of child rectangles between stacked rows and a resting place at the side. Awake
 * builds two parallel lists, rects and rectStates, whose shared index also gives the order of the
 * rows. SetVisibleState records the wish and sets a starting row; Update then works out the rows
 * afresh and moves the slots.
 */
#include "game/rewarded/SmoothLayoutController.h"

#include "engine/core/SceneObject.h"
#include "engine/time/Time.h"
#include "game/toolkit/PelkoUtilities.h"

namespace game {

void SmoothLayoutController::Awake() {
    rects.clear();
    rectStates.clear();
    for (engine::Transform* child : transform().children()) {
        auto* rect = child->sceneObject().GetComponent<engine::RectTransform>();
        if (rect == nullptr) {
            continue;
        }
        // Both lists grow together, so a child without a rectangle leaves no gap between their
        // indexes.
        rects.emplace_back(rect);
        rectStates.push_back(false);
        rect->SetAnchoredPosition({HIDDEN_X, 0});
    }
}

bool SmoothLayoutController::Shown(size_t index) const {
    const engine::RectTransform* rect = rects[index].Get();
    return rect != nullptr && rectStates[index] && rect->sceneObject().activeInHierarchy();
}

void SmoothLayoutController::SetVisibleState(engine::RectTransform* rect, bool state) {
    for (size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].Get() != rect) {
            continue;
        }
        // Repeating true leaves the position alone, so a slide under way is not disturbed.
        if (state && !rectStates[i]) {
            // It takes the row after the slots above it that are wanted visible: it slides in sideways.
            int earlier = 0;
            for (size_t j = 0; j < i; ++j) {
                earlier += rectStates[j] ? 1 : 0;
            }
            // x is kept, so a slot called back while sliding out turns round where it is. With a
            // height of 110 and two wanted slots before it, y becomes -220.
            rect->SetAnchoredPosition(
                {rect->anchoredPosition().x, -static_cast<float>(earlier) * elementHeight});
        }
        rectStates[i] = state;
        return;
    }
}

bool SmoothLayoutController::IsVisibleState(const engine::RectTransform* rect) const {
    for (size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].Get() == rect) {
            return rectStates[i];
        }
    }
    return false;
}

void SmoothLayoutController::Update() {
    const float dt = engine::Time::deltaTime();
    int row = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
        engine::RectTransform* rect = rects[i].Get();
        if (rect == nullptr) {
            continue;
        }
        const engine::Vector2 at = rect->anchoredPosition();
        // Keeping its own y makes a leaving slot move sideways only; it no longer advances row, so
        // later slots close up.
        engine::Vector2 target{HIDDEN_X, at.y};
        if (Shown(i)) {
            target = {0, -static_cast<float>(row) * elementHeight};
            ++row;
        }
        rect->SetAnchoredPosition(PelkoUtilities::DecayVector2(at, target, SLIDE_RATE, dt));
    }
}

} // namespace game
