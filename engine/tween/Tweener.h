#pragma once

#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/tween/TweenCore.h"

#include <functional>
#include <vector>

namespace engine::detail {

/// The value types a tween can carry.
enum class TweenValueType : std::uint8_t { Float, Vector2, Vector3, Quaternion, Color };

/// A tweened value of any carried type: up to four floats (x y z w, or r g b a).
struct TweenValue {
    float c[4] = {0, 0, 0, 0};

    static TweenValue Of(float v) { return {{v, 0, 0, 0}}; }
    static TweenValue Of(const Vector2& v) { return {{v.x, v.y, 0, 0}}; }
    static TweenValue Of(const Vector3& v) { return {{v.x, v.y, v.z, 0}}; }
    static TweenValue Of(const Quaternion& q) { return {{q.x, q.y, q.z, q.w}}; }
    static TweenValue Of(const Color& k) { return {{k.r, k.g, k.b, k.a}}; }

    float AsFloat() const { return c[0]; }
    Vector2 AsVector2() const { return {c[0], c[1]}; }
    Vector3 AsVector3() const { return {c[0], c[1], c[2]}; }
    Quaternion AsQuaternion() const { return {c[0], c[1], c[2], c[3]}; }
    Color AsColor() const { return {c[0], c[1], c[2], c[3]}; }
};

/// Which value a tween reads and writes: through getter/setter functions, or a property of a transform
/// (read and written directly, so the common tweens cost no function call).
enum class TweenProperty : std::uint8_t {
    Custom,
    Position,
    LocalPosition,
    LocalPositionX,
    LocalPositionY,
    LocalPositionZ,
    LocalScale,
    Rotation,
    LocalRotation,
    EulerAngles,
    LocalEulerAngles,
};

/// How the value moves from start to end.
enum class TweenPath : std::uint8_t {
    Line,      ///< start + (end - start) E(x), per component
    Slerp,     ///< quaternions along the shorter arc
    Jump,      ///< hops of a given height on the way to the end
    Waypoints, ///< shake and punch: eased segments through offsets from the start
};

/// A tween of one value. Internal: created by the Tween functions, owned and pooled by the TweenManager.
class Tweener final : public TweenCore {
public:
    Tweener() : TweenCore(false) {}

    // --- What it tweens ---
    TweenValueType valueType = TweenValueType::Float;
    TweenProperty property = TweenProperty::Custom;
    TweenPath path = TweenPath::Line;
    TweenValue start;
    TweenValue end;
    bool hasFrom = false;       ///< the start was given, not read at start-up
    bool snapping = false;      ///< applied values are rounded to whole numbers
    bool shortestEuler = false; ///< Euler angles: each axis turns the short way to the end
    Ref<Transform> transform;
    std::function<TweenValue()> getter;
    std::function<void(const TweenValue&)> setter;

    // --- Jump ---
    float jumpHeight = 0;
    int jumps = 1;

    // --- Waypoints (offsets from the start; segment i ends at segmentEnds[i] seconds) ---
    std::vector<Vector3> offsets;
    std::vector<double> segmentEnds;

    // --- Paths ---
    /// Lays out a shake: `vectorStrength` clips each axis to its own share of `strength`.
    void BuildShake(float seconds, const Vector3& strength, bool vectorStrength, int vibrato,
                    float randomness, bool fadeOut);
    /// Lays out a punch towards `punch` and back, `elasticity` in [0, 1] scaling the rebounds.
    void BuildPunch(float seconds, const Vector3& punch, int vibrato, float elasticity);

    // --- Values ---
    /// Number of floats of the carried type.
    int ComponentCount() const;
    /// The property's current value.
    TweenValue Read() const;
    /// Sets the property (rounded first when snapping).
    void Write(TweenValue value);
    /// The value at progress x in [0, 1] of one loop (before any back-and-forth mirroring).
    TweenValue ValueAt(double x) const;

    // --- Playing ---
    /// TweenCore::Step with this class's hooks called directly: how the manager steps a value tween. Inline
    /// up to the delay, which a good share of the tweens of a frame are still waiting out.
    void StepFrame(double dt) {
        if (SpendDelay(dt)) {
            Play(dt);
        }
    }

    // --- Hooks ---
    /// Inline: the manager asks it of every value tween every frame, waiting on a delay or not.
    bool TargetsAlive() const override {
        if (linked && target.Get() == nullptr) {
            return false;
        }
        return property == TweenProperty::Custom || transform.Get() != nullptr;
    }
    bool Targets(const Object* object) const override;
    void Startup() override;
    void Render(int64_t loopIndex, double pos) override;
    void Rewind() override;
    void Reset() override;

private:
    /// The step after the delay.
    void Play(double dt);
    /// ValueAt on a straight path: start + (end - start) E(x), exactly the end once E(x) is 1.
    TweenValue LineValueAt(float x) const;
};

} // namespace engine::detail
