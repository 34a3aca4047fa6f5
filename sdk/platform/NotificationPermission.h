#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace engine {
class Button;
class SceneObject;
} // namespace engine

namespace sdk {

/// The platform's answer to a notification-permission request.
enum class PermissionStatus : std::uint8_t { RequestPending, Allowed, Denied, DeniedAndDontAskAgain };

/// "RequestPending", "Allowed", "Denied" or "DeniedAndDontAskAgain".
std::string_view PermissionStatusName(PermissionStatus status);

/// What the platform does with a request: answer it at once (a headless run's configured answer) or ask
/// the player with the system dialog.
enum class PermissionAnswer : std::uint8_t { Allow, Deny, Ask };

/// "allow", "deny" or "ask"; nothing for anything else.
std::optional<PermissionAnswer> ParsePermissionAnswer(std::string_view text);

/// One request, polled from the main thread until its status leaves RequestPending.
struct PermissionRequest {
    PermissionStatus status = PermissionStatus::RequestPending;
};

/// The platform's notification permission, one per engine context. With the answer Ask a request shows a
/// small system-style dialog over everything ("Allow" / "Don't allow", kept across scene loads, taking
/// every touch) in the interface model, so a window shows it and a headless run has it for the bot to tap;
/// the tap answers the request and closes the dialog.
class NotificationPermission : public engine::EngineModule {
public:
    static constexpr int DIALOG_SORTING_ORDER = 2000;

    /// Set by the host before the game asks (`--permission`); Ask by default.
    PermissionAnswer configuredAnswer = PermissionAnswer::Ask;

    static NotificationPermission& Get();

    /// Starts a request: answered at once with Allow or Deny, else the dialog shows until a tap answers.
    std::shared_ptr<PermissionRequest> RequestPermission();

    /// The "Allow" (or "Don't allow") button of the dialog on screen; null when no dialog shows.
    static engine::Button* DialogButton(bool allow);
    /// How many dialogs this context has shown.
    int dialogsShown() const { return dialogsShown_; }

private:
    void ShowDialog();
    void Answer(PermissionStatus status);

    std::shared_ptr<PermissionRequest> open_;
    engine::Ref<engine::SceneObject> dialog_;
    engine::Ref<engine::Button> allow_;
    engine::Ref<engine::Button> deny_;
    int dialogsShown_ = 0;
};

} // namespace sdk
