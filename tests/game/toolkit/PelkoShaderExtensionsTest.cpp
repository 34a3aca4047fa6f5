/*
 * Checks switching a material between the toon shader variants and fading a renderer's alpha over
 * time. A fade turns the material transparent at once, steps alpha linearly with each frame, and
 * calls back one frame after the end value is set. It runs on the GameManager when there is one
 * and otherwise on the renderer, so most cases add a manager first. The remaining cases cover
 * destroyed renderers, fading out with destruction, and a missing material.
 */
#include "game/toolkit/PelkoShaderExtensions.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "game/flow/GameManager.h"
#include "game/toolkit/PelkoShaderUtilities.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using game::PelkoShaderExtensions;
using game::PelkoShaderType;
using game::PelkoShaderUtilities;

namespace {

using Toon = PelkoShaderUtilities::PelkoToonKeywords;

struct PelkoShaderExtensionsTest : ::testing::Test {
    HeadlessHost host;
    std::shared_ptr<Mesh> cube = MeshBuilder::Box(Vector3::One());

    void SetUp() override {
        // A frame has run, so the frame time the fades step by is the host's 1/60 s.
        host.Step();
    }

    // Left out of SetUp because one case needs a scene without a manager.
    void AddGameManager() { SceneObject::Create("GameManager")->AddComponent<game::GameManager>(); }

    MeshRenderer* MakeRenderer(const char* name = "Faded") {
        SceneObject* object = SceneObject::Create(name);
        object->AddComponent<MeshFilter>(cube);
        // A new material for each renderer, so one fade cannot change the alpha that another case
        // reads.
        return object->AddComponent<MeshRenderer>(std::make_shared<Material>(Shader::TOON_OPAQUE));
    }

    static float AlphaOf(MeshRenderer& renderer) { return renderer.sharedMaterial()->GetFloat(Toon::alpha); }
};

TEST_F(PelkoShaderExtensionsTest, SetPelkoShaderSwitchesTheVariantAndKeepsValuesAndQueue) {
    Material material(Shader::TOON_OPAQUE);
    material.SetFloat(Toon::alpha, 0.3f);
    material.EnableKeyword("OUTLINE");
    // An explicit queue has to survive the switch: the call changes the shader and leaves values,
    // keywords and queue as they are.
    material.SetRenderQueue(2450);

    PelkoShaderExtensions::SetPelkoShader(material, PelkoShaderType::Transparent);
    EXPECT_EQ(material.shader(), PelkoShaderUtilities::transparentShader());
    EXPECT_FLOAT_EQ(material.GetFloat(Toon::alpha), 0.3f);
    EXPECT_TRUE(material.IsKeywordEnabled("OUTLINE"));
    EXPECT_EQ(material.renderQueue(), 2450);
    PelkoShaderExtensions::SetPelkoShader(material, PelkoShaderType::Opaque);
    EXPECT_EQ(material.shader(), PelkoShaderUtilities::opaqueShader());
}

TEST_F(PelkoShaderExtensionsTest, FadeStepsLinearlyEachFrameAndCallsBackOneFrameAfterTheEnd) {
    AddGameManager();
    MeshRenderer* renderer = MakeRenderer();
    std::vector<MeshRenderer*> calledWith;
    PelkoShaderExtensions::Fade(*renderer, 0.25f, 0.5f,
                                [&](MeshRenderer& faded) { calledWith.push_back(&faded); });
    // The shader changes within the call itself, while alpha is still 1, so the first faded frame
    // can already blend.
    EXPECT_TRUE(renderer->sharedMaterial()->shader()->isTransparent());
    EXPECT_FLOAT_EQ(AlphaOf(*renderer), 1.0f);
    for (int frame = 1; frame <= 20; ++frame) {
        host.Step();
        // Distance 0.75 times elapsed time over duration: at frame 20, a third of a second has
        // passed, so alpha is 1 - 0.75 * 0.3333 / 0.5 = 0.5.
        const float expected = 1.0f - 0.75f * (static_cast<float>(frame) / 60.0f) / 0.5f;
        ASSERT_NEAR(AlphaOf(*renderer), expected, 1e-4f) << "frame " << frame;
    }
    // The exact comparison holds because the fade finishes on the target value itself, not on a
    // sum of steps that may miss it slightly.
    ASSERT_TRUE(host.StepUntil([&] { return AlphaOf(*renderer) == 0.25f; }, 20));
    // In the frame that reaches the target the callback has not run yet; it follows in the next
    // one, and the five further frames show that it runs just once.
    EXPECT_TRUE(calledWith.empty());
    host.Step();
    ASSERT_EQ(calledWith.size(), 1u);
    EXPECT_EQ(calledWith.front(), renderer);
    host.StepFrames(5);
    EXPECT_EQ(calledWith.size(), 1u);
}

TEST_F(PelkoShaderExtensionsTest, FadeEndsTransparentBelowOneAndOpaqueAtOneWithTheQueueUntouched) {
    struct Case {
        float from;
        float to;
        bool transparentAtEnd;
    };
    // A target above 1 is kept as given and ends opaque, the same as exactly 1.
    const Case cases[] = {{1.0f, 0.5f, true}, {0.2f, 1.0f, false}, {0.2f, 1.5f, false}, {1.0f, 0.0f, true}};
    AddGameManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        MeshRenderer* renderer = MakeRenderer();
        // Fetched before the fade and read after it, so the fade has to work on this same
        // material.
        Material& material = *renderer->material();
        material.SetFloat(Toon::alpha, c.from);
        material.SetRenderQueue(2450);
        PelkoShaderExtensions::Fade(*renderer, c.to, 0.3f);
        host.StepSeconds(0.4);
        EXPECT_FLOAT_EQ(AlphaOf(*renderer), c.to);
        EXPECT_EQ(material.shader()->isTransparent(), c.transparentAtEnd);
        EXPECT_EQ(material.renderQueue(), 2450);
    }
}

