#pragma once

#include "engine/routines/Routine.h"
#include "game/services/Logger.h"
#include "game/toolkit/SingletonComponent.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace game {

/// Asks the platform for the notification permission once in the installation's lifetime: the first
/// request shows the system dialog and stores the answer in the stored settings ("permission_state");
/// every later request is answered from there. Lives with the services of the entry scene.
class NotificationPermissionRequester : public SingletonComponent<NotificationPermissionRequester> {
public:
    enum class PermissionState : std::int32_t { NotAsked = 0, Granted = 1, Denied = 2 };
    using PermissionCallback = std::function<void(PermissionState state)>;

    static constexpr std::string_view STATE_KEY = "permission_state";

    /// The stored answer (NotAsked until the dialog has been answered once).
    static PermissionState ActivePermissionState();
    static void SetActivePermissionState(PermissionState state);

    /// Asks for the permission state; callback receives it once. Without an instance nothing happens and
    /// the callback is never called.
    static void Request(PermissionCallback callback);
    /// The instance operation behind Request; a request while one is pending is ignored with a warning
    /// (its callback never called).
    void RequestPermission(PermissionCallback callback);
    /// Hands state to the pending callback, if any, and clears it.
    void ConsumeCallback(PermissionState state);

    bool requestPending() const { return static_cast<bool>(lastCallback); }

protected:
    void Awake() override;

private:
    engine::Routine PermissionRoutine();

    NamedLogger logger{"NotfPermReq"};
    PermissionCallback lastCallback;
};

/// "NotAsked", "Granted" or "Denied".
std::string_view PermissionStateName(NotificationPermissionRequester::PermissionState state);

} // namespace game
