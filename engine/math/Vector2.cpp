/*
 * Computes the 2D vector operations that need a root, an arc cosine, an index check or text
 * formatting. MoveTowards and ClampMagnitude compare squared lengths first and take a root only
 * when they must rescale. SignedAngle takes its size from Angle and adds only the sign.
 */
#include "engine/math/Vector2.h"

#include "engine/core/Assert.h"

#include <fmt/format.h>

namespace engine {

// --- Components ---

float& Vector2::operator[](int index) {
    ENGINE_ASSERT(index >= 0 && index < 2, "Vector2 index out of range");
    return index == 0 ? x : y;
}

float Vector2::operator[](int index) const {
    ENGINE_ASSERT(index >= 0 && index < 2, "Vector2 index out of range");
    return index == 0 ? x : y;
}

// --- Length ---

Vector2 Vector2::Normalized() const {
    const float magnitude = Magnitude();
    return magnitude > 1e-5f ? *this / magnitude : Zero();
}

// --- Operations ---

float Vector2::Distance(const Vector2& a, const Vector2& b) {
    return (a - b).Magnitude();
}

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDelta) {
    const Vector2 delta = target - current;
    const float sqrDistance = delta.SqrMagnitude();
    // A negative maxDelta moves away from the target, so only a non-negative one may arrive.
    if (sqrDistance == 0.0f || (maxDelta >= 0.0f && sqrDistance <= maxDelta * maxDelta)) {
        return target;
    }
    // A zero distance has already returned, so the root is nonzero. From (0, 0) to (3, 4) with
    // maxDelta 2, the direction (0.6, 0.8) gives (1.2, 1.6).
    return current + delta / std::sqrt(sqrDistance) * maxDelta;
}

float Vector2::Angle(const Vector2& from, const Vector2& to) {
    // One root of the product yields |from| * |to|.
    const float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denominator < 1e-15f) {
        return 0.0f;
    }
    // Rounding can push the quotient just past 1 or -1, where acos returns NaN.
    const float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
    // The 2D cross product supplies the sign: (1, 0) to (0, 1) gives 1, hence +90.
    return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}

Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength) {
    const float sqrMagnitude = v.SqrMagnitude();
    if (sqrMagnitude > maxLength * maxLength) {
        return v / std::sqrt(sqrMagnitude) * maxLength;
    }
    return v;
}

// --- Text ---

std::string Vector2::ToString() const {
    return fmt::format("({:.2f}, {:.2f})", x, y);
}

} // namespace engine
