/*
 * Makes tweens and sequences in the current engine's TweenManager and hands back handles that
 * carry only an id. The To overloads run through CustomTo, which adds a path, an end value and a
 * length to the bare tween from Custom; Shake and Punch start from the same Custom tween but let
 * BuildShake or BuildPunch work out the motion. The getter is only stored here, so the start value
 * is whatever it returns once the tween starts. The kill and query functions look the manager up
 * without creating one.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/TweenManager.h"

#include <algorithm>

namespace engine::Tween {

namespace {

using detail::TweenValue;
using detail::TweenValueType;

// Adds the manager on first use, so making a tween needs no set-up beyond a current engine.
TweenManager& Manager() {
    return Engine::Current().GetOrAddModule<TweenManager>();
}

// The accessor is picked at compile time from T. The last branch takes whatever is left as a
// Color, so a new value type needs its own branch before it.
template <class T> T Unpack(const TweenValue& value) {
    if constexpr (std::is_same_v<T, float>) {
        return value.AsFloat();
    } else if constexpr (std::is_same_v<T, Vector2>) {
        return value.AsVector2();
    } else if constexpr (std::is_same_v<T, Vector3>) {
        return value.AsVector3();
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        return value.AsQuaternion();
    } else {
        return value.AsColor();
    }
}

// Wraps the typed functions so that the tween core deals in TweenValue alone. Unpacking goes by T
// and not by `type`, so the two must agree. Path, end and duration are left for the caller to fill
// in.
template <class T>
detail::Tweener& Custom(std::function<T()> getter, std::function<void(T)> setter, TweenValueType type) {
    ENGINE_ASSERT(getter && setter, "a getter/setter tween needs both functions");
    detail::Tweener& tween = Manager().CreateTweener();
    tween.valueType = type;
    tween.property = detail::TweenProperty::Custom;
    // The tween owns both functions from here on, but not the objects they refer to; SetTarget on
    // the handle ties it to the life of such an object.
    tween.getter = [get = std::move(getter)] { return TweenValue::Of(get()); };
    tween.setter = [set = std::move(setter)](const TweenValue& value) { set(Unpack<T>(value)); };
    return tween;
}

template <class T>
TweenHandle CustomTo(std::function<T()> getter, std::function<void(T)> setter, const T& end, float seconds,
                     TweenValueType type, detail::TweenPath path) {
    detail::Tweener& tween = Custom<T>(std::move(getter), std::move(setter), type);
    tween.path = path;
    tween.end = TweenValue::Of(end);
    // A negative length counts as 0: -0.5 gives 0, and a tween with finite loops then completes on
    // its first step after the delay.
    tween.duration = std::max(0.0f, seconds);
    return TweenHandle(Manager().IdOf(tween));
}

} // namespace

} // namespace engine::Tween

namespace engine::detail {

// Stores the functions as they come, without the Unpack wrapper that Custom adds. The path is Line
// for whatever `type` is passed, while the Quaternion overload of To asks for Slerp.
TweenHandle ValueTween(std::function<TweenValue()> getter, std::function<void(const TweenValue&)> setter,
                       const TweenValue& end, float seconds, TweenValueType type) {
    ENGINE_ASSERT(getter && setter, "a getter/setter tween needs both functions");
    detail::Tweener& tween = Tween::Manager().CreateTweener();
    tween.valueType = type;
    tween.property = TweenProperty::Custom;
    tween.getter = std::move(getter);
    tween.setter = std::move(setter);
    tween.path = TweenPath::Line;
    tween.end = end;
    tween.duration = std::max(0.0f, seconds);
    return TweenHandle(Tween::Manager().IdOf(tween));
}

} // namespace engine::detail

namespace engine::Tween {

// --- Values through a getter and a setter ---

TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float end, float seconds) {
    return CustomTo<float>(std::move(getter), std::move(setter), end, seconds, TweenValueType::Float,
                           detail::TweenPath::Line);
}

TweenHandle To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, const Vector2& end,
               float seconds) {
    return CustomTo<Vector2>(std::move(getter), std::move(setter), end, seconds, TweenValueType::Vector2,
                             detail::TweenPath::Line);
}

TweenHandle To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, const Vector3& end,
               float seconds) {
    return CustomTo<Vector3>(std::move(getter), std::move(setter), end, seconds, TweenValueType::Vector3,
                             detail::TweenPath::Line);
}

TweenHandle To(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
               const Quaternion& end, float seconds) {
    // Slerp keeps the values in between unit rotations, which blending the four components along a
    // line would not.
    return CustomTo<Quaternion>(std::move(getter), std::move(setter), end, seconds,
                                TweenValueType::Quaternion, detail::TweenPath::Slerp);
}

TweenHandle To(std::function<Color()> getter, std::function<void(Color)> setter, const Color& end,
               float seconds) {
    return CustomTo<Color>(std::move(getter), std::move(setter), end, seconds, TweenValueType::Color,
                           detail::TweenPath::Line);
}

TweenHandle Shake(std::function<Vector3()> getter, std::function<void(Vector3)> setter, float seconds,
                  float strength, int vibrato, float randomness, bool fadeOut) {
    detail::Tweener& tween = Custom<Vector3>(std::move(getter), std::move(setter), TweenValueType::Vector3);
    // One strength is copied to all three axes with the flag false; the overload below passes the
    // caller's vector with true, which holds each axis to its own share.
    tween.BuildShake(std::max(0.0f, seconds), {strength, strength, strength}, false, vibrato, randomness,
                     fadeOut);
    return TweenHandle(Manager().IdOf(tween));
}

TweenHandle Shake(std::function<Vector3()> getter, std::function<void(Vector3)> setter, float seconds,
                  const Vector3& strength, int vibrato, float randomness, bool fadeOut) {
    detail::Tweener& tween = Custom<Vector3>(std::move(getter), std::move(setter), TweenValueType::Vector3);
    tween.BuildShake(std::max(0.0f, seconds), strength, true, vibrato, randomness, fadeOut);
    return TweenHandle(Manager().IdOf(tween));
}

TweenHandle Punch(std::function<Vector3()> getter, std::function<void(Vector3)> setter, const Vector3& punch,
                  float seconds, int vibrato, float elasticity) {
    detail::Tweener& tween = Custom<Vector3>(std::move(getter), std::move(setter), TweenValueType::Vector3);
    // `punch` is an offset from the start value and not an end value, so no end is set here.
    tween.BuildPunch(std::max(0.0f, seconds), punch, vibrato, elasticity);
    return TweenHandle(Manager().IdOf(tween));
}

// --- Sequences and calls ---

SequenceHandle Sequence() {
    TweenManager& manager = Manager();
    return SequenceHandle(manager.IdOf(manager.CreateSequence()));
}

SequenceHandle DelayedCall(float seconds, std::function<void()> callback) {
    // The order matters: the interval stretches the sequence to `seconds` and the callback then
    // lands on its end. With 1.5 it is placed at 1.5; the other way round it would be placed at 0.
    return Sequence().AppendInterval(seconds).AppendCallback(std::move(callback));
}

// --- Managing ---

int KillTweensOf(const Object* target, bool complete) {
    // Without a current engine, or before a manager has been added to it, there is nothing to kill
    // and the result is 0.
    Engine* engine = Engine::TryCurrent();
    TweenManager* manager = engine != nullptr ? engine->GetModule<TweenManager>() : nullptr;
    return manager != nullptr ? manager->KillTweensOf(target, complete) : 0;
}

int KillTweensOf(const Object& target, bool complete) {
    return KillTweensOf(&target, complete);
}

int KillAll(bool complete) {
    Engine* engine = Engine::TryCurrent();
    TweenManager* manager = engine != nullptr ? engine->GetModule<TweenManager>() : nullptr;
    return manager != nullptr ? manager->KillAll(complete) : 0;
}

bool IsTweening(const Object& target) {
    Engine* engine = Engine::TryCurrent();
    TweenManager* manager = engine != nullptr ? engine->GetModule<TweenManager>() : nullptr;
    return manager != nullptr && manager->IsTweening(&target);
}

// Unlike the kill functions above, this adds the manager if there is none yet, so room can be set
// aside before the first tween is made.
void SetCapacity(int tweens, int sequences) {
    Manager().SetCapacity(tweens, sequences);
}

} // namespace engine::Tween