TEST_F(PelkoShaderExtensionsTest, FadeWithoutDurationSetsTheEndAtOnce) {
    AddGameManager();
    MeshRenderer* renderer = MakeRenderer();
    int calls = 0;
    // With no duration the alpha is set within the call, but the callback still waits for the next
    // frame.
    PelkoShaderExtensions::Fade(*renderer, 0.0f, 0.0f, [&](MeshRenderer&) { ++calls; });
    EXPECT_FLOAT_EQ(AlphaOf(*renderer), 0.0f);
    EXPECT_EQ(calls, 0);
    host.Step();
    EXPECT_EQ(calls, 1);
}

TEST_F(PelkoShaderExtensionsTest, FadeRunsOnTheGameManagerSoItOutlivesTheRenderersDeactivation) {
    AddGameManager();
    MeshRenderer* renderer = MakeRenderer();
    bool done = false;
    PelkoShaderExtensions::Fade(*renderer, 0.0f, 0.2f, [&](MeshRenderer&) { done = true; });
    host.Step();
    // One frame into the fade the object goes inactive; the fade must still reach 0 and call back.
    renderer->sceneObject().SetActive(false);
    host.StepSeconds(0.3);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(AlphaOf(*renderer), 0.0f);
}

TEST_F(PelkoShaderExtensionsTest, FadeOfADestroyedRendererEndsWithoutCallingBack) {
    AddGameManager();
    MeshRenderer* renderer = MakeRenderer();
    bool called = false;
    PelkoShaderExtensions::Fade(*renderer, 0.0f, 0.5f, [&](MeshRenderer&) { called = true; });
    host.StepSeconds(0.1);
    // Destroyed 0.1 s into a 0.5 s fade. The callback takes a reference to the renderer, so it
    // must be skipped when there is none left to pass.
    Destroy(&renderer->sceneObject());
    host.StepSeconds(1.0);
    EXPECT_FALSE(called);
}

TEST_F(PelkoShaderExtensionsTest, WithoutAGameManagerTheFadeRunsOnTheRenderer) {
    LogCapture log(LogLevel::Warning);
    MeshRenderer* renderer = MakeRenderer();
    bool done = false;
    // The result is true when a fade was started, even on the fallback path, and false when there
    // was no material to fade.
    EXPECT_TRUE(PelkoShaderExtensions::Fade(*renderer, 0.5f, 0.2f, [&](MeshRenderer&) { done = true; }));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "PelkoShaderExtensions | no GameManager"));
    host.StepSeconds(0.3);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(AlphaOf(*renderer), 0.5f);
}

TEST_F(PelkoShaderExtensionsTest, FadeOutAndDestroyRemovesTheObject) {
    AddGameManager();
    MeshRenderer* renderer = MakeRenderer();
    // Neither the Ref nor the weak pointer keeps its target alive, so both show when the object
    // and its material are really gone.
    Ref<SceneObject> object(renderer->sceneObject());
    std::weak_ptr<Material> material = renderer->material();
    PelkoShaderExtensions::FadeOutAndDestroy(*renderer, 0.2f);
    // Three quarters through the 0.2 s fade alpha is near 0.25 and the object still exists; the
    // next 0.15 s takes it past the end.
    host.StepSeconds(0.15);
    ASSERT_TRUE(object);
    EXPECT_LT(AlphaOf(*renderer), 0.5f);
    host.StepSeconds(0.15);
    EXPECT_FALSE(object);
    EXPECT_TRUE(material.expired());
}

TEST_F(PelkoShaderExtensionsTest, RendererWithoutMaterialIsAnError) {
    LogCapture log(LogLevel::Error);
    auto* renderer = SceneObject::Create("Bare")->AddComponent<MeshRenderer>();
    EXPECT_FALSE(PelkoShaderExtensions::Fade(*renderer, 0.0f, 0.2f));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PelkoShaderExtensions | Bare has no material to fade"));
}

} // namespace
