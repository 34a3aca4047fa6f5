/*
 * Forwards input queries and injections to the current engine's InputModule and keeps no state of
 * its own. Injections only queue an event; the module's next PreFrame applies it, so GetKey does
 * not see a key injected just before.
 */
#include "engine/input/Input.h"

#include "engine/input/InputModule.h"

namespace engine::Input {

namespace {

// Looked up on each call; the first use adds the module to the engine.
InputModule& State() {
    return InputModule::Current();
}

} // namespace

// --- Touches ---

int touchCount() {
    return static_cast<int>(State().touches().size());
}

Touch GetTouch(int index) {
    const std::vector<Touch>& all = State().touches();
    // Tested before the cast to size_t, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int>(all.size())) {
        return Touch{};
    }
    return all[static_cast<size_t>(index)];
}

Touch FindTouch(int fingerId) {
    const Touch* touch = State().FindTouch(fingerId);
    // A finger lifted this frame is still found, with phase Ended.
    return touch != nullptr ? *touch : Touch{};
}

const std::vector<Touch>& touches() {
    return State().touches();
}

bool IsPointerOverUI(int fingerId) {
    return State().IsPointerOverUI(fingerId);
}

// --- Keyboard and mouse ---

bool GetKey(Key key) {
    return key < Key::Count && State().GetKey(key);
}
bool GetKeyDown(Key key) {
    return key < Key::Count && State().GetKeyDown(key);
}
bool GetKeyUp(Key key) {
    return key < Key::Count && State().GetKeyUp(key);
}
Vector2 mousePosition() {
    return State().mousePosition();
}

// --- Injection ---

void InjectTouch(int fingerId, TouchPhase phase, const Vector2& position) {
    // Key::A and false are fillers that PreFrame does not read for a touch.
    State().Enqueue(InputEvent{InputEvent::Kind::Touch, fingerId, phase, position, Key::A, false});
}

void InjectKey(Key key, bool down) {
    // The key is not checked here: ApplyKey drops Key::Count and above with a warning.
    State().Enqueue(InputEvent{InputEvent::Kind::Key, 0, TouchPhase::Began, {}, key, down});
}

void InjectMouseButton(bool down, const Vector2& position) {
    InjectTouch(MOUSE_FINGER_ID, down ? TouchPhase::Began : TouchPhase::Ended, position);
}

void InjectMouseMove(const Vector2& position) {
    State().Enqueue(
        InputEvent{InputEvent::Kind::MouseMove, MOUSE_FINGER_ID, TouchPhase::Moved, position, Key::A, false});
}

void InjectFocus(bool hasFocus) {
    // The flag travels in the field that holds down for a key event.
    State().Enqueue(InputEvent{InputEvent::Kind::Focus, 0, TouchPhase::Began, {}, Key::A, hasFocus});
}

void InjectPause(bool paused) {
    State().Enqueue(InputEvent{InputEvent::Kind::Pause, 0, TouchPhase::Began, {}, Key::A, paused});
}

} // namespace engine::Input
