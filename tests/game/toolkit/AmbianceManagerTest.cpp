/*
 * Checks that the ambiance component turns its designer fields into global shader values: colours
 * converted, numbers limited to their ranges and one number negated. The fields are set inside an
 * instantiation template, so publishing happens on creation; later edits are published by calling
 * OnValidate. The results are read back from the shader globals, which the components in one test
 * share, and the last test resolves them through materials as a renderer would.
 */
#include "game/toolkit/AmbianceManager.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/render/Material.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Shader.h"
#include "game/toolkit/PelkoShaderUtilities.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace engine;
using game::AmbianceManager;

namespace {

// Creates the component inside a template, so configure has set the fields before the component
// wakes and publishes them. Setting them on the returned pointer would come too late without a
// call to OnValidate.
AmbianceManager* MakeAmbiance(const std::function<void(AmbianceManager&)>& configure) {
    AmbianceManager* made = nullptr;
    Instantiate(Template{"Ambiance", [&](SceneObject& object) {
                             made = object.AddComponent<AmbianceManager>();
                             configure(*made);
                         }});
    return made;
}

// Alpha has a much tighter tolerance than the colour channels: it is passed through unchanged,
// while the expected channels are rounded to five decimals.
void ExpectColorNear(const Color& actual, const Color& expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4f);
    EXPECT_NEAR(actual.g, expected.g, 1e-4f);
    EXPECT_NEAR(actual.b, expected.b, 1e-4f);
    EXPECT_NEAR(actual.a, expected.a, 1e-6f);
}

// On the power branch 0.5 becomes ((0.5 + 0.055) / 1.055)^2.4, about 0.21404. The ends 0 and 1 map
// to themselves, and the alpha of 0.3 must not be converted.
TEST(AmbianceManager, GammaToLinearFollowsTheSrgbCurveAndKeepsAlpha) {
    // 0.5 is the curve's power branch, 0.04 its linear toe.
    ExpectColorNear(AmbianceManager::GammaToLinear({0.0f, 0.5f, 1.0f, 0.3f}), {0.0f, 0.21404f, 1.0f, 0.3f});
    // 0.04 lies just under the sRGB threshold of 0.04045, so it is divided by 12.92 and gives
    // about 0.0031. A plain power curve would miss this value.
    ExpectColorNear(AmbianceManager::GammaToLinear({0.04f, 0.2f, 0.8f, 1.0f}),
                    {0.04f / 12.92f, 0.03310f, 0.60383f, 1.0f});
}

TEST(AmbianceManager, CreationPublishesTheTwelveGlobals) {
    HeadlessHost host;
    MakeAmbiance([](AmbianceManager& a) {
        // The four colours have different alphas, so a value sent to the wrong property, or an
        // alpha that was converted, shows up.
        a.shadowColor = {0.2f, 0.3f, 0.4f, 0.5f};
        a.horizonColor = {0.5f, 0.5f, 1.0f, 0.25f};
        a.skyColor = {0.2f, 0.8f, 0.04f, 1.0f};
        a.fogColor = {1.0f, 0.5f, 0.0f, 0.75f};
        a.horizonLength = 0.4f;
        a.horizonShift = 0.3f;
        a.linearFogStart = 40.0f;
        a.linearFogDepth = 60.0f;
        a.linearFogBlend = 2.0f;
        a.verticalFogStart = -2.0f;
        a.verticalFogDepth = 12.0f;
        a.verticalFogBlend = 3.0f;
    });

    // The shadow colour goes out as set; the others in linear space with their alpha.
    ExpectColorNear(Shader::GetGlobalColor(AmbianceManager::SHADOW_COLOR_PROPERTY), {0.2f, 0.3f, 0.4f, 0.5f});
    // The expected numbers are those of the curve test: 0.5 gives 0.21404, 0.2 gives 0.03310 and
    // 0.8 gives 0.60383.
    ExpectColorNear(Shader::GetGlobalColor("_pelkoAmbiance_horizonColor"), {0.21404f, 0.21404f, 1.0f, 0.25f});
    ExpectColorNear(Shader::GetGlobalColor("_pelkoAmbiance_skyColor"),
                    {0.03310f, 0.60383f, 0.04f / 12.92f, 1.0f});
    ExpectColorNear(Shader::GetGlobalColor("_pelkoAmbiance_fogColor"), {1.0f, 0.21404f, 0.0f, 0.75f});
    // The horizon shift is published with its sign turned, 0.3 becoming -0.3; the other seven
    // numbers go out as set. Note that verticalFogStart is published under a name ending in
    // StartHeight.
    const std::pair<std::string, float> floats[] = {
        {"_pelkoAmbiance_horizonLength", 0.4f},     {"_pelkoAmbiance_horizonShift", -0.3f},
        {"_pelkoAmbiance_linearFogStart", 40.0f},   {"_pelkoAmbiance_linearFogDepth", 60.0f},
        {"_pelkoAmbiance_linearFogBlend", 2.0f},    {"_pelkoAmbiance_verticalFogStartHeight", -2.0f},
        {"_pelkoAmbiance_verticalFogDepth", 12.0f}, {"_pelkoAmbiance_verticalFogBlend", 3.0f},
    };
    for (const auto& [name, value] : floats) {
        EXPECT_FLOAT_EQ(Shader::GetGlobalFloat(name), value) << name;
    }
}

