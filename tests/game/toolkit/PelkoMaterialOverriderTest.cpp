/*
 * Checks a component that gives a renderer its own material copy and writes looks into it. Tint,
 * alpha, exposure, pulse and texture go into that copy, while outline values go into the
 * renderer's property block, so renderers that start from one shared material can differ and the
 * shared one stays empty. Alpha also picks the opaque or transparent shader and its render queue.
 * Tweens and blinks are driven by stepping the headless host, and the last cases cover a missing
 * renderer and the removal of the component.
 */
#include "game/toolkit/PelkoMaterialOverrider.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderModule.h"
#include "game/toolkit/PelkoShaderUtilities.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace engine;
using game::PelkoMaterialOverrider;
using game::PelkoShaderType;
using game::PelkoShaderUtilities;

namespace {

using Toon = PelkoShaderUtilities::PelkoToonKeywords;
using Pass = PelkoShaderUtilities::PelkoPassKeywords;

// The host is declared first, so it exists before the mesh and the materials are built and is
// destroyed after them.
struct PelkoMaterialOverriderTest : ::testing::Test {
    HeadlessHost host;
    std::shared_ptr<Mesh> cube = MeshBuilder::Box(Vector3::One());
    std::shared_ptr<Material> shared = std::make_shared<Material>(PelkoShaderUtilities::opaqueShader());

    /// A renderer of `material` (the shared one by default) with an overrider, configured as a designer
    /// would before it is created.
    PelkoMaterialOverrider* Make(const std::string& name,
                                 const std::function<void(PelkoMaterialOverrider&)>& configure = {},
                                 std::shared_ptr<Material> material = nullptr) {
        // The template callback fills this through a reference, so it has to run before
        // Instantiate returns. The renderer is added before the overrider, which looks for one to
        // override.
        PelkoMaterialOverrider* made = nullptr;
        Instantiate(Template{name, [&](SceneObject& object) {
                                 object.AddComponent<MeshFilter>(cube);
                                 object.AddComponent<MeshRenderer>(material != nullptr ? material : shared);
                                 made = object.AddComponent<PelkoMaterialOverrider>();
                                 if (configure) {
                                     configure(*made);
                                 }
                             }});
        return made;
    }

    RenderModule& module() { return host.engine().GetOrAddModule<RenderModule>(); }

