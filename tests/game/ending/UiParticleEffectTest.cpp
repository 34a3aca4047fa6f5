/*
 * Checks a particle effect made of UI elements, as a single burst and as a loop. MakeEffect builds
 * one with twelve pieces that live between half a second and one second; the tests then step time
 * beyond those lifetimes and look at the count, positions and active state of the pieces.
 */
#include "game/ending/UiParticleEffect.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/ui/UiTestScene.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace game;

namespace {

UiParticleEffect& MakeEffect(bool loop) {
    Canvas* canvas = ui_test::MakeCanvas("Canvas");
    SceneObject* object = SceneObject::Create("Effect", &canvas->transform());
    RectTransform::Of(*object);
    auto* effect = object->AddComponent<UiParticleEffect>();
    // Set before the first frame and before Play(), so the burst already uses these values.
    effect->settings.count = 12;
    effect->settings.loop = loop;
    effect->settings.lifetime = {0.5f, 1.0f};
    return *effect;
}

TEST(UiParticleEffect, BurstThrowsEveryPieceUpwardsThenGravityBringsThemDownAndTheyVanish) {
    HeadlessHost host;
    UiParticleEffect& effect = MakeEffect(false);
    host.Step();
    EXPECT_FALSE(effect.isPlaying());
    effect.Play();
    EXPECT_EQ(effect.AliveCount(), 12);
    // Few enough frames that no piece has reached the end of its life yet.
    host.StepFrames(6);
    for (const Ref<RectTransform>& piece : effect.pieces()) {
        ASSERT_TRUE(piece->sceneObject().activeSelf());
        EXPECT_GT(piece->anchoredPosition().y, 0); // launched upwards
    }
    const float early = effect.pieces()[0]->anchoredPosition().y;
    host.StepSeconds(0.4);
    EXPECT_LT(effect.pieces()[0]->anchoredPosition().y, early + 400); // no straight line: it is pulled down
    // With the steps before, more than 1.1 seconds have passed, beyond the longest lifetime of
    // 1.0.
    host.StepSeconds(0.7);
    EXPECT_EQ(effect.AliveCount(), 0);
    EXPECT_FALSE(effect.isPlaying());
    for (const Ref<RectTransform>& piece : effect.pieces()) {
        EXPECT_FALSE(piece->sceneObject().activeSelf());
    }
}

TEST(UiParticleEffect, LoopingEffectKeepsRespawningUntilStopped) {
    HeadlessHost host;
    UiParticleEffect& effect = MakeEffect(true);
    host.Step();
    effect.Play();
    // Three times the longest lifetime, so a full count of twelve can only come from respawned
    // pieces.
    host.StepSeconds(3);
    EXPECT_TRUE(effect.isPlaying());
    EXPECT_EQ(effect.AliveCount(), 12);
    effect.Stop();
    EXPECT_FALSE(effect.isPlaying());
    // Stop() ends playback at once; the pieces are checked one frame later.
    host.Step();
    for (const Ref<RectTransform>& piece : effect.pieces()) {
        EXPECT_FALSE(piece->sceneObject().activeSelf());
    }
}

} // namespace
