/*
 * Checks the values that ease towards a target: a number, a vector and a rotation. Blend takes the
 * frame's time from the running engine and scales it by a multiplier, so those tests need a host
 * that has stepped; DoBlend is given its time step directly. The number and the vector close the
 * gap exponentially, while the rotation covers a share of the angle.
 */
#include "game/toolkit/Blendables.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/serialize/JsonRecord.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace game;
using engine::HeadlessHost;
using engine::Quaternion;
using engine::Vector3;

namespace {

// The first blend puts a negative smoothing back to 0. The share covered is then 1 - e^0 = 0, so
// the value stays at 2 however often it is blended.
TEST(Blendables, NegativeSmoothingIsResetToZeroAndHoldsTheValue) {
    HeadlessHost host;
    host.Step();
    BlendableFloat value;
    value.currentValue = 2;
    value.targetValue = 10;
    value.smoothing = -3;
    for (int i = 0; i < 5; ++i) {
        value.Blend(1);
    }
    EXPECT_EQ(value.smoothing, 0);
    EXPECT_EQ(value.currentValue, 2);
}

TEST(Blendables, BlendUsesGameTimeOrRealTimeTimesTheMultiplier) {
    HeadlessHost host;
    // The scale is set before the step, so the frame that Blend reads has no game time, although
    // real time still passes.
    engine::Time::SetTimeScale(0);
    host.Step();
    BlendableFloat value;
    value.targetValue = 10;
    value.smoothing = 5;
    value.Blend(1);
    EXPECT_EQ(value.currentValue, 0); // the game is paused

    value.useUnscaledTime = true;
    value.Blend(3);
    // Smoothing 5 times multiplier 3 times the frame time is the exponent. With a frame of 1/60
    // second it is 0.25, which brings the value to about 2.21 of 10.
    EXPECT_FLOAT_EQ(value.currentValue, 10 * (1 - std::exp(-5 * 3 * static_cast<float>(host.frameTime()))));
}

TEST(Blendables, VectorAndRotationMoveTowardsTheirTargets) {
    BlendableVector3 position;
    position.currentValue = {0, 0, 0};
    position.targetValue = {10, 0, -10};
    position.smoothing = 5;
    // 5 times 0.1 is 0.5, so each axis covers 1 - e^-0.5 of its way, about 3.93 of 10, with the
    // sign kept.
    position.DoBlend(0.1f);
    EXPECT_FLOAT_EQ(position.currentValue.x, 10 * (1 - std::exp(-0.5f)));
    EXPECT_FLOAT_EQ(position.currentValue.z, -10 * (1 - std::exp(-0.5f)));

    BlendableQuaternion rotation;
    rotation.targetValue = Quaternion::Euler(0, 90, 0);
    rotation.smoothing = 2;
    // 2 times 0.25 gives a share of 0.5, so 45 of the 90 degrees. The next call asks for a share
    // of 20, which is cut to 1 and does not overshoot.
    rotation.DoBlend(0.25f); // half the way, linearly in angle
    EXPECT_NEAR(Quaternion::Angle(rotation.currentValue, Quaternion::Identity()), 45, 1e-3f);
    rotation.DoBlend(10); // more than the whole way is the whole way
    EXPECT_NEAR(Quaternion::Angle(rotation.currentValue, rotation.targetValue), 0, 1e-3f);
}

TEST(Blendables, SaveTheirFieldsInOrder) {
    BlendableFloat value;
    value.currentValue = 0.5f;
    value.targetValue = 1;
    value.smoothing = 15;
    value.useUnscaledTime = true;
    EXPECT_EQ(engine::ToJsonText(value),
              R"({"currentValue":0.5,"targetValue":1.0,"smoothing":15.0,"useUnscaledTime":true})");

    // Only two members are given. The current rotation therefore stays at the identity, whose w is
    // 1.
    const auto rotation = engine::FromJsonText<BlendableQuaternion>(
        R"({"targetValue":{"x":0,"y":1,"z":0,"w":0},"smoothing":2})");
    EXPECT_EQ(rotation.targetValue.y, 1);
    EXPECT_EQ(rotation.currentValue.w, 1); // missing members keep their initial value
    EXPECT_EQ(rotation.smoothing, 2);
}

} // namespace
