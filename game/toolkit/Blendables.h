#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/serialize/RecordFields.h"
#include "engine/time/Time.h"

namespace game {

/// A value that eases towards a target at a rate per second; a plain record, so designers set it on
/// components and it saves as JSON (currentValue, targetValue, smoothing, useUnscaledTime).
template <class T> struct BaseBlendable {
    /// The smoothed value.
    T currentValue{};
    /// The value it moves towards.
    T targetValue{};
    /// The rate, per second; a negative one is taken as 0 (no movement).
    float smoothing = 0;
    /// Real frame time instead of game time (keeps easing while the game is paused).
    bool useUnscaledTime = false;

    BaseBlendable() = default;
    BaseBlendable(const BaseBlendable&) = default;
    BaseBlendable& operator=(const BaseBlendable&) = default;
    virtual ~BaseBlendable() = default;

    /// Advances by this frame's time times `multiplier`; resets a negative `smoothing` to 0 first.
    void Blend(float multiplier = 1) {
        if (smoothing < 0) {
            smoothing = 0;
        }
        const float dt = useUnscaledTime ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
        DoBlend(dt * multiplier);
    }

    /// Moves `currentValue` towards `targetValue` over `dt` seconds.
    virtual void DoBlend(float dt) = 0;

    RECORD_FIELDS(BaseBlendable, currentValue, targetValue, smoothing, useUnscaledTime)
};

/// Exponential easing of a number.
struct BlendableFloat : BaseBlendable<float> {
    void DoBlend(float dt) override;
    RECORD_FIELDS_WITH_BASE(BlendableFloat, BaseBlendable<float>)
};

/// Exponential easing of each component of a vector.
struct BlendableVector3 : BaseBlendable<engine::Vector3> {
    void DoBlend(float dt) override;
    RECORD_FIELDS_WITH_BASE(BlendableVector3, BaseBlendable<engine::Vector3>)
};

/// Turning of a rotation by the share `smoothing` x dt (clamped to 0..1) of the way per step: a
/// spherical interpolation, not an exponential one.
struct BlendableQuaternion : BaseBlendable<engine::Quaternion> {
    void DoBlend(float dt) override;
    RECORD_FIELDS_WITH_BASE(BlendableQuaternion, BaseBlendable<engine::Quaternion>)
};

} // namespace game
