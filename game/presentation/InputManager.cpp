#include "game/presentation/InputManager.h"

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "engine/ui/Screen.h"
#include "game/toolkit/PelkoUtilities.h"

namespace game {

using engine::Vector3;

namespace {

/// Screen pixels divided by the screen width on both axes, so that movement reads the same in x and y.
Vector3 Normalise(const Vector3& screenPos) {
    const float width = static_cast<float>(engine::Screen::width()); // never below 1
    return {screenPos.x / width, screenPos.y / width, 0};
}

} // namespace

// --- Touch surface ---

void InputManager::OnPointerDown(int fingerId) {
    if (activeFinger_) {
        return; // one finger drives; a second one is ignored until the first is gone
    }
    // The finger is the one that pressed the surface, not merely the first one down: a finger held on a
    // button must never become the driving finger when another one touches the play area.
    const engine::Touch touch = engine::Input::FindTouch(fingerId);
    if (!touch.isActive()) {
        engine::Log::Warning("OnPointerDown is called but there is no finger!");
        return;
    }
    activeFinger_ = fingerId;
    touchState = TouchState::Start;
    fingerScreenPos = Vector3::FromXY(touch.position);
    initialTouchPos_ = Normalise(fingerScreenPos);
    trailingTouchPos_ = initialTouchPos_;
    delayFrameMarker_ = engine::Time::frameCount();
    touchData = GenerateTouchData();
    TouchStartEvent.Invoke(touchData);
}

void InputManager::OnPointerUp(int fingerId) {
    // The surface also hears the release of a finger that was ignored; that one must not stop the car.
    if (activeFinger_ == fingerId) {
        EndTouch();
    }
}

void InputManager::EndTouch() {
    if (touchState == TouchState::End || touchState == TouchState::None) {
        return; // an end is reported once, whichever of release, cancel or focus loss comes first
    }
    touchData = GenerateTouchData();
    fingerScreenPos = FingerPosition();
    activeFinger_.reset();
    touchState = TouchState::End;
    endFrameMarker_ = engine::Time::frameCount();
    TouchEndEvent.Invoke(touchData);
}

InputManager::TouchData InputManager::GenerateTouchData() const {
    if (!activeFinger_) {
        return {};
    }
    const Vector3 p = Normalise(FingerPosition());
    return TouchData{initialTouchPos_, p, p - initialTouchPos_, p - trailingTouchPos_};
}

// --- Frame ---

void InputManager::Update() {
    const int32_t frame = engine::Time::frameCount();
    if (delayFrameMarker_ == frame) {
        return; // the touch went down this frame; it continues from the next one
    }
    // A release normally arrives through the surface; this catches a finger whose release the surface
    // could not hear (the surface was switched off while the finger was down).
    if (activeFinger_ && !engine::Input::FindTouch(*activeFinger_).isActive()) {
        EndTouch();
        return;
    }

    switch (touchState) {
    case TouchState::End:
        // An end raised before this update (by the release at the start of the frame) stays for the whole
        // frame, so readers updating after this one still see it.
        if (endFrameMarker_ != frame) {
            touchState = TouchState::None;
            touchData = {};
        }
        return;
    case TouchState::None:
        return;
    case TouchState::Start:
        touchState = TouchState::Continue;
        break;
    case TouchState::Continue:
        break;
    }

    fingerScreenPos = FingerPosition();
    touchData = GenerateTouchData();
    TouchContinueEvent.Invoke(touchData);
    if (touchState != TouchState::Continue) {
        return; // a handler ended the touch
    }

    if (frameDeltaSmoothing > 0) {
        trailingTouchPos_ = PelkoUtilities::Decay(trailingTouchPos_, touchData.currentPos,
                                                  1.0f / frameDeltaSmoothing, engine::Time::deltaTime());
    } else {
        trailingTouchPos_ = touchData.currentPos;
    }
}

void InputManager::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) {
        EndTouch();
    }
}

Vector3 InputManager::FingerPosition() const {
    if (activeFinger_) {
        const engine::Touch touch = engine::Input::FindTouch(*activeFinger_);
        if (touch.valid) {
            return Vector3::FromXY(touch.position);
        }
    }
    return fingerScreenPos;
}

} // namespace game
