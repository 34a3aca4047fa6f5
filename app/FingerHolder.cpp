#include "app/FingerHolder.h"

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Screen.h"
#include "game/flow/GameManager.h"

namespace app {

void FingerHolder::AfterFrame() {
    if (!enabled_ || held_ || !StageIsReady()) {
        return;
    }
    held_ = true;
    const engine::Vector2 middle{engine::Screen::width() * 0.5f, engine::Screen::height() * 0.4f};
    engine::Input::InjectTouch(HELD_FINGER, engine::TouchPhase::Began, middle);
}

bool FingerHolder::StageIsReady() {
    if (engine::SceneManager::GetActiveScene().buildIndex() == 0 || !game::GameManager::instance) {
        return false;
    }
    // A player sees the stage before touching it: wait until its components have started.
    return ++stageFrames_ >= 3;
}

} // namespace app
