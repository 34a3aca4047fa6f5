/*
 * Checks where a drawn value comes from and who owns the material behind it. Materials are set up
 * directly or on renderers; the draw list then supplies the material and property block of a
 * renderer, and the render module resolves values from them. A property block wins over the
 * material, and the material and its shader's defaults win over globals. Other tests cover
 * per-renderer copies, keywords, the render queue, the fallback for unknown shaders and the
 * lifetime of global state.
 */
#include "engine/render/Material.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct MaterialTest : ::testing::Test {
    // Declared ahead of the cube, so it is built first and destroyed last.
    HeadlessHost host;
    std::shared_ptr<Mesh> cube = MeshBuilder::Box(Vector3::One());

    // Every renderer shares the one cube mesh and whatever material is passed in, so differences
    // between two draw items come from the renderers themselves.
    MeshRenderer* MakeRenderer(const std::string& name, std::shared_ptr<Material> material,
                               const Vector3& at) {
        SceneObject* object = SceneObject::Create(name);
        object->transform().SetPosition(at);
        object->AddComponent<MeshFilter>(cube);
        return object->AddComponent<MeshRenderer>(std::move(material));
    }

    Camera* MakeCamera() {
        SceneObject* object = SceneObject::Create("Camera");
        // Ten units back on z, facing the renderers, which the tests place near the origin; ItemOf
        // finds only what this camera's draw list holds.
        object->transform().SetPosition({0, 0, -10});
        return object->AddComponent<Camera>();
    }

    RenderModule& module() { return host.engine().GetOrAddModule<RenderModule>(); }

    /// The draw item of `renderer` in the camera's list (first material slot).
    RenderItem ItemOf(const Camera& camera, const MeshRenderer* renderer) {
        // Builds the draw list afresh on each call and returns the item by value, so the result
        // does not depend on the list staying alive.
        for (const RenderBatch& batch : module().BuildDrawList(camera)) {
            for (const RenderItem& item : batch.items) {
                if (item.renderer == renderer) {
                    return item;
                }
            }
        }
        // The fatal assertions return without a value and cannot be used here, so the failure is
        // recorded and an empty item is returned.
        ADD_FAILURE() << "renderer not drawn";
        return {};
    }
};

TEST_F(MaterialTest, PropertyBlockOverridesOneRendererOnly) {
    auto shared = std::make_shared<Material>(Shader::TOON_OPAQUE);
    shared->SetColor("_tint", Color::Red());
    shared->SetFloat("_exposure", 1.5f);
    MeshRenderer* plain = MakeRenderer("Plain", shared, {-1, 0, 0});
    MeshRenderer* outlined = MakeRenderer("Outlined", shared, {1, 0, 0});
    Camera* camera = MakeCamera();

    MaterialPropertyBlock block;
    block.SetColor("_tint", Color::Blue());
    outlined->SetPropertyBlock(block);
    block.SetColor("_tint", Color::Green()); // the renderer took a copy
    const int tint = Shader::PropertyToID("_tint");
    const int exposure = Shader::PropertyToID("_exposure");

    const RenderItem plainItem = ItemOf(*camera, plain);
    const RenderItem outlinedItem = ItemOf(*camera, outlined);
    // The plain renderer has no override, so its tint comes from the material; the outlined one
    // finds blue in its block first.
    EXPECT_EQ(module().ResolveVector(*plainItem.material, plainItem.propertyBlock, tint).ToColor(),
              Color::Red());
    EXPECT_EQ(module().ResolveVector(*outlinedItem.material, outlinedItem.propertyBlock, tint).ToColor(),
              Color::Blue());
    // Values the block does not carry still come from the shared material.
    EXPECT_FLOAT_EQ(module().ResolveFloat(*outlinedItem.material, outlinedItem.propertyBlock, exposure),
                    1.5f);
    EXPECT_EQ(shared->GetColor("_tint"), Color::Red());
    // An override leaves both renderers on the same material object; a property block does not
    // cause a copy.
    EXPECT_EQ(plainItem.material, outlinedItem.material);

    MaterialPropertyBlock readBack;
    outlined->GetPropertyBlock(readBack);
    EXPECT_EQ(readBack.GetColor("_tint"), Color::Blue());
    // readBack still holds blue from the call before, so it must be emptied, not merely left
    // alone, when the renderer has no block.
    plain->GetPropertyBlock(readBack);
    EXPECT_TRUE(readBack.isEmpty());
}

