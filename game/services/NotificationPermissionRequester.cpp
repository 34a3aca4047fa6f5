/*
 * Turns a request for the notification permission into either the stored answer or a platform
 * dialog, and passes the result to a callback. The static Request forwards to the live instance,
 * where lastCallback is both the waiting receiver and the mark of a request in progress:
 * RequestPermission sets it and ConsumeCallback clears it. With no answer stored,
 * PermissionRoutine waits for the platform, stores what it said and then delivers it.
 */
#include "game/services/NotificationPermissionRequester.h"

#include "engine/core/Engine.h"
#include "engine/settings/StoredSettings.h"
#include "sdk/platform/NotificationPermission.h"

#include <fmt/format.h>

#include <string>

namespace game {

std::string_view PermissionStateName(NotificationPermissionRequester::PermissionState state) {
    switch (state) {
    case NotificationPermissionRequester::PermissionState::NotAsked:
        return "NotAsked";
    case NotificationPermissionRequester::PermissionState::Granted:
        return "Granted";
    case NotificationPermissionRequester::PermissionState::Denied:
        return "Denied";
    }
    return "Unknown";
}

NotificationPermissionRequester::PermissionState NotificationPermissionRequester::ActivePermissionState() {
    // A missing key falls back to 0, which is NotAsked, so a fresh installation needs no special
    // case.
    const int stored = engine::Engine::Current().settings().GetInt(std::string(STATE_KEY), 0);
    // A value no build wrote reads as not asked: the dialog comes once more rather than never.
    if (stored < 0 || stored > static_cast<int>(PermissionState::Denied)) {
        return PermissionState::NotAsked;
    }
    return static_cast<PermissionState>(stored);
}

void NotificationPermissionRequester::SetActivePermissionState(PermissionState state) {
    engine::Engine::Current().settings().SetInt(std::string(STATE_KEY), static_cast<int>(state));
}

void NotificationPermissionRequester::Awake() {
    SingletonComponent::Awake();
    // A stray duplicate must not outlive its scene, so keeping the object waits for the base
    // class's verdict.
    if (!IsStray()) {
        engine::DontDestroyOnLoad(&sceneObject());
    }
}

void NotificationPermissionRequester::Request(PermissionCallback callback) {
    if (NotificationPermissionRequester* requester = instance.Get()) {
        requester->RequestPermission(std::move(callback));
    }
}

void NotificationPermissionRequester::RequestPermission(PermissionCallback callback) {
    if (lastCallback) {
        logger.LogWarning("There is an active permission request. Ignoring.");
        return;
    }
    // Set before the stored state is looked at, because both ways on from here end in
    // ConsumeCallback, which takes the callback from this field.
    lastCallback = std::move(callback);
    logger.Log("Requesting permission...");
    const PermissionState stored = ActivePermissionState();
    if (stored == PermissionState::NotAsked) {
        StartRoutine(PermissionRoutine());
        return;
    }
    logger.Log(
        fmt::format("Permission was asked previously, which was {}. Ignoring.", PermissionStateName(stored)));
    ConsumeCallback(stored);
}

void NotificationPermissionRequester::ConsumeCallback(PermissionState state) {
    // The exchange empties lastCallback before the call, so the callback may itself make a new
    // request without being refused as a second one.
    if (auto callback = std::exchange(lastCallback, nullptr)) {
        callback(state);
    }
}

engine::Routine NotificationPermissionRequester::PermissionRoutine() {
    const auto request = sdk::NotificationPermission::Get().RequestPermission();
    // The condition holds a plain pointer; request stays in the routine's frame during the wait
    // and keeps the object alive.
    co_await engine::WaitUntil(
        [pending = request.get()] { return pending->status != sdk::PermissionStatus::RequestPending; });
    logger.Log(fmt::format("Request response:{}", sdk::PermissionStatusName(request->status)));
    // Whatever settled status is not Allowed is stored as Denied, and from then on
    // RequestPermission answers from the store without a dialog.
    SetActivePermissionState(request->status == sdk::PermissionStatus::Allowed ? PermissionState::Granted
                                                                               : PermissionState::Denied);
    ConsumeCallback(ActivePermissionState());
}

} // namespace game
