#include "app/FingerHolder.h"

#include "engine/input/Input.h"
#include "engine/ui/Screen.h"
#include "game/roads/RoadManager.h"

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
    // A player sees the stage before touching it: wait until it has started up.
    return game::RoadManager::IsStageReady();
}

} // namespace app
