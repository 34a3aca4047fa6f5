/*
 * Lays out, evaluates and applies tweens of one value. Startup fixes the start, Render turns the
 * time inside a loop into a progress, ValueAt or LineValueAt turns that into a value, and Write
 * hands it to the setter or the transform. Shakes and punches are laid out ahead as offsets and
 * segment end times, which ValueAt adds to the start, so they play around whatever value Startup
 * found. The start must therefore be known before anything is evaluated.
 */
#include "engine/tween/Tweener.h"

#include "engine/core/Engine.h"
#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

/// How many segments a shake or punch of `seconds` has at `vibrato` shakes per second.
int SegmentCount(float seconds, int vibrato) {
    // The product is cut to a whole number: 10 per second over 0.35 s gives 3. Two is the least,
    // since the last segment is kept for the return to zero and at least one must move away.
    return std::max(2, static_cast<int>(static_cast<float>(vibrato) * seconds));
}

/// Segment ends for n segments: growing lengths d (i + 1) / (n (n + 1) / 2), so the calmer end lasts
/// longer, or equal lengths.
std::vector<double> SegmentEnds(float seconds, int n, bool growing) {
    std::vector<double> ends(static_cast<size_t>(n));
    // The sum 1 + 2 + ... + n. For 4 segments over 1 s it is 10, so growing lengths are 0.1, 0.2,
    // 0.3 and 0.4 and the ends 0.1, 0.3, 0.6 and 1.
    const float triangle = static_cast<float>(n) * static_cast<float>(n + 1) / 2.0f;
    double at = 0;
    for (int i = 0; i < n; ++i) {
        const float length =
            growing ? seconds * static_cast<float>(i + 1) / triangle : seconds / static_cast<float>(n);
        at += length;
        ends[static_cast<size_t>(i)] = at;
    }
    ends.back() = seconds; // the float lengths need not add up to exactly the duration
    return ends;
}

} // namespace

// --- Paths ---

void Tweener::BuildShake(float seconds, const Vector3& strength, bool vectorStrength, int vibrato,
                         float randomness, bool fadeOut) {
    RandomSource& random = Engine::Current().random();
    const int n = SegmentCount(seconds, vibrato);
    segmentEnds = SegmentEnds(seconds, n, fadeOut);
    offsets.assign(static_cast<size_t>(n), Vector3::Zero());
    // A plain strength arrives in x alone; a vector strength shakes with its whole length and is
    // clipped per axis below.
    const float m0 = vectorStrength ? strength.Magnitude() : strength.x;
    float angle = 0;
    for (int i = 0; i < n - 1; ++i) {
        // Fading takes away 1/n of the strength per segment: strength 1 over 4 segments gives 1,
        // 0.75 and 0.5 before the closing zero.
        const float m = fadeOut ? m0 - static_cast<float>(i) * m0 / static_cast<float>(n) : m0;
        // Each offset points roughly opposite to the one before, off by at most `randomness`
        // degrees, which makes the value swing across the start instead of wandering to one side.
        angle = i == 0 ? random.Range(0.0f, 360.0f) : angle - 180.0f + random.Range(-randomness, randomness);
        // The offset is made in the XY plane; this turn about the up axis is what gives it depth.
        const Quaternion yaw = Quaternion::AngleAxis(random.Range(-randomness, randomness), Vector3::Up());
        Vector3 offset =
            yaw * Vector3{m * std::cos(angle * Mathf::Deg2Rad), m * std::sin(angle * Mathf::Deg2Rad), 0.0f};
        if (vectorStrength) {
            // Each axis keeps to its own share of the strength, faded like the magnitude.
            const float share = m0 > 0 ? m / m0 : 0.0f;
            // Strength (3, 4, 0) has length 5: unfaded offsets stay within 3, 4 and 0, and at a
            // share of 0.75 within 2.25, 3 and 0. An axis with no strength never moves.
            for (int k = 0; k < 3; ++k) {
                const float limit = std::fabs(strength[k]) * share;
                offset[k] = Mathf::Clamp(offset[k], -limit, limit);
            }
        }
        offsets[static_cast<size_t>(i)] = offset;
    }
    // The last offset stays zero: a shake ends exactly where it began.
    duration = seconds;
    // ValueAt applies the ease to each segment separately, so linear means steady speed between
    // two offsets.
    path = TweenPath::Waypoints;
    ease = Ease::Linear;
}

void Tweener::BuildPunch(float seconds, const Vector3& punch, int vibrato, float elasticity) {
    const float e = Mathf::Clamp01(elasticity);
    const int n = SegmentCount(seconds, vibrato);
    segmentEnds = SegmentEnds(seconds, n, true);
    offsets.assign(static_cast<size_t>(n), Vector3::Zero());
    const float strength = punch.Magnitude();
    offsets[0] = punch;
    // Odd segments rebound, scaled by elasticity, and even ones go forward again. A punch of
    // length 10 with 5 segments and elasticity 0.5 goes 10, -4, 6, -2, and the untouched last
    // offset brings it back to 0.
    for (int i = 1; i < n - 1; ++i) {
        const float s = strength - static_cast<float>(i) * strength / static_cast<float>(n);
        offsets[static_cast<size_t>(i)] =
            i % 2 == 1 ? -Vector3::ClampMagnitude(punch, s * e) : Vector3::ClampMagnitude(punch, s);
    }
    duration = seconds;
    path = TweenPath::Waypoints;
    ease = Ease::OutQuad;
}

