#pragma once

#include "engine/core/Component.h"
#include "engine/input/PointerEvents.h"

namespace game {

/// Starts the level of a stage: on the player's first tap on its interface surface, or by itself two
/// frames after the stage starts when `autoStart` is set.
class GameStarter : public engine::Component, public engine::IPointerDownHandler {
public:
    explicit GameStarter(bool autoStart = false) : autoStart(autoStart) {}

    bool autoStart;
    bool readyToReceiveScreenTap = false;

    void OnPointerDown(const engine::PointerEventData& eventData) override;

protected:
    void Start() override;

private:
    engine::Routine StartAfterTwoFrames();
};

} // namespace game
