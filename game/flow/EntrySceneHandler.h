#pragma once

#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "game/services/Analytics.h"
#include "game/toolkit/SingletonComponent.h"

namespace game {

/// Start-up of the application in the entry scene: once the measurement services have launched, it sets
/// the frame pacing, waits its start-up delay and hands over to the scene loader beside it.
class EntrySceneHandler : public SingletonComponent<EntrySceneHandler> {
public:
    static constexpr int TWEEN_CAPACITY = 6000;
    static constexpr int SEQUENCE_CAPACITY = 6000;
    static constexpr double START_DELAY = 0.5;

    explicit EntrySceneHandler(Analytics* analytics = nullptr) : analytics(analytics) {}

    engine::Ref<Analytics> analytics;
    /// Raised once the start-up delay is over; the loader on the same object then opens a scene.
    engine::Event<> StartDelayFinishedEvent;

    void OnSDKInitLaunched();

protected:
    void Awake() override;

private:
    engine::Routine StartRoutine_();
};

} // namespace game
