/*
 * Runs the start-up as a chain of events: Awake() prepares the tween capacity and subscribes to
 * the analytics launch, which starts a routine that sets the frame pacing, waits and raises
 * StartDelayFinishedEvent. Without analytics the chain never begins.
 */
#include "game/flow/EntrySceneHandler.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/tween/TweenManager.h"

namespace game {

void EntrySceneHandler::Awake() {
    SingletonComponent::Awake();
    // A stray instance leaves before it is made persistent or subscribed, so it cannot run the
    // start-up a second time.
    if (IsStray()) {
        return;
    }
    engine::DontDestroyOnLoad(&sceneObject());
    engine::Engine::Current().GetOrAddModule<engine::TweenManager>().SetCapacity(TWEEN_CAPACITY,
                                                                                 SEQUENCE_CAPACITY);
    if (!analytics) {
        engine::Log::Error(
            "EntrySceneHandler has no Analytics to wait for; the game cannot leave the entry scene");
        return;
    }
    analytics->SDKInitLaunchedEvent.Subscribe(this, &EntrySceneHandler::OnSDKInitLaunched);
}

void EntrySceneHandler::OnSDKInitLaunched() {
    StartRoutine(StartRoutine_());
}

engine::Routine EntrySceneHandler::StartRoutine_() {
    // A phone game asks for as many frames as the screen gives and keeps the screen awake.
    engine::Application::SetTargetFrameRate(999);
    engine::Application::SetVSyncCount(0);
    engine::Application::SetNeverSleep(true);
    co_await engine::WaitSeconds(START_DELAY);
    StartDelayFinishedEvent.Invoke();
}

} // namespace game
