#pragma once

namespace app {

/// Holds a finger in the middle of the play area once a stage has opened (development): the first press
/// starts the level and the car drives for as long as it is held.
class FingerHolder {
public:
    explicit FingerHolder(bool enabled) : enabled_(enabled) {}

    /// Puts the finger down after the frame in which the stage became ready; does nothing after that.
    void AfterFrame();

private:
    /// Whether the stage can take the finger: its start-up is over.
    static bool StageIsReady();

    static constexpr int HELD_FINGER = 7;
    bool enabled_;
    bool held_ = false;
};

} // namespace app