TEST(AmbianceManager, CodeDefaultsArePublishedWhenTheDesignerSetsNothing) {
    HeadlessHost host;
    // The empty configure leaves the component's initial values in place, so a change to those
    // defaults shows up here.
    MakeAmbiance([](AmbianceManager&) {});
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_pelkoAmbiance_linearFogStart"), 100.0f);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_pelkoAmbiance_linearFogDepth"), 100.0f);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_pelkoAmbiance_linearFogBlend"), 1.0f);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_pelkoAmbiance_verticalFogStartHeight"), -1.0f);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_pelkoAmbiance_verticalFogDepth"), 10.0f);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_pelkoAmbiance_verticalFogBlend"), 1.0f);
}

TEST(AmbianceManager, DesignerEditIsPublishedWithinTheRanges) {
    HeadlessHost host;
    AmbianceManager* ambiance = MakeAmbiance([](AmbianceManager&) {});
    // Four of these values lie outside their ranges and one, the fog start of 25, lies inside and
    // must pass unchanged. Nothing is published until OnValidate is called.
    ambiance->horizonLength = 0.0f;
    ambiance->horizonShift = -3.0f;
    ambiance->linearFogBlend = 40.0f;
    ambiance->verticalFogBlend = 0.0f;
    ambiance->linearFogStart = 25.0f;
    ambiance->OnValidate();

    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_pelkoAmbiance_horizonLength"), 0.01f);
    // The limit comes before the sign is turned: -3 is cut to -1, which goes out as 1.
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_pelkoAmbiance_horizonShift"), 1.0f);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_pelkoAmbiance_linearFogBlend"), 15.0f);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_pelkoAmbiance_verticalFogBlend"), 0.1f);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_pelkoAmbiance_linearFogStart"), 25.0f);
    // The limited value is also written back to the field, so the component holds the same 15 that
    // the shaders receive.
    EXPECT_FLOAT_EQ(ambiance->linearFogBlend, 15.0f);
}

// The first component created stays the registered instance. Neither waking the second nor
// validating it may replace the published 30 with 90.
TEST(AmbianceManager, DuplicateLeavesTheRegisteredValues) {
    HeadlessHost host;
    AmbianceManager* first = MakeAmbiance([](AmbianceManager& a) { a.linearFogStart = 30.0f; });
    AmbianceManager* second = MakeAmbiance([](AmbianceManager& a) { a.linearFogStart = 90.0f; });
    second->OnValidate();
    EXPECT_EQ(AmbianceManager::instance.Get(), first);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_pelkoAmbiance_linearFogStart"), 30.0f);
}

TEST(AmbianceManager, ValuesReachToonMaterialsUnshadowedByDeclaredDefaults) {
    HeadlessHost host;
    MakeAmbiance([](AmbianceManager& a) {
        // White stays exactly white in the conversion to linear space, so the colours below can be
        // compared for equality.
        a.fogColor = {1.0f, 1.0f, 1.0f, 0.5f};
        a.verticalFogDepth = 7.0f;
    });
    RenderModule& module = host.engine().GetOrAddModule<RenderModule>();
    // A new material has had nothing set on it. If its shader declared a default for one of these
    // properties, the lookup would stop there and the global value would not be seen.
    for (const auto& shader :
         {game::PelkoShaderUtilities::opaqueShader(), game::PelkoShaderUtilities::transparentShader()}) {
        Material material(shader);
        EXPECT_EQ(module.ResolveVector(material, nullptr, Shader::PropertyToID("_pelkoAmbiance_fogColor"))
                      .ToColor(),
                  (Color{1.0f, 1.0f, 1.0f, 0.5f}));
        // 7 differs from the component's default of 10, so an unset or default value cannot pass
        // for the published one.
        EXPECT_FLOAT_EQ(
            module.ResolveFloat(material, nullptr, Shader::PropertyToID("_pelkoAmbiance_verticalFogDepth")),
            7.0f);
    }
}

} // namespace
