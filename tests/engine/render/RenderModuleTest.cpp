/*
 * Builds small scenes and checks the draw list that the render module makes for one camera: which
 * renderers are in it, in what order, and how they are grouped into batches. The list is built
 * anew from the current scene on each Draw, so a test can move the camera or switch a renderer and
 * compare again without stepping the host. Meshes and materials are shared through the fixture,
 * because draws join a batch only if they use the same ones.
 */
#include "engine/render/RenderModule.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

struct DrawListTest : ::testing::Test {
    HeadlessHost host;
    std::shared_ptr<Mesh> cube = MeshBuilder::Box(Vector3::One());
    std::shared_ptr<Mesh> ball = MeshBuilder::Icosphere(0.5f, 1);
    std::shared_ptr<Material> opaque = std::make_shared<Material>(Shader::TOON_OPAQUE);
    std::shared_ptr<Material> glass = std::make_shared<Material>(Shader::TOON_TRANSPARENT);
    Camera* camera = nullptr;

    void SetUp() override {
        SceneObject* eye = SceneObject::Create("Camera");
        // The unrotated camera looks along +Z, so an object's depth is its z plus 10, and anything
        // below z = -10 lies behind it.
        eye->transform().SetPosition({0, 0, -10});
        camera = eye->AddComponent<Camera>();
    }

    MeshRenderer* Make(const std::string& name, const std::shared_ptr<Mesh>& mesh,
                       const std::shared_ptr<Material>& material, const Vector3& at) {
        SceneObject* object = SceneObject::Create(name);
        object->transform().SetPosition(at);
        object->AddComponent<MeshFilter>(mesh);
        return object->AddComponent<MeshRenderer>(material);
    }

    // The batches refer to meshes and materials by raw pointer, so the shared pointers must
    // outlive the returned list.
    std::vector<RenderBatch> Draw() {
        return host.engine().GetOrAddModule<RenderModule>().BuildDrawList(*camera);
    }

    /// Object names in drawing order.
    std::vector<std::string> Order() {
        // Flattens the batches. A renderer appears once for each of its material passes, so a name
        // can repeat.
        std::vector<std::string> names;
        for (const RenderBatch& batch : Draw()) {
            for (const RenderItem& item : batch.items) {
                names.push_back(item.renderer->sceneObject().name());
            }
        }
        return names;
    }
};

TEST_F(DrawListTest, OpaqueBeforeTransparentAndTransparentBackToFront) {
    Make("GlassNear", cube, glass, {0, 0, -5});
    Make("Wall", cube, opaque, {0, 0, 20});
    Make("GlassFar", cube, glass, {0, 0, 15});
    Make("GlassMid", cube, glass, {1, 0, 2});
    Make("Floor", cube, opaque, {0, -2, 0});
    auto late = std::make_shared<Material>(Shader::TOON_TRANSPARENT);
    late->SetRenderQueue(3100);
    Make("Overlay", cube, late, {0, 0, 30}); // farthest, yet its later queue draws it last
    auto cutout = std::make_shared<Material>(Shader::TOON_OPAQUE);
    cutout->SetRenderQueue(Shader::QUEUE_ALPHA_TEST);
    Make("Fence", cube, cutout, {0, 0, 1});

    // Queue comes first, then depth for transparent draws: GlassFar at 25, GlassMid at 12,
    // GlassNear at 5. Wall precedes Floor although it is farther away, so opaque draws of one mesh
    // and material keep their creation order.
    EXPECT_EQ(Order(), (std::vector<std::string>{"Wall", "Floor", "Fence", "GlassFar", "GlassMid",
                                                 "GlassNear", "Overlay"}));
    const auto batches = Draw();
    // Consecutive draws of one mesh and material share a batch, transparent ones too (in their order).
    ASSERT_EQ(batches.size(), 4u);
    EXPECT_FALSE(batches[0].transparent);
    EXPECT_EQ(batches[0].items.size(), 2u);
    EXPECT_EQ(batches[1].renderQueue, Shader::QUEUE_ALPHA_TEST);
    EXPECT_TRUE(batches[2].transparent);
    EXPECT_EQ(batches[2].items.size(), 3u);
    EXPECT_EQ(batches[3].renderQueue, 3100);
}