// --- Values ---

int Tweener::ComponentCount() const {
    switch (valueType) {
    case TweenValueType::Float:
        return 1;
    case TweenValueType::Vector2:
        return 2;
    case TweenValueType::Vector3:
        return 3;
    case TweenValueType::Quaternion:
    case TweenValueType::Color:
        return 4;
    }
    return 4;
}

TweenValue Tweener::Read() const {
    // May be null for Custom, which never uses it. Every other property needs a live transform,
    // the condition TargetsAlive tests.
    const Transform* t = transform.Get();
    switch (property) {
    case TweenProperty::Custom:
        return getter ? getter() : TweenValue{};
    case TweenProperty::Position:
        return TweenValue::Of(t->position());
    case TweenProperty::LocalPosition:
        return TweenValue::Of(t->localPosition());
    case TweenProperty::LocalPositionX:
        return TweenValue::Of(t->localPosition().x);
    case TweenProperty::LocalPositionY:
        return TweenValue::Of(t->localPosition().y);
    case TweenProperty::LocalPositionZ:
        return TweenValue::Of(t->localPosition().z);
    case TweenProperty::LocalScale:
        return TweenValue::Of(t->localScale());
    case TweenProperty::Rotation:
        return TweenValue::Of(t->rotation());
    case TweenProperty::LocalRotation:
        return TweenValue::Of(t->localRotation());
    case TweenProperty::EulerAngles:
        return TweenValue::Of(t->eulerAngles());
    case TweenProperty::LocalEulerAngles:
        return TweenValue::Of(t->localEulerAngles());
    }
    return {};
}

void Tweener::Write(TweenValue value) {
    // Rounding the parts of a rotation or a colour would destroy the value, so snapping skips
    // them. `value` is a copy, so the stored start and end stay unrounded.
    if (snapping && valueType != TweenValueType::Quaternion && valueType != TweenValueType::Color) {
        for (int k = 0; k < ComponentCount(); ++k) {
            value.c[k] = Mathf::Round(value.c[k]);
        }
    }
    if (property == TweenProperty::Custom) {
        if (setter) {
            setter(value);
        }
        return;
    }
    Transform* t = transform.Get();
    switch (property) {
    case TweenProperty::Custom:
        return;
    case TweenProperty::Position:
        t->SetPosition(value.AsVector3());
        return;
    case TweenProperty::LocalPosition:
        t->SetLocalPosition(value.AsVector3());
        return;
    case TweenProperty::LocalPositionX:
    case TweenProperty::LocalPositionY:
    case TweenProperty::LocalPositionZ: {
        // The position is read afresh at each write and one axis replaced, so tweens of the other
        // axes can run at the same time. The index relies on the X, Y and Z enumerators being
        // consecutive: LocalPositionY gives 1.
        Vector3 p = t->localPosition();
        p[static_cast<int>(property) - static_cast<int>(TweenProperty::LocalPositionX)] = value.c[0];
        t->SetLocalPosition(p);
        return;
    }
    case TweenProperty::LocalScale:
        t->SetLocalScale(value.AsVector3());
        return;
    case TweenProperty::Rotation:
        t->SetRotation(value.AsQuaternion());
        return;
    case TweenProperty::LocalRotation:
        t->SetLocalRotation(value.AsQuaternion());
        return;
    case TweenProperty::EulerAngles:
        t->SetEulerAngles(value.AsVector3());
        return;
    case TweenProperty::LocalEulerAngles:
        t->SetLocalEulerAngles(value.AsVector3());
        return;
    }
}

inline TweenValue Tweener::LineValueAt(float x) const {
    const float e = EvaluateEase(ease, x, overshoot);
    if (e == 1.0f) {
        return end; // exactly the end, not start + (end - start)
    }
    TweenValue v;
    // All four floats are blended whatever the type; those TweenValue::Of left at zero on both
    // ends stay zero.
    for (int k = 0; k < 4; ++k) {
        v.c[k] = start.c[k] + (end.c[k] - start.c[k]) * e;
    }
    return v;
}

