/*
 * Checks how the toon shader's inputs are worked out on the CPU, without a window. Instance values
 * are resolved from a material and an optional property block, ambiance from global shader values,
 * and both fall back to defaults where nothing was set. These tests create a headless host first,
 * because the render module is fetched from the current engine. The last two tests need no engine:
 * they check the normals along which a mesh is pushed out to form its outline shell.
 */
#include "engine/backend/sdl/ToonProperties.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/backend/sdl/GpuResources.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Shader.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(ToonProperties, ValuesSetNowhereTakeTheShadersDefaultsNotZero) {
    HeadlessHost host;
    RenderModule& module = Engine::Current().GetOrAddModule<RenderModule>();
    const Material material(Shader::TOON_OPAQUE);
    const ToonInstanceValues values = ResolveToonValues(module, material, nullptr);
    EXPECT_EQ(values.tint, Color::White());
    EXPECT_EQ(values.maskColor, Color::Clear());
    EXPECT_FLOAT_EQ(values.exposure, 1);
    EXPECT_FLOAT_EQ(values.alpha, 1);
    EXPECT_FLOAT_EQ(values.pulse, 0);
    EXPECT_EQ(values.pulseColor, Color::White()); // so a pulse without a colour still flashes
    EXPECT_FLOAT_EQ(values.outlineThickness, 0);
    EXPECT_FLOAT_EQ(values.outlineAlpha, 1);
    EXPECT_EQ(values.texture, Texture2D::White());
}

// Values are looked up in the block first, then in the material, then in the defaults. Both blocks
// are resolved against the same material, so a value leaking from one renderer to the other would
// show.
TEST(ToonProperties, PropertyBlocksLetRenderersSharingAMaterialDiffer) {
    HeadlessHost host;
    RenderModule& module = Engine::Current().GetOrAddModule<RenderModule>();
    Material shared(Shader::TOON_OPAQUE);
    shared.SetColor("_tint", Color::Red());
    shared.SetColor("_outlineColor", Color::Black());
    shared.SetFloat("_outlineThickness", 0.05f);
    shared.SetFloat("_exposure", 0.0f); // set to zero on purpose: not replaced by the default
    MaterialPropertyBlock blue;
    blue.SetColor("_outlineColor", Color::Blue());
    MaterialPropertyBlock thick;
    thick.SetFloat("_outlineThickness", 0.2f);
    thick.SetFloat("_pulse", 0.5f);

    const ToonInstanceValues a = ResolveToonValues(module, shared, &blue);
    const ToonInstanceValues b = ResolveToonValues(module, shared, &thick);
    EXPECT_EQ(a.outlineColor, Color::Blue());
    // The blue block says nothing about thickness, so the material's 0.05 shows through; below,
    // the thick block likewise leaves the material's black outline in place.
    EXPECT_FLOAT_EQ(a.outlineThickness, 0.05f);
    EXPECT_EQ(b.outlineColor, Color::Black());
    EXPECT_FLOAT_EQ(b.outlineThickness, 0.2f);
    EXPECT_FLOAT_EQ(b.pulse, 0.5f);
    EXPECT_EQ(a.tint, Color::Red());
    EXPECT_FLOAT_EQ(a.exposure, 0.0f);
}

TEST(ToonProperties, AmbianceReadsTheTwelveGlobalValuesWithDefaultsForTheUnset) {
    HeadlessHost host;
    RenderModule& module = Engine::Current().GetOrAddModule<RenderModule>();
    // Must be resolved before the globals below are set. It is a separate value, so the later
    // calls don't change it.
    const ToonAmbiance unset = ResolveToonAmbiance(module);
    EXPECT_FALSE(unset.hasSky);
    EXPECT_FLOAT_EQ(unset.fogColor.a, 0); // no fog
    EXPECT_FLOAT_EQ(unset.linearFogStart, 100);
    EXPECT_FLOAT_EQ(unset.verticalFogDepth, 10);
    EXPECT_GT(unset.shadowColor.r, 0.2f); // shadows are never black by default

    Shader::SetGlobalColor(ToonProperties::SKY_COLOR, Color{0.1f, 0.2f, 0.9f, 1});
    Shader::SetGlobalFloat(ToonProperties::HORIZON_SHIFT, -0.3f);
    Shader::SetGlobalColor(ToonProperties::FOG_COLOR, Color{0.5f, 0.5f, 0.5f, 0.8f});
    Shader::SetGlobalFloat(ToonProperties::LINEAR_FOG_BLEND, 3.0f);
    Shader::SetGlobalFloat(ToonProperties::VERTICAL_FOG_START, 2.0f);
    const ToonAmbiance set = ResolveToonAmbiance(module);
    EXPECT_TRUE(set.hasSky);
    EXPECT_EQ(set.skyColor, (Color{0.1f, 0.2f, 0.9f, 1}));
    EXPECT_EQ(set.horizonColor, set.skyColor); // no horizon colour: one colour down to the ground
    EXPECT_FLOAT_EQ(set.horizonShift, -0.3f);
    EXPECT_FLOAT_EQ(set.fogColor.a, 0.8f);
    EXPECT_FLOAT_EQ(set.linearFogBlend, 3.0f);
    EXPECT_FLOAT_EQ(set.verticalFogStart, 2.0f);
}

// Three faces meet at a box corner. With normals along x, y and z the shell vector is (1, 1, 1),
// whose dot product with each of them is 1. A unit-length average would give only about 0.58 and
// make the outline thinner than asked on the flat faces.
TEST(ComputeShellNormals, BoxCornersReachPastEveryFaceByTheFullThickness) {
    const auto box = MeshBuilder::Box({2, 2, 2});
    const std::vector<Vector3> shell = ComputeShellNormals(box->vertices(), box->normals());
    ASSERT_EQ(shell.size(), box->vertices().size());
    for (size_t i = 0; i < shell.size(); ++i) {
        // Pushed out along the shell, the vertex leaves its own face by exactly one unit of thickness,
        // and every vertex at one corner moves together (the shell stays closed).
        EXPECT_NEAR(Vector3::Dot(shell[i], box->normals()[i]), 1.0f, 1e-4f);
        for (size_t j = 0; j < shell.size(); ++j) {
            // Vertices count as the same corner when they lie less than 1e-4 apart. A corner has a
            // vertex for each face's normal, and if these got different shell vectors the shell
            // would tear open along the edges.
            if ((box->vertices()[i] - box->vertices()[j]).SqrMagnitude() < 1e-8f) {
                EXPECT_NEAR((shell[i] - shell[j]).SqrMagnitude(), 0.0f, 1e-8f);
            }
        }
    }
}

// Where the faces around a vertex already share one normal there is nothing to correct, so the
// shell vector must equal it in length as well as direction.
TEST(ComputeShellNormals, SmoothSurfacesKeepTheirNormals) {
    const auto sphere = MeshBuilder::Icosphere(1, 2);
    const std::vector<Vector3> shell = ComputeShellNormals(sphere->vertices(), sphere->normals());
    for (size_t i = 0; i < shell.size(); ++i) {
        EXPECT_NEAR((shell[i] - sphere->normals()[i]).Magnitude(), 0.0f, 1e-4f);
    }
}

} // namespace
