#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine::test {

/// Component-wise closeness, with both vectors printed on failure.
inline ::testing::AssertionResult VectorsNear(const Vector3& actual, const Vector3& expected,
                                              float tolerance) {
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << actual.ToString() << " is not within " << tolerance << " of " << expected.ToString();
}

/// Same rotation within toleranceDegrees (q and -q count as the same). Measured from the relative
/// rotation's vector part, so it resolves small angles that Quaternion::Angle rounds to 0.
inline ::testing::AssertionResult RotationsNear(const Quaternion& actual, const Quaternion& expected,
                                                float toleranceDegrees) {
    const Quaternion relative = Quaternion::Inverse(expected.Normalized()) * actual.Normalized();
    const double sine = std::sqrt(double(relative.x) * relative.x + double(relative.y) * relative.y +
                                  double(relative.z) * relative.z);
    const double angle = 2.0 * std::atan2(sine, std::fabs(double(relative.w))) * 180.0 / 3.14159265358979;
    if (angle <= toleranceDegrees) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << actual.ToString() << " is " << angle << " degrees from " << expected.ToString();
}

} // namespace engine::test
