/*
 * Start() chooses between a delayed automatic start and waiting for a tap; both end in
 * StartLevel(), which does nothing without a GameManager.
 */
#include "game/flow/GameStarter.h"

#include "game/flow/GameManager.h"

namespace game {

namespace {
void StartLevel() {
    if (GameManager::instance) {
        GameManager::instance->StartGame();
    }
}
} // namespace

void GameStarter::Start() {
    if (autoStart) {
        readyToReceiveScreenTap = false;
        StartRoutine(StartAfterTwoFrames());
    } else {
        readyToReceiveScreenTap = true;
    }
}

engine::Routine GameStarter::StartAfterTwoFrames() {
    co_await engine::WaitFrames(2);
    StartLevel();
}

void GameStarter::OnPointerDown(const engine::PointerEventData& /*eventData*/) {
    if (!readyToReceiveScreenTap) {
        return;
    }
    // Cleared before starting, so further taps cannot start the level again.
    readyToReceiveScreenTap = false;
    StartLevel();
}

} // namespace game
