#pragma once

// The tweening library. Everything a game calls is a free function in namespace `engine::Tween`, named
// after what it changes, acting on the current engine context:
//
//   Tween::To(getter, setter, end, seconds)          any float, Vector2, Vector3, Quaternion or Color
//   Tween::Move(transform, end, seconds)             and LocalMove, LocalMoveX/Y/Z, Scale, Rotate,
//                                                    Jump, ShakePosition, PunchScale... (TransformTweens.h)
//   Tween::AnchorMove(rect, end, seconds)            interface shortcuts (UiTweens.h)
//   Tween::Sequence().Append(a).Join(b).AppendInterval(0.6f).AppendCallback(fn)
//   Tween::KillTweensOf(target), Tween::SetCapacity(tweens, sequences)
//
// Each returns a checked handle whose setters chain:
//   Tween::Scale(icon, 0.55f, 0.05f).SetEase(Ease::OutCubic).OnComplete(next);
//
// Defaults: out-quad ease (sequences: linear), one loop, auto-kill on, playing at once, scaled time. A tween
// reads its start value on its first step after the delay (or uses From). Tweens made from a transform
// or component are killed silently once it is destroyed; a getter/setter tween gets the same guard from
// SetTarget(object).
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenHandle.h"

#include <functional>

namespace engine {

class Object;

namespace Tween {

// --- Values through a getter and a setter ---

/// Tweens from the getter's value at start-up to `end` over `seconds`, writing through the setter.
TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float end, float seconds);
TweenHandle To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, const Vector2& end,
               float seconds);
TweenHandle To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, const Vector3& end,
               float seconds);
/// Rotations turn along the shorter arc (spherical interpolation).
TweenHandle To(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
               const Quaternion& end, float seconds);
/// Colours blend per channel, without clamping.
TweenHandle To(std::function<Color()> getter, std::function<void(Color)> setter, const Color& end,
               float seconds);

/// Shakes a vector value around its start-up value and ends exactly on it (see ShakePosition).
TweenHandle Shake(std::function<Vector3()> getter, std::function<void(Vector3)> setter, float seconds,
                  float strength = 1, int vibrato = 10, float randomness = 90, bool fadeOut = true);
/// As Shake, each axis limited to its own share of `strength`.
TweenHandle Shake(std::function<Vector3()> getter, std::function<void(Vector3)> setter, float seconds,
                  const Vector3& strength, int vibrato = 10, float randomness = 90, bool fadeOut = true);
/// Punches a vector value towards start + `punch` and springs back to the start (see PunchPosition).
TweenHandle Punch(std::function<Vector3()> getter, std::function<void(Vector3)> setter, const Vector3& punch,
                  float seconds, int vibrato = 10, float elasticity = 1);

// --- Sequences and calls ---

/// An empty sequence, to be filled in the same frame.
SequenceHandle Sequence();
/// Calls `callback` once after `seconds` (a sequence of an interval and the callback).
SequenceHandle DelayedCall(float seconds, std::function<void()> callback);

// --- Managing ---

/// Kills every tween and sequence acting on or linked to `target`; with `complete` each first jumps to its
/// end and calls on-complete. The number killed.
int KillTweensOf(const Object* target, bool complete = false);
int KillTweensOf(const Object& target, bool complete = false);
/// Kills every tween and sequence of the current context; the number killed.
int KillAll(bool complete = false);
/// Whether a playing tween or sequence acts on or is linked to `target`.
bool IsTweening(const Object& target);
/// Room for this many tweens and sequences alive at once; more never fails (it grows, warning once).
void SetCapacity(int tweens, int sequences);

} // namespace Tween

namespace detail {
struct TweenValue;
enum class TweenValueType : std::uint8_t;

/// What `Tween::To` makes, with functions that read and write the tween's own value: for the library's
/// shortcuts, which so skip the typed wrapper around each call.
TweenHandle ValueTween(std::function<TweenValue()> getter, std::function<void(const TweenValue&)> setter,
                       const TweenValue& end, float seconds, TweenValueType type);
} // namespace detail
} // namespace engine
