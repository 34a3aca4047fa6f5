/*
 * Starts tweens that move, scale, rotate, shake or punch a Transform. The public functions choose
 * the property and value type, then hand over to a private builder for that kind of motion. The
 * builder gets a tweener from the current engine's TweenManager through Make, fills in what its
 * motion needs, and returns a handle built from the manager's id for that tweener. The tweener
 * keeps the transform's address, and the code here does not extend the transform's lifetime.
 */
#include "engine/tween/TransformTweens.h"

#include "engine/tween/TweenManager.h"

#include <algorithm>

namespace engine::Tween {

namespace {

using detail::TweenPath;
using detail::TweenProperty;
using detail::TweenValue;
using detail::TweenValueType;

// Looked up on each call rather than cached, so it follows the current engine. A builder calls it
// twice, in Make and in HandleOf, and both calls must see the same engine for the id to come from
// the manager that created the tweener.
TweenManager& Manager() {
    return Engine::Current().GetOrAddModule<TweenManager>();
}

// First step of each builder: sets the fields that all motions share and leaves the rest at what
// CreateTweener gave. The type passed here must match the value later stored in end, because
// nothing checks the two against each other.
detail::Tweener& Make(Transform& transform, TweenProperty property, TweenValueType type, float seconds) {
    detail::Tweener& tween = Manager().CreateTweener();
    tween.transform = &transform;
    tween.property = property;
    tween.valueType = type;
    // A negative length becomes 0, so -0.5 gives a duration of 0.
    tween.duration = std::max(0.0f, seconds);
    return tween;
}

// Callers receive an id in a handle, not a reference to the manager's tweener. The builders call
// this last, once the tweener is filled in.
TweenHandle HandleOf(const detail::Tweener& tween) {
    return TweenHandle(Manager().IdOf(tween));
}

// Plain tween to a single end value, leaving path as created. Callers pair type and end by hand:
// Move passes Vector3 with a vector, LocalMoveX passes Float with a number.
TweenHandle Line(Transform& transform, TweenProperty property, TweenValueType type, TweenValue end,
                 float seconds, bool snapping) {
    detail::Tweener& tween = Make(transform, property, type, seconds);
    tween.end = end;
    tween.snapping = snapping;
    return HandleOf(tween);
}

// Like Line for a vector end, but on the Jump path with a height and a jump count.
TweenHandle JumpOn(Transform& transform, TweenProperty property, const Vector3& end, float height, int jumps,
                   float seconds, bool snapping) {
    detail::Tweener& tween = Make(transform, property, TweenValueType::Vector3, seconds);
    tween.path = TweenPath::Jump;
    tween.end = TweenValue::Of(end);
    tween.jumpHeight = height;
    // At least one jump is kept, so 0 or -3 becomes 1; height is passed on unclamped.
    tween.jumps = std::max(1, jumps);
    tween.snapping = snapping;
    return HandleOf(tween);
}

// Angle ends need shortestEuler, which Line does not set, so Euler rotations must come through
// here.
TweenHandle Euler(Transform& transform, TweenProperty property, const Vector3& end, float seconds) {
    detail::Tweener& tween = Make(transform, property, TweenValueType::Vector3, seconds);
    tween.end = TweenValue::Of(end);
    tween.shortestEuler = true;
    return HandleOf(tween);
}

// For quaternion ends, which take the Slerp path instead of the three separate angles that Euler
// stores.
TweenHandle Arc(Transform& transform, TweenProperty property, const Quaternion& end, float seconds) {
    detail::Tweener& tween = Make(transform, property, TweenValueType::Quaternion, seconds);
    tween.path = TweenPath::Slerp;
    tween.end = TweenValue::Of(end);
    return HandleOf(tween);
}

// Sets no end itself; the motion comes from BuildShake. vectorStrength records which overload was
// called: a strength of 2 arrives as (2, 2, 2) with false, while a caller's own (2, 2, 2) arrives
// with true.
TweenHandle ShakeOn(Transform& transform, TweenProperty property, float seconds, const Vector3& strength,
                    bool vectorStrength, int vibrato, float randomness, bool snapping, bool fadeOut) {
    detail::Tweener& tween = Make(transform, property, TweenValueType::Vector3, seconds);
    // The raw seconds are clamped again so that BuildShake gets the same length Make stored in
    // duration.
    tween.BuildShake(std::max(0.0f, seconds), strength, vectorStrength, vibrato, randomness, fadeOut);
    tween.snapping = snapping;
    return HandleOf(tween);
}

// Counterpart of ShakeOn for punches. BuildPunch takes the length first and the punch second, the
// reverse of this function's parameters.
TweenHandle PunchOn(Transform& transform, TweenProperty property, const Vector3& punch, float seconds,
                    int vibrato, float elasticity, bool snapping) {
    detail::Tweener& tween = Make(transform, property, TweenValueType::Vector3, seconds);
    tween.BuildPunch(std::max(0.0f, seconds), punch, vibrato, elasticity);
    tween.snapping = snapping;
    return HandleOf(tween);
}

Vector3 Uniform(float value) {
    return {value, value, value};
}

} // namespace

// --- Moving ---

TweenHandle Move(Transform& transform, const Vector3& end, float seconds, bool snapping) {
    return Line(transform, TweenProperty::Position, TweenValueType::Vector3, TweenValue::Of(end), seconds,
                snapping);
}

TweenHandle LocalMove(Transform& transform, const Vector3& end, float seconds, bool snapping) {
    return Line(transform, TweenProperty::LocalPosition, TweenValueType::Vector3, TweenValue::Of(end),
                seconds, snapping);
}

TweenHandle LocalMoveX(Transform& transform, float end, float seconds, bool snapping) {
    // A Float tween on one axis property, so the end carries no value for the other two axes.
    return Line(transform, TweenProperty::LocalPositionX, TweenValueType::Float, TweenValue::Of(end), seconds,
                snapping);
}

TweenHandle LocalMoveY(Transform& transform, float end, float seconds, bool snapping) {
    return Line(transform, TweenProperty::LocalPositionY, TweenValueType::Float, TweenValue::Of(end), seconds,
                snapping);
}

TweenHandle LocalMoveZ(Transform& transform, float end, float seconds, bool snapping) {
    return Line(transform, TweenProperty::LocalPositionZ, TweenValueType::Float, TweenValue::Of(end), seconds,
                snapping);
}

TweenHandle Jump(Transform& transform, const Vector3& end, float height, int jumps, float seconds,
                 bool snapping) {
    return JumpOn(transform, TweenProperty::Position, end, height, jumps, seconds, snapping);
}

TweenHandle LocalJump(Transform& transform, const Vector3& end, float height, int jumps, float seconds,
                      bool snapping) {
    return JumpOn(transform, TweenProperty::LocalPosition, end, height, jumps, seconds, snapping);
}

// --- Scaling ---

TweenHandle Scale(Transform& transform, const Vector3& end, float seconds) {
    // Scale has no snapping parameter, so it is fixed to false.
    return Line(transform, TweenProperty::LocalScale, TweenValueType::Vector3, TweenValue::Of(end), seconds,
                false);
}

TweenHandle Scale(Transform& transform, float end, float seconds) {
    // An end of 2 becomes (2, 2, 2) and goes through the vector overload.
    return Scale(transform, Uniform(end), seconds);
}

// --- Rotating ---

TweenHandle Rotate(Transform& transform, const Vector3& end, float seconds) {
    return Euler(transform, TweenProperty::EulerAngles, end, seconds);
}

TweenHandle LocalRotate(Transform& transform, const Vector3& end, float seconds) {
    return Euler(transform, TweenProperty::LocalEulerAngles, end, seconds);
}

TweenHandle RotateQuaternion(Transform& transform, const Quaternion& end, float seconds) {
    return Arc(transform, TweenProperty::Rotation, end, seconds);
}

TweenHandle LocalRotateQuaternion(Transform& transform, const Quaternion& end, float seconds) {
    return Arc(transform, TweenProperty::LocalRotation, end, seconds);
}

// --- Shaking ---

TweenHandle ShakePosition(Transform& transform, float seconds, float strength, int vibrato, float randomness,
                          bool snapping, bool fadeOut) {
    // Shakes act on LocalPosition, unlike Move and Jump, which act on Position. The false marks a
    // strength given as one number.
    return ShakeOn(transform, TweenProperty::LocalPosition, seconds, Uniform(strength), false, vibrato,
                   randomness, snapping, fadeOut);
}

TweenHandle ShakePosition(Transform& transform, float seconds, const Vector3& strength, int vibrato,
                          float randomness, bool snapping, bool fadeOut) {
    return ShakeOn(transform, TweenProperty::LocalPosition, seconds, strength, true, vibrato, randomness,
                   snapping, fadeOut);
}

TweenHandle ShakeRotation(Transform& transform, float seconds, float strength, int vibrato, float randomness,
                          bool fadeOut) {
    // Two literals of the same type sit in this call: the first false is vectorStrength, the
    // second is snapping, just before fadeOut. Swapping them would still compile.
    return ShakeOn(transform, TweenProperty::LocalEulerAngles, seconds, Uniform(strength), false, vibrato,
                   randomness, false, fadeOut);
}

TweenHandle ShakeRotation(Transform& transform, float seconds, const Vector3& strength, int vibrato,
                          float randomness, bool fadeOut) {
    // Here vectorStrength is true because the caller gave a strength per axis.
    return ShakeOn(transform, TweenProperty::LocalEulerAngles, seconds, strength, true, vibrato, randomness,
                   false, fadeOut);
}

TweenHandle ShakeScale(Transform& transform, float seconds, float strength, int vibrato, float randomness,
                       bool fadeOut) {
    return ShakeOn(transform, TweenProperty::LocalScale, seconds, Uniform(strength), false, vibrato,
                   randomness, false, fadeOut);
}

TweenHandle ShakeScale(Transform& transform, float seconds, const Vector3& strength, int vibrato,
                       float randomness, bool fadeOut) {
    return ShakeOn(transform, TweenProperty::LocalScale, seconds, strength, true, vibrato, randomness, false,
                   fadeOut);
}

// --- Punching ---

TweenHandle PunchPosition(Transform& transform, const Vector3& punch, float seconds, int vibrato,
                          float elasticity, bool snapping) {
    return PunchOn(transform, TweenProperty::LocalPosition, punch, seconds, vibrato, elasticity, snapping);
}

TweenHandle PunchRotation(Transform& transform, const Vector3& punch, float seconds, int vibrato,
                          float elasticity) {
    // Uses the local angles through PunchOn, so shortestEuler is not set as it is for LocalRotate.
    return PunchOn(transform, TweenProperty::LocalEulerAngles, punch, seconds, vibrato, elasticity, false);
}

TweenHandle PunchScale(Transform& transform, const Vector3& punch, float seconds, int vibrato,
                       float elasticity) {
    // The last argument is snapping, which only PunchPosition lets the caller choose.
    return PunchOn(transform, TweenProperty::LocalScale, punch, seconds, vibrato, elasticity, false);
}

} // namespace engine::Tween