    /// The colour the renderer's shader sees for `id`.
    Color Seen(MeshRenderer& renderer, int id) {
        // A renderer without a block passes null, so the lookup falls through to the material and
        // the shader's declared value. With a block, its value is what Seen reports, and that is
        // how the outline tests tell renderers apart.
        const MaterialPropertyBlock* block =
            renderer.HasPropertyBlock() ? &renderer.propertyBlock() : nullptr;
        return module().ResolveVector(*renderer.sharedMaterial(), block, id).ToColor();
    }
};

TEST_F(PelkoMaterialOverriderTest, ValuesGoToTheRenderersOwnCopyNeverTheSharedMaterial) {
    // Both start from the same shared material, so a write that missed A's copy would show up in B
    // or in the shared values below.
    PelkoMaterialOverrider* a = Make("A");
    PelkoMaterialOverrider* b = Make("B");
    a->SetTint(Color::Red());
    a->SetMaskColor(Color{0, 0, 0, 0.5f});
    a->SetExposure(1.8f);
    a->SetPulse(0.4f);
    a->SetPulseColor(Color::Yellow());

    EXPECT_EQ(a->GetTint(), Color::Red());
    EXPECT_EQ(a->GetMaskColor(), (Color{0, 0, 0, 0.5f}));
    EXPECT_FLOAT_EQ(a->GetExposure(), 1.8f);
    EXPECT_FLOAT_EQ(a->GetPulse(), 0.4f);
    EXPECT_EQ(a->GetPulseColor(), Color::Yellow());
    // The renderer draws the copy; the shared material and the other renderer's copy keep their looks.
    ASSERT_NE(a->overriddenRenderer.Get(), nullptr);
    EXPECT_EQ(a->overriddenRenderer->sharedMaterial(), a->overriddenMaterial);
    EXPECT_NE(a->overriddenMaterial, shared);
    EXPECT_NE(a->overriddenMaterial, b->overriddenMaterial);
    EXPECT_TRUE(shared->values().empty());
    EXPECT_EQ(b->GetTint(), Color::White());
    EXPECT_FLOAT_EQ(b->GetExposure(), 1.0f);
}

TEST_F(PelkoMaterialOverriderTest, CopyOfABareEngineToonMaterialReadsTheDeclaredValues) {
    // The engine's fallback material holds the bare built-in variant, which declares nothing.
    PelkoMaterialOverrider* overrider =
        Make("Bare", {}, std::make_shared<Material>(BuiltinToonOpaqueShader()));
    // The source material stores no values and its shader declares none, so white and 1 have to
    // come from the shader that the copy ends up with.
    EXPECT_EQ(overrider->GetTint(), Color::White());
    EXPECT_FLOAT_EQ(overrider->GetAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(overrider->GetExposure(), 1.0f);
}

TEST_F(PelkoMaterialOverriderTest, AlphaBelowOneIsTransparentAndOneIsOpaqueWithTheDesignersQueues) {
    struct Step {
        float alpha;
        bool transparent;
        int queue;
    };
    // One designer setup of the two queues, with the alphas that are then set in turn on a single
    // overrider.
    struct Case {
        int opaqueQueue;
        int transparentQueue;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // The defaults: a material that never went transparent keeps the shader's queue at alpha 1.
        {2450,
         3000,
         {{1.0f, false, 2000},
          {0.5f, true, 3000},
          {1.0f, false, 2450},
          {0.999f, true, 3000},
          {1.3f, false, 2450},
          {0.0f, true, 3000}}},
        {2100, 3200, {{0.25f, true, 3200}, {0.75f, true, 3200}, {1.0f, false, 2100}}},
    };
    int index = 0;
    // Each case gets a new overrider, so the second starts from an untouched copy instead of the
    // state the first one ended in.
    for (const Case& c : cases) {
        PelkoMaterialOverrider* overrider =
            Make("Fading" + std::to_string(index++), [&](PelkoMaterialOverrider& o) {
                o.opaqueQueue = c.opaqueQueue;
                o.transparentQueue = c.transparentQueue;
            });
        // The steps build on one another. In the first case alpha 1 gives queue 2000 at the start,
        // but 2450 once 0.5 has made the material transparent, so reordering the steps changes the
        // expected queues.
        for (const Step& step : c.steps) {
            SCOPED_TRACE(testing::Message() << "queues " << c.opaqueQueue << "/" << c.transparentQueue
                                            << ", alpha " << step.alpha);
            overrider->SetAlpha(step.alpha);
            const Material& material = *overrider->overriddenMaterial;
            // Alpha is stored as given, not clamped: 1.3 reads back as 1.3 and still counts as
            // opaque, while 0.999 is already transparent.
            EXPECT_FLOAT_EQ(overrider->GetAlpha(), step.alpha);
            EXPECT_EQ(PelkoShaderUtilities::UsesShader(material, PelkoShaderType::Transparent),
                      step.transparent);
            EXPECT_EQ(material.shader()->isTransparent(), step.transparent);
            EXPECT_EQ(material.renderQueue(), step.queue);
        }
    }
    EXPECT_TRUE(shared->values().empty());
    // The copies went through 2100 to 3200, yet the shared material still reports the shader's own
    // queue.
    EXPECT_EQ(shared->renderQueue(), 2000);
}

TEST_F(PelkoMaterialOverriderTest, NoTextureShowsThePlainWhiteTexture) {
    PelkoMaterialOverrider* overrider = Make("Textured");
    EXPECT_EQ(overrider->GetTexture(), Texture2D::White());
    auto bricks = std::make_shared<const Texture2D>(2, 2, Color::Red());
    overrider->SetTexture(bricks);
    EXPECT_EQ(overrider->GetTexture(), bricks);

    // Null is not stored as a missing texture: it brings back the white one. The check through the
    // render module covers what the shader would sample, not just what the getter answers.
    overrider->SetTexture(nullptr);
    EXPECT_EQ(overrider->GetTexture(), Texture2D::White());
    EXPECT_EQ(module().ResolveTexture(*overrider->overriddenMaterial, nullptr, Toon::texture),
              Texture2D::White());
}

TEST_F(PelkoMaterialOverriderTest, RenderersSharingOneMaterialShowTheirOwnOutlines) {
    PelkoMaterialOverrider* red = Make("Red");
    PelkoMaterialOverrider* blue = Make("Blue");
    // This renderer has no overrider and draws the shared material directly, so it shows the
    // outline as it looks with no override at all.
    SceneObject* plainObject = SceneObject::Create("Plain");
    plainObject->AddComponent<MeshFilter>(cube);
    auto* plain = plainObject->AddComponent<MeshRenderer>(shared);

    red->SetOutlineColor(Color::Red());
    red->SetOutlineThickness(0.05f);
    blue->SetOutlineColor(Color::Blue());
    blue->SetOutlineAlpha(0.5f);
    red->SetTint(Color::Green()); // material values leave the outline block alone

    EXPECT_EQ(Seen(*red->overriddenRenderer, Pass::outlineColor), Color::Red());
    EXPECT_EQ(Seen(*blue->overriddenRenderer, Pass::outlineColor), Color::Blue());
    // There is no block here and the shared material stores nothing, so this colour is the one the
    // shader declares.
    EXPECT_EQ(Seen(*plain, Pass::outlineColor), (Color{0.08f, 0.07f, 0.1f, 1.0f}));
    EXPECT_FLOAT_EQ(red->overriddenRenderer->propertyBlock().GetFloat(Pass::outlineThickness), 0.05f);
    EXPECT_FLOAT_EQ(blue->overriddenRenderer->propertyBlock().GetFloat(Pass::outlineAlpha), 0.5f);
    // The outline lives in the blocks, never in a material.
    EXPECT_FALSE(red->overriddenMaterial->values().HasVector(Pass::outlineColor));
    EXPECT_TRUE(shared->values().empty());
}

TEST_F(PelkoMaterialOverriderTest, DefaultOutlineIsAppliedWhenAskedAndAgainAfterADesignerEdit) {
    PelkoMaterialOverrider* plain = Make("Plain");
    // Without the flag no block is created, so the outline stays with the material and shader.
    EXPECT_FALSE(plain->overriddenRenderer->HasPropertyBlock());

    PelkoMaterialOverrider* outlined = Make("Outlined", [](PelkoMaterialOverrider& o) {
        o.overrideDefaultOutlineProperties = true;
        o.defaultOutlineThickness = 0.04f;
        // Outside the range 0 to 1 on purpose: the block must receive 1.
        o.defaultOutlineAlpha = 1.7f;
        o.defaultOutlineColor = Color::Green();
    });
    const MaterialPropertyBlock& block = outlined->overriddenRenderer->propertyBlock();
    EXPECT_FLOAT_EQ(block.GetFloat(Pass::outlineThickness), 0.04f);
    EXPECT_FLOAT_EQ(block.GetFloat(Pass::outlineAlpha), 1.0f);
    EXPECT_EQ(block.GetColor(Pass::outlineColor), Color::Green());

    outlined->defaultOutlineAlpha = -0.3f;
    outlined->defaultOutlineColor = Color::Magenta();
    // A designer's edit changes just the fields; OnValidate carries them to the renderer. It also
    // clamps the field itself, so -0.3 becomes 0 both in the component and in the block.
    outlined->OnValidate();
    EXPECT_FLOAT_EQ(outlined->defaultOutlineAlpha, 0.0f);
    EXPECT_FLOAT_EQ(outlined->overriddenRenderer->propertyBlock().GetFloat(Pass::outlineAlpha), 0.0f);
    EXPECT_EQ(outlined->overriddenRenderer->propertyBlock().GetColor(Pass::outlineColor), Color::Magenta());
}

TEST_F(PelkoMaterialOverriderTest, HitFlashFallsFromOneToZeroInAQuarterSecond) {
    PelkoMaterialOverrider* overrider = Make("Breakable");
    TweenHandle flash = overrider->AnimatePulse(1, 0, 0.25f);
    // Half of the 0.25 s has passed. The test asks just for a value strictly between the ends, so
    // it does not depend on the easing curve.
    host.StepSeconds(0.125);
    EXPECT_GT(overrider->GetPulse(), 0.0f);
    EXPECT_LT(overrider->GetPulse(), 1.0f);
    // The extra 1/60 s takes the total to about 0.267 s, so the tween is past its end even if
    // frame times do not add up to exactly 0.25 s.
    host.StepSeconds(0.125 + 1.0 / 60.0);
    EXPECT_FLOAT_EQ(overrider->GetPulse(), 0.0f);
    EXPECT_FALSE(flash.IsActive());
    EXPECT_TRUE(shared->values().empty());
}

TEST_F(PelkoMaterialOverriderTest, TintTweenMovesEveryChannelAlongOneLine) {
    PelkoMaterialOverrider* overrider = Make("Tinted");
    overrider->SetTint(Color{1, 0, 0, 1});
    const Color to{0, 1, 0.5f, 0};
    overrider->AnimateTint(to, 0.5f);
    host.StepSeconds(0.2);
    const Color mid = overrider->GetTint();
    // Green runs from 0 to 1, so its value is the eased progress itself. The other channels follow
    // from it whatever the easing: at p = 0.4, red and alpha must be 0.6 and blue 0.2. Channels
    // tweened separately with different curves would break this.
    const float p = mid.g; // the shared progress
    EXPECT_GT(p, 0.0f);
    EXPECT_LT(p, 1.0f);
    EXPECT_NEAR(mid.r, 1.0f - p, 1e-5f);
    EXPECT_NEAR(mid.b, 0.5f * p, 1e-5f);
    EXPECT_NEAR(mid.a, 1.0f - p, 1e-5f);
    // 0.55 s in all, past the 0.5 s duration, so the colour must equal the target exactly.
    host.StepSeconds(0.35);
    EXPECT_EQ(overrider->GetTint(), to);
}

TEST_F(PelkoMaterialOverriderTest, AlphaTweenGoesTransparentOnTheWayDownAndOpaqueAtOne) {
    PelkoMaterialOverrider* overrider = Make("Ghost");
    // Two tweens run on one overrider at once; starting the second must not stop the first.
    overrider->AnimateAlpha(0.2f, 0.5f);
    overrider->AnimateExposure(3.0f, 0.5f);
    // After two frames alpha has just left 1, which is enough to change the shader; it does not
    // wait for the tween to end.
    host.StepFrames(2);
    EXPECT_TRUE(overrider->overriddenMaterial->shader()->isTransparent());
    host.StepSeconds(0.55);
    EXPECT_FLOAT_EQ(overrider->GetAlpha(), 0.2f);
    EXPECT_FLOAT_EQ(overrider->GetExposure(), 3.0f);
    EXPECT_EQ(overrider->overriddenMaterial->renderQueue(), 3000);

    // This tween starts from the 0.2 left by the first. Reaching 1 brings back the opaque shader,
    // with the designer's queue 2450 and not the shader's 2000.
    overrider->AnimateAlpha(1.0f, 0.5f);
    host.StepSeconds(0.55);
    EXPECT_FLOAT_EQ(overrider->GetAlpha(), 1.0f);
    EXPECT_FALSE(overrider->overriddenMaterial->shader()->isTransparent());
    EXPECT_EQ(overrider->overriddenMaterial->renderQueue(), 2450);
}

TEST_F(PelkoMaterialOverriderTest, PulseBlinksCountTimesThenEnds) {
    PelkoMaterialOverrider* overrider = Make("Blinker");
    overrider->TriggerPulse(2, 0.2f);
    EXPECT_TRUE(overrider->pulseRoutine);
    // Each half lasts 0.2 s (13 or 14 frames); sampled well inside each: on, off, on, off, then it
    // stays off.
    const float expected[] = {1, 0, 1, 0, 0, 0};
    // The samples fall on frames 6, 19, 32, 45, 58 and 71. With halves of 13 frames the switches
    // come at 13, 26, 39 and 52, with 14 at 14, 28, 42 and 56, so both readings give the same
    // list.
    host.StepFrames(6);
    for (float pulse : expected) {
        EXPECT_FLOAT_EQ(overrider->GetPulse(), pulse) << "frame " << Time::frameCount();
        host.StepFrames(13);
    }
    EXPECT_FALSE(overrider->pulseRoutine);
}

TEST_F(PelkoMaterialOverriderTest, NewPulseReplacesTheRunningBlink) {
    PelkoMaterialOverrider* overrider = Make("Blinker");
    overrider->TriggerPulse(3, 0.1f);
    host.StepSeconds(0.05);
    // This replaces the first blink at 0.05 s and is lit until about 0.25 s.
    overrider->TriggerPulse(1, 0.2f);
    EXPECT_FLOAT_EQ(overrider->GetPulse(), 1.0f);
    // The old blink would have gone dark at 0.1 s and lit again at 0.2 s.
    host.StepSeconds(0.1);
    EXPECT_FLOAT_EQ(overrider->GetPulse(), 1.0f);
    host.StepSeconds(0.2);
    // Watches a full second from about 0.35 s. A surviving first blink would light up again
    // between 0.4 and 0.5 s and fail here.
    for (int frame = 0; frame < 60; ++frame) {
        ASSERT_FLOAT_EQ(overrider->GetPulse(), 0.0f) << "frame " << frame;
        host.Step();
    }
    EXPECT_FALSE(overrider->pulseRoutine);

    // A blink cut short between its halves is switched off rather than left lit.
    overrider->TriggerPulse(2, 0.1f);
    host.StepSeconds(0.05);
    // A count of 0 starts no blink but still ends the running one, which is lit at this moment.
    overrider->TriggerPulse(0, 0.1f);
    EXPECT_FLOAT_EQ(overrider->GetPulse(), 0.0f);
    EXPECT_FALSE(overrider->pulseRoutine);
}

TEST_F(PelkoMaterialOverriderTest, WithoutARendererItReportsAndDoesNothing) {
    // Must exist before the component is added, because the missing renderer is reported during
    // AddComponent.
    LogCapture log(LogLevel::Error);
    auto* overrider = SceneObject::Create("Empty")->AddComponent<PelkoMaterialOverrider>();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PelkoMaterialOverrider | Empty has no renderer to override"));
    // Setters, tweens and blinks are all called without a renderer; the 0.3 s step then runs past
    // the end of both animations, so their updates must cope with the missing renderer too.
    overrider->SetAlpha(0.5f);
    overrider->SetOutlineColor(Color::Red());
    overrider->AnimatePulse(1, 0, 0.1f);
    overrider->TriggerPulse(1, 0.05f);
    host.StepSeconds(0.3);
    // The 0.5 set above was dropped, and the getters answer with neutral values: alpha 1 and
    // white.
    EXPECT_FLOAT_EQ(overrider->GetAlpha(), 1.0f);
    EXPECT_EQ(overrider->GetTint(), Color::White());
    EXPECT_EQ(overrider->overriddenMaterial, nullptr);
}

TEST_F(PelkoMaterialOverriderTest, RemovedOverriderGivesTheRendererItsMaterialBackAndStopsItsTweens) {
    PelkoMaterialOverrider* overrider = Make("Temporary");
    // Taken now, because the overrider cannot be asked for its renderer once it is destroyed.
    MeshRenderer* renderer = overrider->overriddenRenderer.Get();
    // A weak pointer, so the test itself does not keep the copy alive.
    std::weak_ptr<Material> copy = overrider->overriddenMaterial;
    TweenHandle fade = overrider->AnimateAlpha(0, 1);
    host.Step();
    Destroy(overrider);
    host.Step();
    EXPECT_EQ(renderer->sharedMaterial(), shared);
    // Expires only when nothing holds the copy any more, neither the renderer nor the running
    // tween.
    EXPECT_TRUE(copy.expired());
    EXPECT_FALSE(fade.IsActive());
    // Runs past the 1 s fade, so a tween that was still alive would have had time to write its
    // alpha into the shared material.
    host.StepSeconds(1.1);
    EXPECT_TRUE(shared->values().empty());
}

} // namespace
