#include "app/FingerHolder.h"

#include "app/dev/TouchTestScene.h"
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
    // A player sees the stage before touching it: wait until it has started up. The touch test has no
    // stage: its finger goes down as soon as the test reads fingers.
    return game::RoadManager::IsStageReady() || dev::TouchTestProbe::instance.Get() != nullptr;
}

} // namespace app
