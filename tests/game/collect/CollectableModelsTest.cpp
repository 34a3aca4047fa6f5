/*
 * Checks the generated debris meshes, their shared material and the exchange station model. The
 * mesh tests walk the debris kinds and measure size, triangle count, centring and colour, with
 * small helpers that judge colour by hue and by surface area. Meshes and material belong to the
 * running host, so each test opens its own host first, and one test lets a host end to see them
 * released. The station test builds the model under an offset holder and checks its parts, then
 * steps frames to see when its particles appear.
 */
#include "game/collect/CollectableModels.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/core/SceneObject.h"
#include "engine/log/LogCapture.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "game/collect/ExchangeModels.h"
#include "game/demolition/BreakableModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace engine;
using game::CollectableMeshType;
using game::CollectableModels;

namespace {

Color MeanColor(const Mesh& mesh) {
    Color sum{0, 0, 0, 0};
    for (const Color& c : mesh.colors()) {
        sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
    }
    // A mesh without colours divides by 1 instead of 0 and so gives a zero colour.
    const auto n = static_cast<float>(std::max<size_t>(1, mesh.colors().size()));
    return {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
}

/// True when c is the theme colour lit or shaded: the same mix of red, green and blue.
bool IsShadeOf(const Color& c, const Color& theme) {
    // Dividing each channel by the channel sum removes brightness. With a theme of (0.4, 0.8,
    // 0.4), the darker (0.2, 0.4, 0.2) also becomes (0.25, 0.5, 0.25), so the difference is 0 and
    // it matches. Pure black gives 0/0, which compares false, so black never counts as a shade.
    const float cs = c.r + c.g + c.b;
    const float ts = theme.r + theme.g + theme.b;
    return std::fabs(c.r / cs - theme.r / ts) + std::fabs(c.g / cs - theme.g / ts) +
               std::fabs(c.b / cs - theme.b / ts) <
           0.06f;
}

/// The share of the mesh's surface whose colour is a shade of the theme.
float ThemeAreaShare(const Mesh& mesh, const Color& theme) {
    float total = 0;
    float themed = 0;
    const auto& v = mesh.vertices();
    const auto& t = mesh.triangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        // The cross product of two edges has the length of the parallelogram they span, so half of
        // it is the triangle's area. Weighing by area keeps many tiny trim triangles from
        // outvoting a few large faces.
        const float area = Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]).Magnitude() / 2;
        total += area;
        // The colour of the first corner stands for the whole triangle.
        if (IsShadeOf(mesh.colors()[t[i]], theme)) {
            themed += area;
        }
    }
    return total > 0 ? themed / total : 0;
}

TEST(CollectableModels, EveryKindHasSeveralSmallLowPolyCentredVariants) {
    HeadlessHost host;
    for (int32_t i = 0; i < game::COLLECTABLE_MESH_TYPE_COUNT; ++i) {
        const auto type = static_cast<CollectableMeshType>(i);
        SCOPED_TRACE(game::CollectableMeshTypeName(type));
        const auto& meshes = CollectableModels::Meshes(type);
        // Asserted rather than expected, so a kind with too few variants ends the test here.
        ASSERT_GE(meshes.size(), 3u);
        for (size_t v = 0; v < meshes.size(); ++v) {
            const Mesh& mesh = *meshes[v];
            EXPECT_GT(mesh.triangleCount(), 0) << v;
            // Drawn by the hundred: tens of triangles, not hundreds.
            EXPECT_LE(mesh.triangleCount(), 120) << v;
            EXPECT_EQ(mesh.colors().size(), mesh.vertices().size()) << v;
            EXPECT_EQ(mesh.normals().size(), mesh.vertices().size()) << v;
            const Vector3 size = mesh.bounds().size();
            const float largest = std::max({size.x, size.y, size.z});
            EXPECT_GE(largest, 0.25f) << v;
            EXPECT_LE(largest, 0.8f) << v;
            EXPECT_LT(mesh.bounds().center.Magnitude(), 0.01f) << v;
            if (v > 0) {
                // Compares each variant with the one before it, which catches a shape repeated in
                // a row but not one that comes back later.
                EXPECT_NE(mesh.vertices(), meshes[v - 1]->vertices()) << v;
            }
        }
    }
}