TEST_F(MaterialTest, InstancedMaterialIsOwnCopyMadeOnce) {
    auto shared = std::make_shared<Material>(Shader::TOON_OPAQUE);
    shared->name = "Brick";
    shared->SetFloat("_alpha", 1.0f);
    shared->EnableKeyword("OUTLINE");
    MeshRenderer* a = MakeRenderer("A", shared, {});
    MeshRenderer* b = MakeRenderer("B", shared, {});

    // The first material() call makes the copy and puts it in the renderer's slot. Later calls
    // return that same copy, and so does sharedMaterial(), while the other renderer keeps the
    // original.
    std::shared_ptr<Material> own = a->material();
    own->SetFloat("_alpha", 0.25f);
    EXPECT_NE(own, shared);
    EXPECT_EQ(a->material(), own);
    EXPECT_EQ(a->sharedMaterial(), own);
    EXPECT_EQ(own->name, "Brick (Instance)");
    EXPECT_TRUE(own->IsKeywordEnabled("OUTLINE"));
    EXPECT_FLOAT_EQ(shared->GetFloat("_alpha"), 1.0f);
    EXPECT_EQ(b->sharedMaterial(), shared);

    // Assigning a shared material again drops the copy; the next material() copies afresh.
    a->SetSharedMaterial(shared);
    // own still keeps the old copy alive, so the new one cannot reuse its address and the
    // comparison is meaningful.
    EXPECT_NE(a->material(), own);
}

TEST_F(MaterialTest, KeywordsSwitchOnAndOff) {
    Material material(Shader::TOON_OPAQUE);
    EXPECT_FALSE(material.IsKeywordEnabled("PULSE"));
    material.EnableKeyword("PULSE");
    // Enabling twice stores the keyword once, so a single disable is enough to switch it off.
    material.EnableKeyword("PULSE");
    EXPECT_TRUE(material.IsKeywordEnabled("PULSE"));
    EXPECT_EQ(material.shaderKeywords().size(), 1u);
    material.DisableKeyword("PULSE");
    // Disabling a keyword that was never enabled changes nothing.
    material.DisableKeyword("NEVER_ON");
    EXPECT_FALSE(material.IsKeywordEnabled("PULSE"));

    Shader::EnableKeyword("FOG");
    EXPECT_TRUE(Shader::IsKeywordEnabled("FOG"));
    // The module looks at global and material keywords together, whereas the material reports only
    // its own.
    EXPECT_TRUE(module().IsKeywordActive(material, "FOG"));
    EXPECT_FALSE(material.IsKeywordEnabled("FOG"));
    Shader::DisableKeyword("FOG");
    EXPECT_FALSE(module().IsKeywordActive(material, "FOG"));
}

