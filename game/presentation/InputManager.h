#pragma once

#include "engine/events/Event.h"
#include "engine/math/Vector3.h"
#include "game/toolkit/SingletonComponent.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace game {

/// Follows one finger at a time from the moment it presses the play area's `TouchSurface` until it is
/// lifted, cancelled or the application loses focus, and tells the game through `touchState` and three
/// events. The car drives while the state is Continue; End lasts for the whole frame the finger left in,
/// so every reader sees it once.
class InputManager : public SingletonComponent<InputManager> {
public:
    /// Where the followed touch is in its life; the values are stable.
    enum class TouchState : int32_t {
        Start = 0,
        Continue = 1,
        End = 2,
        None = 3,
    };

    /// One sample of the followed touch. Positions are screen pixels divided by the screen width (on both
    /// axes, so a portrait screen's top is above 1); z is always 0.
    struct TouchData {
        /// Where the touch began.
        engine::Vector3 initialPos;
        /// Where the finger is now.
        engine::Vector3 currentPos;
        /// currentPos - initialPos.
        engine::Vector3 absoluteDelta;
        /// currentPos - the trailing (smoothed) position of the previous frames.
        engine::Vector3 frameDelta;

        friend bool operator==(const TouchData&, const TouchData&) = default;
    };

    using TouchDelegate = std::function<void(const TouchData&)>;

    /// Smoothing time of the trailing position, in seconds of game time (0 to 1; 0 follows the finger
    /// exactly, so frameDelta is the movement since the previous frame).
    float frameDeltaSmoothing = 0;
    TouchState touchState = TouchState::None;
    /// The finger's last screen position in pixels, z 0.
    engine::Vector3 fingerScreenPos;
    /// The last data generated; cleared one frame after an end.
    TouchData touchData;

    engine::Event<const TouchData&> TouchStartEvent;
    engine::Event<const TouchData&> TouchContinueEvent;
    engine::Event<const TouchData&> TouchEndEvent;

    InputManager() = default;
    explicit InputManager(float frameDeltaSmoothing) : frameDeltaSmoothing(frameDeltaSmoothing) {}

    // --- Touch surface ---
    /// Starts following `fingerId`, which pressed the touch surface: state Start, TouchStartEvent. Ignored
    /// while a finger is followed; a finger that is not down logs a warning and changes nothing.
    void OnPointerDown(int fingerId);
    /// Ends the touch when `fingerId` is the followed finger; the release of an ignored finger changes
    /// nothing.
    void OnPointerUp(int fingerId);
    /// Ends the followed touch: state End and one TouchEndEvent; nothing when already ended or idle.
    void EndTouch();

    /// The data of the followed finger now (all zero without one).
    TouchData GenerateTouchData() const;

    // --- State ---
    /// The followed finger's id, or none.
    std::optional<int> activeFinger() const { return activeFinger_; }
    /// The frame number of the last touch start.
    int32_t delayFrameMarker() const { return delayFrameMarker_; }
    /// Normalised position where the followed touch began.
    const engine::Vector3& initialTouchPos() const { return initialTouchPos_; }
    /// Normalised smoothed position that frameDelta is measured against.
    const engine::Vector3& trailingTouchPos() const { return trailingTouchPos_; }

protected:
    // --- Frame ---
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    /// The followed finger's screen position: this frame's when its touch is still there, else the last.
    engine::Vector3 FingerPosition() const;

    int32_t delayFrameMarker_ = 0;
    /// The frame number of the last end; End turns into None from the next frame on.
    int32_t endFrameMarker_ = 0;
    engine::Vector3 initialTouchPos_;
    engine::Vector3 trailingTouchPos_;
    std::optional<int> activeFinger_;
};

} // namespace game
