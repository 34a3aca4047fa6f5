#pragma once

// Tweens of a transform's position, scale and rotation, in namespace `engine::Tween` with the rest of the
// library (see Tween.h). Each holds a checked reference to the transform: once it is destroyed the tween is
// killed silently, and `Tween::KillTweensOf(transform)` finds it. Rotations and the shakes and punches of
// position, rotation and scale act on local values, as noted.
#include "engine/core/Transform.h"
#include "engine/tween/TweenHandle.h"

namespace engine::Tween {

// --- Moving ---

/// Moves the world position to `end`; `snapping` rounds to whole units.
TweenHandle Move(Transform& transform, const Vector3& end, float seconds, bool snapping = false);
/// Moves the local position to `end`.
TweenHandle LocalMove(Transform& transform, const Vector3& end, float seconds, bool snapping = false);
/// Moves one axis of the local position, leaving the other two free for other tweens.
TweenHandle LocalMoveX(Transform& transform, float end, float seconds, bool snapping = false);
TweenHandle LocalMoveY(Transform& transform, float end, float seconds, bool snapping = false);
TweenHandle LocalMoveZ(Transform& transform, float end, float seconds, bool snapping = false);
/// Moves the world position to `end` in `jumps` hops (at least one), each a parabola peaking `height` above
/// the line from start to end. Horizontal motion and the hops follow the tween's ease (out-quad unless
/// set); the start-to-end climb follows out-quad of that.
TweenHandle Jump(Transform& transform, const Vector3& end, float height, int jumps, float seconds,
                 bool snapping = false);
/// As Jump, on the local position.
TweenHandle LocalJump(Transform& transform, const Vector3& end, float height, int jumps, float seconds,
                      bool snapping = false);

// --- Scaling ---

/// Scales the local scale to `end`.
TweenHandle Scale(Transform& transform, const Vector3& end, float seconds);
/// Scales the local scale to `end` on every axis.
TweenHandle Scale(Transform& transform, float end, float seconds);

// --- Rotating ---

/// Turns the world rotation to the Euler angles `end` (degrees), each axis the short way round.
TweenHandle Rotate(Transform& transform, const Vector3& end, float seconds);
/// Turns the local rotation to the Euler angles `end` (degrees), each axis the short way round.
TweenHandle LocalRotate(Transform& transform, const Vector3& end, float seconds);
/// Turns the world rotation to `end` along the shorter arc.
TweenHandle RotateQuaternion(Transform& transform, const Quaternion& end, float seconds);
/// Turns the local rotation to `end` along the shorter arc.
TweenHandle LocalRotateQuaternion(Transform& transform, const Quaternion& end, float seconds);

// --- Shaking (random, ends exactly on the start; draws from the context's random source) ---

/// Shakes the local position: about `vibrato` moves per second up to `strength` away, each turning
/// about 180 degrees +- `randomness` from the last, growing calmer towards the end with `fadeOut`.
TweenHandle ShakePosition(Transform& transform, float seconds, float strength = 1, int vibrato = 10,
                          float randomness = 90, bool snapping = false, bool fadeOut = true);
/// As ShakePosition, each axis limited to its own share of `strength`.
TweenHandle ShakePosition(Transform& transform, float seconds, const Vector3& strength, int vibrato = 10,
                          float randomness = 90, bool snapping = false, bool fadeOut = true);
/// Shakes the local Euler angles, `strength` in degrees.
TweenHandle ShakeRotation(Transform& transform, float seconds, float strength = 90, int vibrato = 10,
                          float randomness = 90, bool fadeOut = true);
/// As ShakeRotation, each axis limited to its own share of `strength` ((1, 0, 0): about X only).
TweenHandle ShakeRotation(Transform& transform, float seconds, const Vector3& strength, int vibrato = 10,
                          float randomness = 90, bool fadeOut = true);
/// Shakes the local scale.
TweenHandle ShakeScale(Transform& transform, float seconds, float strength = 1, int vibrato = 10,
                       float randomness = 90, bool fadeOut = true);
/// As ShakeScale, each axis limited to its own share of `strength`.
TweenHandle ShakeScale(Transform& transform, float seconds, const Vector3& strength, int vibrato = 10,
                       float randomness = 90, bool fadeOut = true);

// --- Punching (springs to start + punch and back, ends exactly on the start) ---

/// Punches the local position towards start + `punch`, rebounding `vibrato` times a second with rebounds
/// scaled by `elasticity` (0..1).
TweenHandle PunchPosition(Transform& transform, const Vector3& punch, float seconds, int vibrato = 10,
                          float elasticity = 1, bool snapping = false);
/// Punches the local Euler angles (degrees).
TweenHandle PunchRotation(Transform& transform, const Vector3& punch, float seconds, int vibrato = 10,
                          float elasticity = 1);
/// Punches the local scale.
TweenHandle PunchScale(Transform& transform, const Vector3& punch, float seconds, int vibrato = 10,
                       float elasticity = 1);

} // namespace engine::Tween
