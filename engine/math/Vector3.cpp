#include "engine/math/Vector3.h"

#include "engine/core/Assert.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

namespace {

// Rodrigues' rotation of v by angle radians about the unit axis; the sense is fixed by the
// algebra, so rotating a about normalize(cross(a, b)) by a positive angle turns it towards b.
Vector3 RotateAboutAxis(const Vector3& v, const Vector3& axis, float angle) {
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    return v * cosine + Vector3::Cross(axis, v) * sine + axis * (Vector3::Dot(axis, v) * (1.0f - cosine));
}

// Some unit axis perpendicular to the unit vector v: its cross product with X, or with Y when v
// lies along X.
Vector3 AnyPerpendicular(const Vector3& v) {
    Vector3 axis = Vector3::Cross(v, Vector3::Right());
    if (axis.SqrMagnitude() < 1e-6f) {
        axis = Vector3::Cross(v, Vector3::Up());
    }
    return axis.Normalized();
}

} // namespace

// --- Components ---

float& Vector3::operator[](int index) {
    ENGINE_ASSERT(index >= 0 && index < 3, "Vector3 index out of range");
    return index == 0 ? x : (index == 1 ? y : z);
}

float Vector3::operator[](int index) const {
    ENGINE_ASSERT(index >= 0 && index < 3, "Vector3 index out of range");
    return index == 0 ? x : (index == 1 ? y : z);
}

// --- Length ---

Vector3 Vector3::Normalized() const {
    const float magnitude = Magnitude();
    return magnitude > 1e-5f ? *this / magnitude : Zero();
}

// --- Operations ---

float Vector3::Distance(const Vector3& a, const Vector3& b) {
    return (a - b).Magnitude();
}

Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) {
    t = Mathf::Clamp01(t);
    const float magnitudeA = a.Magnitude();
    const float magnitudeB = b.Magnitude();
    if (magnitudeA < 1e-5f || magnitudeB < 1e-5f) {
        return Lerp(a, b, t);
    }
    const float cosine = Dot(a, b) / (magnitudeA * magnitudeB);
    const float magnitude = magnitudeA + (magnitudeB - magnitudeA) * t;
    // Near-parallel: the arc is indistinguishable from the chord and the cross product is noise.
    if (cosine > 1.0f - 1e-5f) {
        return Lerp(a, b, t);
    }
    const Vector3 directionA = a / magnitudeA;
    // Antiparallel: every half-turn is equally short; pick a fixed perpendicular so it is stable.
    if (cosine < -1.0f + 1e-5f) {
        return RotateAboutAxis(directionA, AnyPerpendicular(directionA), Mathf::PI * t) * magnitude;
    }
    const Vector3 axis = Cross(a, b).Normalized();
    return RotateAboutAxis(directionA, axis, std::acos(cosine) * t) * magnitude;
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    const Vector3 delta = target - current;
    const float sqrDistance = delta.SqrMagnitude();
    // A negative maxDelta moves away from the target, so only a non-negative one may arrive.
    if (sqrDistance == 0.0f || (maxDelta >= 0.0f && sqrDistance <= maxDelta * maxDelta)) {
        return target;
    }
    return current + delta / std::sqrt(sqrDistance) * maxDelta;
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    // The scalar spring of Mathf::SmoothDamp, with the speed limit applied to the length of the change.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float maxChange = maxSpeed * smoothTime;
    const Vector3 change = ClampMagnitude(current - target, maxChange);
    const Vector3 clampedTarget = current - change;
    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vector3 output = clampedTarget + (change + temp) * decay;
    if (Dot(target - current, output - target) > 0.0f) {
        output = target;
        velocity = Zero();
    }
    return output;
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    const float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denominator < 1e-15f) {
        return 0.0f;
    }
    const float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    const float sqrMagnitude = v.SqrMagnitude();
    if (sqrMagnitude > maxLength * maxLength) {
        return v / std::sqrt(sqrMagnitude) * maxLength;
    }
    return v;
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
    const float sqrMagnitude = onNormal.SqrMagnitude();
    if (sqrMagnitude < Mathf::Epsilon) {
        return Zero();
    }
    return onNormal * (Dot(v, onNormal) / sqrMagnitude);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    const float sqrMagnitude = planeNormal.SqrMagnitude();
    if (sqrMagnitude < Mathf::Epsilon) {
        return v;
    }
    return v - planeNormal * (Dot(v, planeNormal) / sqrMagnitude);
}

// --- Text ---

std::string Vector3::ToString() const {
    return fmt::format("({:.2f}, {:.2f}, {:.2f})", x, y, z);
}

} // namespace engine
