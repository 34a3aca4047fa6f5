/*
 * Counts presses of the Button on the same object and, past a silent run, adds gold through the
 * ResourceManager. Awake connects the click; the first enable decides whether the canvas stays.
 */
#include "game/rewarded/FreeGoldButton.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"

namespace game {

void FreeGoldButton::Awake() {
    if (engine::Button* button = GetComponent<engine::Button>()) {
        button->onClick.Subscribe(this, &FreeGoldButton::OnPressed);
    }
}

void FreeGoldButton::OnEnable() {
    if (!firstEnable_) {
        return;
    }
    firstEnable_ = false;
    if (!developmentBuild) {
        if (engine::SceneObject* canvas = freeGoldCanvas.Get()) {
            engine::Destroy(canvas);
        }
    }
}

void FreeGoldButton::OnPressed() {
    ++pressCount;
    // The count is raised before this test, so presses 1 to 10 return here and the 11th pays.
    if (pressCount <= SILENT_PRESSES) {
        return;
    }
    // A press without a manager or a gold resource still counts, but adds nothing.
    if (ResourceManager* resources = ResourceManager::instance.Get()) {
        if (ResourceController* gold = resources->GetResource(ResourceType::Gold)) {
            gold->AddResource(FREE_GOLD);
        }
    }
}

} // namespace game