TEST_F(DrawListTest, TransparentOrderFollowsTheCameraWhenItMoves) {
    Make("A", cube, glass, {0, 0, -5});
    Make("B", cube, glass, {0, 0, 5});
    EXPECT_EQ(Order(), (std::vector<std::string>{"B", "A"}));
    // Seen from z = 20 and turned to look along -Z, A is 25 away and B 15, where they were 5 and
    // 15 before. The farther one is drawn first, so the order flips.
    camera->transform().SetPosition({0, 0, 20});
    camera->transform().SetRotation(Quaternion::Euler(0, 180, 0));
    EXPECT_EQ(Order(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(DrawListTest, OpaqueDrawsGatherByMeshAndMaterialIntoBatches) {
    Make("Cube1", cube, opaque, {-2, 0, 0});
    Make("Ball1", ball, opaque, {0, 0, 0});
    Make("Cube2", cube, opaque, {2, 0, 0});
    Make("Ball2", ball, opaque, {0, 2, 0});
    Make("Cube3", cube, opaque, {0, -2, 0});

    // The cubes and balls were created alternately; drawn in that order they would need five
    // batches instead of two.
    const auto batches = Draw();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].mesh, cube.get());
    EXPECT_EQ(batches[0].items.size(), 3u);
    EXPECT_EQ(batches[1].mesh, ball.get());
    EXPECT_EQ(batches[1].items.size(), 2u);
    // Within a batch the creation order holds, so the second cube item is Cube2, at x = 2.
    EXPECT_EQ(batches[0].items[1].localToWorld.GetPosition(), (Vector3{2, 0, 0}));
}

TEST_F(DrawListTest, OnlyVisibleRenderersAreDrawn) {
    Make("Seen", cube, opaque, {0, 0, 0});
    Make("Behind", cube, opaque, {0, 0, -20});
    Make("FarOff", cube, opaque, {500, 0, 0});
    Make("NoMaterial", cube, nullptr, {0, 1, 0});
    MeshRenderer* disabled = Make("Disabled", cube, opaque, {0, 0, 1});
    disabled->SetEnabled(false);
    MeshRenderer* inactive = Make("Inactive", cube, opaque, {0, 0, 2});
    inactive->sceneObject().SetActive(false);
    MeshRenderer* hidden = Make("OtherLayer", cube, opaque, {0, 0, 3});
    hidden->sceneObject().SetLayer(5);
    // Clears bit 5 alone, which hides layer 5 and leaves the other layers visible.
    camera->SetCullingMask(~(1u << 5));
    SceneObject* bare = SceneObject::Create("NoMesh");
    bare->AddComponent<MeshRenderer>(opaque);

    EXPECT_EQ(Order(), (std::vector<std::string>{"Seen"}));
    // Counts for the next Draw at once; no step is needed.
    inactive->sceneObject().SetActive(true);
    EXPECT_EQ(Order(), (std::vector<std::string>{"Seen", "Inactive"}));
}

TEST_F(DrawListTest, SwitchedRenderersKeepTheEnableOrder) {
    // Pooled pieces switch on and off many times: the list must stay in enable order (the order ties of
    // one mesh and material draw in), whatever is switched, drawn in between or compacted.
    std::vector<MeshRenderer*> renderers;
    std::vector<std::string> expected; // a renderer leaves its place and comes back last
    for (int i = 0; i < 40; ++i) {
        // The depths cycle through five values, so any sorting of these opaque draws by distance
        // would show up as a wrong order.
        renderers.push_back(Make("R" + std::to_string(i), cube, opaque, {0, 0, static_cast<float>(i % 5)}));
        expected.push_back("R" + std::to_string(i));
    }
    // A fixed seed makes each run repeat the same switches, so a failing step number can be
    // reproduced. The unsigned multiplication below wraps, which is well defined.
    uint32_t state = 1;
    for (int step = 0; step < 400; ++step) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the choice is made from
        // higher ones.
        MeshRenderer* renderer = renderers[(state >> 8) % renderers.size()];
        const std::string& name = renderer->sceneObject().name();
        const bool on = renderer->sceneObject().activeSelf();
        if ((state >> 20) % 2 == 0) {
            renderer->sceneObject().SetActive(!on);
        } else {
            // Flipped twice, the flag ends as it was. On an active object this still takes the
            // renderer out and puts it back last; on an inactive one it stays out of the list.
            renderer->SetEnabled(!renderer->enabled());
            renderer->SetEnabled(!renderer->enabled()); // off and on again: back last
        }
        // Does nothing if the name is absent. The reference points to the object's own name, not
        // into this vector, so erasing cannot invalidate it.
        std::erase(expected, name);
        if (renderer->isActiveAndEnabled()) {
            expected.push_back(name);
        }
        // Checked at steps 0, 37, 74 and so on up to 370, which lets many switches pile up between
        // two draws.
        if (step % 37 == 0) {
            ASSERT_EQ(Order(), expected) << "step " << step;
        }
    }
    EXPECT_EQ(Order(), expected);
    // The module's own list must hold no leftover entries for renderers that are switched off.
    ASSERT_EQ(host.engine().GetOrAddModule<RenderModule>().renderers().size(), expected.size());
}

TEST_F(DrawListTest, EachMaterialSlotIsOnePass) {
    auto outline = std::make_shared<Material>(Shader::TOON_TRANSPARENT);
    MeshRenderer* renderer = Make("Crate", cube, opaque, {0, 0, 0});
    renderer->SetSharedMaterials({opaque, outline});
    // One renderer gives two items in separate batches; materialIndex tells which slot each item
    // came from.
    const auto batches = Draw();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].items[0].materialIndex, 0);
    EXPECT_EQ(batches[1].items[0].materialIndex, 1);
    EXPECT_EQ(batches[1].material, outline.get());
}

TEST_F(DrawListTest, DestroyedRendererLeavesTheList) {
    MeshRenderer* renderer = Make("Doomed", cube, opaque, {0, 0, 0});
    host.Step();
    // The object goes away during the next step, after which the renderer pointer must not be
    // used.
    Destroy(&renderer->sceneObject());
    host.Step();
    EXPECT_TRUE(Draw().empty());
    EXPECT_TRUE(host.engine().GetOrAddModule<RenderModule>().renderers().empty());
}

} // namespace