TEST_F(MaterialTest, ValuesFallBackToShaderDefaultsThenGlobals) {
    ShaderDef def{.name = "Test/Lit", .renderQueue = 2000};
    def.defaults.SetFloat(Shader::PropertyToID("_alpha"), 1.0f);
    def.defaults.SetColor(Shader::PropertyToID("_tint"), Color::White());
    Material material(Shader::Register(def));
    // The global has the same name as a shader default but another value, 0.1 against 1.0, so the
    // result shows which one wins.
    Shader::SetGlobalFloat("_alpha", 0.1f);
    Shader::SetGlobalColor("_fogColor", Color::Gray());

    EXPECT_TRUE(material.HasProperty("_alpha"));
    // Globals do not count as properties of a material.
    EXPECT_FALSE(material.HasProperty("_fogColor"));
    EXPECT_FLOAT_EQ(material.GetFloat("_alpha"), 1.0f);
    const int alpha = Shader::PropertyToID("_alpha");
    const int fog = Shader::PropertyToID("_fogColor");
    // A declared property keeps the material's value; an undeclared one reads the global.
    EXPECT_FLOAT_EQ(module().ResolveFloat(material, nullptr, alpha), 1.0f);
    EXPECT_EQ(module().ResolveVector(material, nullptr, fog).ToColor(), Color::Gray());
    // Setting a value on the material is enough to make it own the property, even one the shader
    // does not declare; from then on it hides the global.
    material.SetColor("_fogColor", Color::Black());
    EXPECT_TRUE(material.HasProperty("_fogColor"));
    EXPECT_EQ(module().ResolveVector(material, nullptr, fog).ToColor(), Color::Black());
    // No texture resolves to the plain white one.
    material.SetTexture("_tex", nullptr);
    // A texture set to null still counts as present; white is put in only when it is resolved.
    EXPECT_TRUE(material.HasProperty("_tex"));
    EXPECT_EQ(module().ResolveTexture(material, nullptr, Shader::PropertyToID("_tex")), Texture2D::White());
}

TEST_F(MaterialTest, RenderQueueFollowsShaderUntilSet) {
    Material material(Shader::TOON_OPAQUE);
    EXPECT_EQ(material.renderQueue(), 2000);
    EXPECT_FALSE(material.isTransparent());
    material.SetShader(Shader::Find(Shader::TOON_TRANSPARENT));
    EXPECT_EQ(material.renderQueue(), 3000);
    EXPECT_TRUE(material.isTransparent());
    // A queue set by hand survives a change of shader, until -1 hands the choice back to the
    // shader: 2450 stays, then 2000 returns.
    material.SetRenderQueue(2450);
    material.SetShader(Shader::Find(Shader::TOON_OPAQUE));
    EXPECT_EQ(material.renderQueue(), 2450);
    material.SetRenderQueue(-1);
    EXPECT_EQ(material.renderQueue(), 2000);
}

TEST_F(MaterialTest, UnknownShaderFallsBackToOpaqueToonWithError) {
    // Must be in place before the material is built, as the constructor already logs the first
    // error. Setting a null shader takes the same fallback and logs the second.
    LogCapture log;
    Material material("Toon-v5-Missing");
    EXPECT_EQ(material.shader()->name(), Shader::TOON_OPAQUE);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Toon-v5-Missing"));
    material.SetShader(nullptr);
    EXPECT_EQ(material.shader()->name(), Shader::TOON_OPAQUE);
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

// Uses no fixture, because it needs two hosts that live one after the other.
TEST(ShaderGlobals, BelongToOneEngineContext) {
    const int id = Shader::PropertyToID("_pelkoAmbiance_fogColor");
    {
        // The inner block ends this host's life, and its globals and registered shaders go with
        // it.
        HeadlessHost host;
        Shader::SetGlobalColor(id, Color::Red());
        EXPECT_EQ(Shader::GetGlobalColor("_pelkoAmbiance_fogColor"), Color::Red());
        Shader::Register({.name = "Extra/Only"});
        EXPECT_NE(Shader::Find("Extra/Only"), nullptr);
    }
    HeadlessHost host;
    EXPECT_EQ(Shader::GetGlobalColor(id), Color::Clear());
    EXPECT_EQ(Shader::Find("Extra/Only"), nullptr);
    // The built-in shaders are found in the new context without registering them again.
    EXPECT_NE(Shader::Find(Shader::TOON_TRANSPARENT), nullptr);
    // Ids are process-wide, so a cached id keeps its name across contexts.
    EXPECT_EQ(Shader::PropertyToID("_pelkoAmbiance_fogColor"), id);
    EXPECT_EQ(ShaderPropertyName(id), "_pelkoAmbiance_fogColor");
}

} // namespace