TweenValue Tweener::ValueAt(double x) const {
    const float xf = static_cast<float>(x);
    switch (path) {
    case TweenPath::Line:
        return LineValueAt(xf);
    case TweenPath::Slerp: {
        const float e = EvaluateEase(ease, xf, overshoot);
        if (e == 1.0f) {
            return end;
        }
        return TweenValue::Of(Quaternion::SlerpUnclamped(start.AsQuaternion(), end.AsQuaternion(), e));
    }
    case TweenPath::Jump: {
        // The whole jump runs on the tween's ease (out-quad unless set); the hops are parabolas
        // 4 f (1 - f) over each 1/N of that eased progress, riding on the climb from start to end height.
        const float u = EvaluateEase(ease, xf, overshoot);
        if (u == 1.0f) {
            return end;
        }
        const Vector3 p0 = start.AsVector3();
        const Vector3 p1 = end.AsVector3();
        const float n = static_cast<float>(std::max(1, jumps));
        // With 2 jumps, u = 0.25 gives f = 0.5, the top of the first hop at full jumpHeight, and u
        // = 0.5 gives f = 0, the touchdown between hops. The climb is eased once more, so at that
        // touchdown it is already 0.75 done.
        const float hops = n * u;
        const float f = hops - std::floor(hops);
        const Vector3 p{p0.x + (p1.x - p0.x) * u,
                        p0.y + jumpHeight * 4.0f * f * (1.0f - f) +
                            (p1.y - p0.y) * EvaluateEase(Ease::OutQuad, u),
                        p0.z + (p1.z - p0.z) * u};
        return TweenValue::Of(p);
    }
    case TweenPath::Waypoints: {
        // Segments are found on raw time; the ease shapes each segment on its own.
        const double t = x * duration;
        size_t i = 0;
        // A time exactly on a segment's end still belongs to that segment, and the last one takes
        // everything later. With ends 0.1, 0.3, 0.6 and 1, t = 0.2 lands in the second segment at
        // s = 0.5.
        while (i + 1 < segmentEnds.size() && t > segmentEnds[i]) {
            ++i;
        }
        const double segmentStart = i == 0 ? 0.0 : segmentEnds[i - 1];
        const double length = segmentEnds[i] - segmentStart;
        // A segment without length counts as finished, which avoids dividing by zero.
        const float s =
            length > 0 ? static_cast<float>(std::clamp((t - segmentStart) / length, 0.0, 1.0)) : 1.0f;
        const Vector3 base = start.AsVector3();
        const Vector3 from = i == 0 ? base : base + offsets[i - 1];
        const Vector3 to = base + offsets[i];
        const float e = EvaluateEase(ease, s, overshoot);
        return TweenValue::Of(e == 1.0f ? to : from + (to - from) * e);
    }
    }
    return end;
}

// --- Hooks ---

bool Tweener::Targets(const Object* object) const {
    // A destroyed target also reads as null, so without this check a null query would match tweens
    // whose target is gone.
    if (object == nullptr) {
        return false;
    }
    return (linked && target.Get() == object) ||
           (property != TweenProperty::Custom && transform.Get() == object);
}

void Tweener::Startup() {
    if (!hasFrom) {
        start = Read();
    }
    // Needs the start, so it comes after the read. From 350 to 10 degrees the difference is 20, so
    // the end becomes 370 and the straight path turns 20 forward, not 340 back.
    if (shortestEuler) {
        for (int k = 0; k < 3; ++k) {
            end.c[k] = start.c[k] + Mathf::DeltaAngle(start.c[k], end.c[k]);
        }
    }
}

// Inline so that Play takes it in: one call less on every step of every value tween.
inline void Tweener::Render(int64_t loopIndex, double pos) {
    // A tween without duration goes straight to full progress. Odd yoyo loops are mirrored before
    // the ease, so they retrace the same curve backwards: 0.25 is shown as 0.75.
    double x = duration > 0 ? pos / duration : 1.0;
    if (loopType == LoopType::Yoyo && loopIndex % 2 == 1) {
        x = 1.0 - x;
    }
    // Straight paths written through a setter are most of a frame's steps: they skip the dispatch of
    // ValueAt and Write (the same arithmetic, the same call).
    const TweenValue value = path == TweenPath::Line ? LineValueAt(static_cast<float>(x)) : ValueAt(x);
    if (property == TweenProperty::Custom && !snapping) {
        if (setter) {
            setter(value);
        }
        return;
    }
    Write(value);
}

void Tweener::Play(double dt) {
    PlayWith(*this, dt);
}

void Tweener::Rewind() {
    // Progress 0 is used directly, without mirroring, so a yoyo tween also returns to its original
    // start.
    Write(ValueAt(0.0));
    completed = false;
}

void Tweener::Reset() {
    // Tweeners are pooled, so a field left out here would carry over into the next tween. Clearing
    // the functions also releases whatever they captured.
    TweenCore::Reset();
    valueType = TweenValueType::Float;
    property = TweenProperty::Custom;
    path = TweenPath::Line;
    start = {};
    end = {};
    hasFrom = false;
    snapping = false;
    shortestEuler = false;
    transform = nullptr;
    getter = nullptr;
    setter = nullptr;
    jumpHeight = 0;
    jumps = 1;
    offsets.clear(); // keeps the storage for the next shake
    segmentEnds.clear();
}

} // namespace engine::detail
