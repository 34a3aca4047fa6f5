/*
 * Checks how a child piece shakes when the breakable above it takes damage. The fixture builds a
 * house with one shaking piece, and the tests hit the house, step the host and look at the piece's
 * scale, rotation and position tweens. Tween ids show whether a hit started a new shake or left
 * the running one alone.
 */
#include "game/car/ShakeObject.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "game/demolition/BreakableFactory.h"
#include "game/demolition/BreakableObject.h"

#include <gtest/gtest.h>

using namespace engine;
using game::BreakableObject;
using game::ShakeObject;

namespace {

struct ShakeObjectTest : ::testing::Test {
    HeadlessHost host;
    BreakableObject* breakable = nullptr;
    ShakeObject* shaker = nullptr;

    ShakeObjectTest() {
        // The batch stays open until the constructor returns, so the child, its parent and the
        // three flags are all in place when it closes.
        const Engine::AwakeBatch batch(host.engine());
        SceneObject* object = SceneObject::Create("house");
        // Hits in these tests deal 1 point, so 1000 health keeps the house far from breaking.
        breakable = game::AddBreakableObject(*object, {.id = "house", .maxHealth = 1000});
        SceneObject* piece = SceneObject::Create("Piece", &object->transform());
        shaker = piece->AddComponent<ShakeObject>();
        shaker->pos = true;
        shaker->rot = true;
        shaker->scale = true;
    }
};

TEST_F(ShakeObjectTest, AHitStartsEachEnabledShake) {
    EXPECT_EQ(shaker->breakable(), breakable);
    breakable->TakeDamage(1, nullptr);
    EXPECT_TRUE(shaker->scaleTween.IsPlaying());
    EXPECT_TRUE(shaker->rotationTween.IsPlaying());
    EXPECT_TRUE(shaker->posTween.IsPlaying());
    // Each shake ends where it started.
    const Vector3 scale = shaker->transform().localScale();
    host.StepSeconds(0.5);
    EXPECT_FALSE(shaker->scaleTween.IsActive());
    EXPECT_EQ(shaker->transform().localScale(), scale);
}

TEST_F(ShakeObjectTest, AHitDuringAShakeDoesNotRestartIt) {
    shaker->rot = false;
    breakable->TakeDamage(1, nullptr);
    const TweenId first = shaker->scaleTween.id();
    host.StepSeconds(0.1);
    breakable->TakeDamage(1, nullptr);
    EXPECT_EQ(shaker->scaleTween.id(), first);
    EXPECT_FALSE(shaker->rotationTween.IsActive()); // not enabled
    // This brings the time since the first hit to 0.4 seconds, by which point the first shake must
    // be over.
    host.StepSeconds(0.3);
    breakable->TakeDamage(1, nullptr);
    EXPECT_NE(shaker->scaleTween.id(), first); // the first one had ended
    EXPECT_TRUE(shaker->scaleTween.IsPlaying());
}

TEST_F(ShakeObjectTest, DestroyingTheShakerKillsItsShakes) {
    breakable->TakeDamage(1, nullptr);
    // The handles are copied because the shaker, and the members holding its tweens, can't be read
    // once the step below has destroyed it.
    const TweenHandle scale = shaker->scaleTween;
    const TweenHandle position = shaker->posTween;
    Destroy(&shaker->sceneObject());
    breakable->TakeDamage(1, nullptr); // on its way out: no new shake
    EXPECT_EQ(shaker->scaleTween.id(), scale.id());
    host.Step();
    EXPECT_FALSE(scale.IsActive());
    EXPECT_FALSE(position.IsActive());
    breakable->TakeDamage(1, nullptr); // the subscription went with the shaker
}

} // namespace
