#pragma once

namespace app::dev {

/// An on-screen stick for driving the car by hand: pushed up it drives forward along the road, pulled
/// down backwards, as fast as it is pushed up to maxSpeed; released, the finger drives again. It drives
/// through CarController::devDriveSpeed, so the car's own rules (a running level, a laid path) still
/// hold; driving backwards the hammers sweep nothing.
class DebugJoystick {
public:
    /// Path points per second at full deflection (the car's own speed is about 3).
    float maxSpeed = 6;
    /// Deflections smaller than this count as centred.
    static constexpr float DEAD_ZONE = 0.08f;

    /// Holds the stick at `deflection` (-1 full back .. 1 full forward; clamped).
    void Hold(float deflection);
    /// Lets go: the car is handed back to the finger.
    void Release();
    bool held() const { return held_; }
    float deflection() const { return deflection_; }
    /// The speed the stick asks for now (0 in the dead zone).
    float Speed() const;

    /// Hands the stick's speed to the stage's car (or hands the car back once released); call once a frame.
    void Apply();

private:
    bool held_ = false;
    bool applied_ = false;
    float deflection_ = 0;
};

} // namespace app::dev
