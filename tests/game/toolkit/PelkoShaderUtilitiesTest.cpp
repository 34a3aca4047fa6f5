/*
 * Checks the toon shaders' property ids, the defaults the two registered toon variants declare,
 * and the way a material moves from one shader object to the registered one. The tests that need
 * the shader registry start a HeadlessHost first, then ask for a variant through the utilities and
 * read its values back through a Material. What a material or an earlier registration set itself
 * must win over the declared defaults, and these only fill the gaps.
 */
#include "game/toolkit/PelkoShaderUtilities.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/render/Material.h"
#include "engine/render/RenderModule.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using game::PelkoShaderType;
using game::PelkoShaderUtilities;

namespace {

using Toon = PelkoShaderUtilities::PelkoToonKeywords;
using Pass = PelkoShaderUtilities::PelkoPassKeywords;
using Standard = PelkoShaderUtilities::StandardKeywords;

TEST(PelkoShaderUtilities, PropertyIdsNameTheShaderProperties) {
    const std::pair<int, std::string> cases[] = {
        {Toon::tint, "_tint"},
        {Toon::texture, "_tex"},
        {Toon::maskColor, "_alphaOverride"},
        {Toon::exposure, "_exposure"},
        {Toon::alpha, "_alpha"},
        {Toon::pulse, "_pulse"},
        {Toon::pulseColor, "_pulseColor"},
        {Standard::baseMap, "_BaseMap"},
        {Standard::baseColor, "_BaseColor"},
        {Pass::outlineColor, "_outlineColor"},
        {Pass::outlineThickness, "_outlineThickness"},
        {Pass::outlineAlpha, "_outlineAlpha"},
    };
    // Each pair is checked in both directions, so a constant bound to the wrong name fails even
    // though the ids themselves are plain integers.
    for (const auto& [id, name] : cases) {
        EXPECT_EQ(ShaderPropertyName(id), name);
        EXPECT_EQ(Shader::PropertyToID(name), id);
    }
}

TEST(PelkoShaderUtilities, RegisteredToonVariantsDeclareEveryToonValue) {
    HeadlessHost host;
    const auto opaque = PelkoShaderUtilities::opaqueShader();
    const auto transparent = PelkoShaderUtilities::transparentShader();
    ASSERT_NE(opaque, nullptr);
    ASSERT_NE(transparent, nullptr);
    // The registry itself holds them, so materials made by name (and a backend) see the declarations.
    EXPECT_EQ(Shader::Find(Shader::TOON_OPAQUE), opaque);
    EXPECT_EQ(Shader::Find(Shader::TOON_TRANSPARENT), transparent);
    EXPECT_EQ(opaque->renderQueue(), Shader::QUEUE_GEOMETRY);
    EXPECT_FALSE(opaque->isTransparent());
    EXPECT_EQ(transparent->renderQueue(), Shader::QUEUE_TRANSPARENT);
    EXPECT_TRUE(transparent->isTransparent());

    // Both variants must declare the same values, so one list of expectations serves the two. The
    // trace names the variant that failed.
    for (std::string_view name : {Shader::TOON_OPAQUE, Shader::TOON_TRANSPARENT}) {
        SCOPED_TRACE(std::string(name));
        Material material(name);
        EXPECT_EQ(material.GetColor(Toon::tint), Color::White());
        EXPECT_EQ(material.GetColor(Toon::maskColor), Color::Clear());
        EXPECT_FLOAT_EQ(material.GetFloat(Toon::exposure), 1.0f);
        EXPECT_FLOAT_EQ(material.GetFloat(Toon::alpha), 1.0f);
        EXPECT_FLOAT_EQ(material.GetFloat(Toon::pulse), 0.0f);
        EXPECT_EQ(material.GetColor(Toon::pulseColor), Color::White());
        EXPECT_EQ(material.GetColor(Pass::outlineColor), (Color{0.08f, 0.07f, 0.1f, 1.0f}));
        EXPECT_FLOAT_EQ(material.GetFloat(Pass::outlineThickness), 0.0f);
        EXPECT_FLOAT_EQ(material.GetFloat(Pass::outlineAlpha), 1.0f);
        EXPECT_TRUE(material.HasProperty(Toon::texture));
        // Nothing has set a texture on the material, so the lookup has to end at the shared white
        // texture.
        EXPECT_EQ(
            host.engine().GetOrAddModule<RenderModule>().ResolveTexture(material, nullptr, Toon::texture),
            Texture2D::White());
    }
    // Asking again changes nothing.
    PelkoShaderUtilities::RegisterToonShaders();
    EXPECT_EQ(PelkoShaderUtilities::opaqueShader(), opaque);
}

TEST(PelkoShaderUtilities, VariantRegisteredWithOwnChoicesKeepsThemAndGainsTheRest) {
    HeadlessHost host;
    // This has to be registered before the utilities are first asked for the variant, because the
    // test is about a variant that is already there. Queue 2100 and the red tint must survive,
    // while alpha, which is left out here, must come back as 1.
    ShaderDef custom{.name = std::string(Shader::TOON_OPAQUE), .renderQueue = 2100};
    custom.defaults.SetColor(Toon::tint, Color::Red());
    Shader::Register(custom);

    const auto opaque = PelkoShaderUtilities::opaqueShader();
    EXPECT_EQ(opaque->renderQueue(), 2100);
    Material material(opaque);
    EXPECT_EQ(material.GetColor(Toon::tint), Color::Red());
    EXPECT_FLOAT_EQ(material.GetFloat(Toon::alpha), 1.0f);
}

TEST(PelkoShaderUtilities, MaterialOfAnOlderVariantObjectCountsAndAdoptsTheRegisteredOne) {
    HeadlessHost host;
    // The material is built on a shader object handed over directly, not looked up by name. It
    // must still count as the transparent variant before it has adopted the registered object.
    Material bare(BuiltinToonTransparentShader());
    bare.SetRenderQueue(2600);
    bare.SetFloat(Toon::exposure, 2.0f);
    EXPECT_TRUE(PelkoShaderUtilities::UsesShader(bare, PelkoShaderType::Transparent));
    EXPECT_FALSE(PelkoShaderUtilities::UsesShader(bare, PelkoShaderType::Opaque));

    PelkoShaderUtilities::AdoptRegisteredVariant(bare);
    EXPECT_EQ(bare.shader(), PelkoShaderUtilities::transparentShader());
    // Alpha was not set on this material, so the 1 comes from the adopted shader's defaults.
    // Exposure 2 and queue 2600 are the material's own and must outlive the swap.
    EXPECT_FLOAT_EQ(bare.GetFloat(Toon::alpha), 1.0f);
    EXPECT_FLOAT_EQ(bare.GetFloat(Toon::exposure), 2.0f);
    EXPECT_EQ(bare.renderQueue(), 2600);

    // A material of some other shader is not turned into a toon one.
    Material other(Shader::Register({.name = "Test/Unlit"}));
    PelkoShaderUtilities::AdoptRegisteredVariant(other);
    EXPECT_EQ(other.shader()->name(), "Test/Unlit");
}

} // namespace