TEST(CollectableModels, PiecesWearTheColourOfTheBreakableTheyComeFrom) {
    HeadlessHost host;
    const CollectableMeshType types[] = {
        CollectableMeshType::BuildingBlue, CollectableMeshType::BuildingRed,
        CollectableMeshType::TreeYellow,   CollectableMeshType::StoneGray,
        CollectableMeshType::Set2_Cactus,  CollectableMeshType::Set3_Building5};
    for (const CollectableMeshType type : types) {
        SCOPED_TRACE(game::CollectableMeshTypeName(type));
        const Color theme = game::BreakableColorOf(type);
        for (const auto& mesh : CollectableModels::Meshes(type)) {
            // Glass, bark or cut faces may show, but the theme colour leads.
            EXPECT_GE(ThemeAreaShare(*mesh, theme), 0.4f) << mesh->name;
        }
    }
    // The share check above takes its theme from the same colour lookup for each kind, so it would
    // still pass if that lookup swapped blue and red. These two means test the actual channels.
    const Color blue = MeanColor(*CollectableModels::Meshes(CollectableMeshType::BuildingBlue)[0]);
    const Color red = MeanColor(*CollectableModels::Meshes(CollectableMeshType::BuildingRed)[0]);
    EXPECT_GT(blue.b, blue.r);
    EXPECT_GT(red.r, red.b);
}

TEST(CollectableModels, MeshesAndMaterialAreSharedInAContextAndGoWithIt) {
    // Weak pointers watch the objects without keeping them alive. The strong material pointer
    // lives inside the block, so nothing held by the test delays the release when the host ends.
    std::weak_ptr<Mesh> first;
    std::weak_ptr<Material> firstMaterial;
    {
        HeadlessHost host;
        const auto& meshes = CollectableModels::Meshes(CollectableMeshType::TreeGreen);
        // Compares addresses: repeated requests must return the same list, not an equal copy.
        EXPECT_EQ(&meshes, &CollectableModels::Meshes(CollectableMeshType::TreeGreen));
        EXPECT_EQ(meshes[0], CollectableModels::Meshes(CollectableMeshType::TreeGreen)[0]);
        const std::shared_ptr<Material> material = CollectableModels::SharedMaterial();
        EXPECT_EQ(material, CollectableModels::SharedMaterial());
        EXPECT_EQ(material->shader()->name(), Shader::TOON_OPAQUE);
        first = meshes[0];
        firstMaterial = material;
    }
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(firstMaterial.expired());
    // A second host must be able to get meshes again after the first set has gone.
    HeadlessHost host;
    EXPECT_FALSE(CollectableModels::Meshes(CollectableMeshType::TreeGreen).empty());
}

TEST(CollectableModels, AnUnknownTypeShowsPlainDebrisAndIsReportedOnce) {
    HeadlessHost host;
    LogCapture log;
    // A value past the last kind. The report must contain 69, which is the count plus 4 for 65
    // kinds, so a change in the number of kinds also changes the text expected below.
    const auto bad = static_cast<CollectableMeshType>(game::COLLECTABLE_MESH_TYPE_COUNT + 4);
    EXPECT_EQ(&CollectableModels::Meshes(bad), &CollectableModels::Meshes(CollectableMeshType::BuildingBlue));
    CollectableModels::Meshes(bad);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "69"));
}

TEST(ExchangeModels, StationHasItsNamedPartsWithTheStopOnTheRoadCell) {
    HeadlessHost host;
    SceneObject* holder = SceneObject::Create("Holder");
    // Away from the origin, so a part placed in world coordinates instead of relative to the
    // station would show up in the offsets below.
    holder->transform().SetPosition({3, 0, 5});
    const game::ExchangeStationModel model = game::BuildExchangeStationModel(holder->transform());
    ASSERT_NE(model.root, nullptr);
    ASSERT_NE(model.topMesh, nullptr);
    ASSERT_NE(model.carStopPos, nullptr);
    ASSERT_NE(model.stackHolder, nullptr);
    ASSERT_NE(model.stackRoot, nullptr);
    ASSERT_NE(model.particles, nullptr);
    EXPECT_EQ(model.root->parent(), &holder->transform());
    EXPECT_EQ(model.stackRoot->parent(), model.stackHolder);
    const Vector3 stop = model.carStopPos->position() - model.root->position();
    EXPECT_NEAR(stop.x, 0, 1e-4f);
    EXPECT_NEAR(stop.y, 0, 1e-4f);
    EXPECT_NEAR(stop.z, -2, 1e-4f);
    // The pile sits inside the station's own cell, and the pulsing top has a mesh of its own.
    const Vector3 pit = model.stackRoot->position() - model.root->position();
    EXPECT_LT(std::max(std::fabs(pit.x), std::fabs(pit.z)), 0.5f);
    EXPECT_NE(model.topMesh->sceneObject().GetComponent<MeshRenderer>(), nullptr);

    // The spray waits for the unloading, then bursts.
    host.StepFrames(3);
    EXPECT_FALSE(model.particles->isPlaying());
    EXPECT_EQ(model.particles->particleCount(), 0);
    model.particles->Play();
    host.StepFrames(2);
    EXPECT_GT(model.particles->particleCount(), 0);
}

} // namespace
