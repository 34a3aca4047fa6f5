/*
 * Answers a notification permission request, either at once from configuredAnswer or through a
 * dialog built from scene objects. When asking, RequestPermission keeps the request in open_ and
 * ShowDialog builds the card. A button click runs Answer, which writes the status into that shared
 * request, releases open_ and destroys the dialog. Callers learn the result by reading the request
 * they were given.
 */
#include "sdk/platform/NotificationPermission.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"

namespace sdk {

using namespace engine;

namespace {
const Color SCRIM{0, 0, 0, 0.45f};
const Color CARD{0.97f, 0.97f, 0.98f, 1};
const Color INK{0.12f, 0.12f, 0.14f, 1};
const Color SUBTLE{0.38f, 0.4f, 0.45f, 1};
const Color ACCENT{0.1f, 0.42f, 0.85f, 1};
const Color BUTTON{0.92f, 0.93f, 0.96f, 1};
} // namespace

std::string_view PermissionStatusName(PermissionStatus status) {
    switch (status) {
    case PermissionStatus::RequestPending:
        return "RequestPending";
    case PermissionStatus::Allowed:
        return "Allowed";
    case PermissionStatus::Denied:
        return "Denied";
    case PermissionStatus::DeniedAndDontAskAgain:
        return "DeniedAndDontAskAgain";
    }
    // Reached by a value that matches no case; with no default label, compilers that check
    // switches can point out an enumerator left unhandled.
    return "Unknown";
}

// The match is exact and case-sensitive: "Allow" or an empty string gives nullopt, which leaves
// the fallback to the caller.
std::optional<PermissionAnswer> ParsePermissionAnswer(std::string_view text) {
    if (text == "allow") {
        return PermissionAnswer::Allow;
    }
    if (text == "deny") {
        return PermissionAnswer::Deny;
    }
    if (text == "ask") {
        return PermissionAnswer::Ask;
    }
    return std::nullopt;
}

NotificationPermission& NotificationPermission::Get() {
    return Engine::Current().GetOrAddModule<NotificationPermission>();
}

std::shared_ptr<PermissionRequest> NotificationPermission::RequestPermission() {
    auto request = std::make_shared<PermissionRequest>();
    switch (configuredAnswer) {
    case PermissionAnswer::Allow:
        request->status = PermissionStatus::Allowed;
        return request;
    case PermissionAnswer::Deny:
        request->status = PermissionStatus::Denied;
        return request;
    case PermissionAnswer::Ask:
        break;
    }
    // One dialog at a time, as the platform shows it: an earlier open request is answered by the same tap.
    if (open_) {
        return open_;
    }
    open_ = request;
    ShowDialog();
    return request;
}

// The first answer stands: open_ is released with it, so a second call finds no request to change.
void NotificationPermission::Answer(PermissionStatus status) {
    if (open_) {
        open_->status = status;
        open_.reset();
    }
    if (SceneObject* dialog = dialog_.Get()) {
        engine::Destroy(dialog);
    }
}

// Tests open_ and not just the button handles, so the result is null before a request is open and
// again as soon as it is answered.
Button* NotificationPermission::DialogButton(bool allow) {
    NotificationPermission* permission = Engine::Current().GetModule<NotificationPermission>();
    if (permission == nullptr || !permission->open_) {
        return nullptr;
    }
    return allow ? permission->allow_.Get() : permission->deny_.Get();
}

void NotificationPermission::ShowDialog() {
    // Counts dialogs, not requests: a request that joins an open dialog never gets here.
    ++dialogsShown_;
    Scene& scene = Engine::Current().activeScene();
    SceneObject* root = scene.Create("NotificationPermissionDialog");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = DIALOG_SORTING_ORDER;
    canvas->referenceResolution = {540, 960};
    canvas->matchWidthOrHeight = 0.5f;
    Transform& top = RectTransform::Of(*root).transform();

    AddImage(CreateElement(scene, "Scrim", top, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), SCRIM);
    RectTransform& card =
        CreateElement(scene, "Card", top, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {440, 300});
    AddImage(card, CARD);
    AddText(CreateElement(scene, "Title", card.transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -28}, {-48, 96}),
            "Allow Demolition to send you notifications?", 28, TextAnchor::MiddleCenter, INK);
    AddText(CreateElement(scene, "Body", card.transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -128}, {-48, 56}),
            "You can change this later in Settings.", 20, TextAnchor::MiddleCenter, SUBTLE);

    // Buttons are 188 wide and centred at x = -100 and 100, so they cover -194 to -6 and 6 to 194:
    // a gap of 12 between them, inside the card's 440.
    auto makeButton = [&](std::string_view name, std::string label, float x, PermissionStatus answer) {
        RectTransform& rect =
            CreateElement(scene, name, card.transform(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {x, 24}, {188, 72});
        AddImage(rect, BUTTON);
        auto* button = rect.sceneObject().AddComponent<Button>();
        AddText(CreateElement(scene, "Label", rect.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
                std::move(label), 26, TextAnchor::MiddleCenter, ACCENT);
        // The handler outlives ShowDialog, so it copies `this` and answer and holds no reference
        // to the locals here.
        button->onClick.Subscribe(button, [this, answer] { Answer(answer); });
        return button;
    };
    // A refusal gives plain Denied and is not remembered, so the next request that has to ask
    // opens a new dialog.
    deny_ = makeButton("DontAllowButton", "Don't allow", -100, PermissionStatus::Denied);
    allow_ = makeButton("AllowButton", "Allow", 100, PermissionStatus::Allowed);

    // An open request is not tied to a scene, so its dialog must survive a scene change. If it
    // vanished unanswered, open_ would stay set and later requests would join one that no button
    // could answer.
    DontDestroyOnLoad(root);
    dialog_ = root;
}

} // namespace sdk
