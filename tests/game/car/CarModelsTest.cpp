/*
 * Checks the car's generated models: the part template with its looks, hammer arm and level label,
 * the meshes and colours behind each look, and the burst shown when a part is added. Templates are
 * instantiated in a headless host, and the tests that depend on per-frame work step it before
 * reading the result.
 */
#include "game/car/CarModels.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/car/BreakableHandler.h"
#include "game/car/CarLevelLabel.h"
#include "game/car/HammerIdentifier.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

using namespace engine;
using game::BreakableHandler;
using game::CAR_LOOK_COUNT;
using game::CarLevelLabel;
using game::HammerIdentifier;

namespace {

TEST(CarModels, APartHasOneLookPerLevelEachWithAnArmAndASpinningHead) {
    HeadlessHost host;
    SceneObject* root = Instantiate(game::MakeCarPartTemplate(720));
    auto* part = root->GetComponent<BreakableHandler>();
    ASSERT_NE(part, nullptr);
    EXPECT_FLOAT_EQ(part->rotSpeed, 720);
    ASSERT_EQ(part->looks().size(), static_cast<size_t>(CAR_LOOK_COUNT));
    ASSERT_NE(part->levelLabel(), nullptr);
    // The label counts from one, so a new part at merge level 0 reads "1".
    EXPECT_EQ(part->levelLabel()->text(), "1");
    // As a raycast target the label would catch touches meant for whatever lies beneath it.
    EXPECT_FALSE(part->levelLabel()->raycastTarget);

    for (int32_t level = 0; level < CAR_LOOK_COUNT; ++level) {
        part->SetMergeLevel(level);
        int shown = 0;
        for (const auto& look : part->looks()) {
            shown += look->activeSelf() ? 1 : 0;
        }
        EXPECT_EQ(shown, 1);
        const auto* arm =
            part->looks()[static_cast<size_t>(level)]->GetComponentInChildren<HammerIdentifier>();
        ASSERT_NE(arm, nullptr) << "look " << level;
        ASSERT_NE(arm->hammer.Get(), nullptr);
        EXPECT_NE(arm->hammer->GetComponent<MeshFilter>(), nullptr);
        EXPECT_FLOAT_EQ(arm->transform().localPosition().x, BreakableHandler::HAMMER_IN_X);
        // Out, the head reaches over the next cell to the left, where the breakables stand.
        const float reach = BreakableHandler::HAMMER_OUT_X + arm->hammer->transform().localPosition().x;
        // The arm's extended x plus the head's own offset within the arm must land between -1.1
        // and -0.9, about one cell to the left.
        EXPECT_NEAR(reach, -1.0f, 0.1f);
    }
}

TEST(CarModels, EveryLookHasItsOwnColourSizeAndShape) {
    HeadlessHost host;
    // Sets drop duplicates, so their final sizes tell how many distinct colours and vertex counts
    // the looks have.
    std::set<std::tuple<float, float, float>> colours;
    std::set<int> vertexCounts;
    float lastScale = 0;
    for (int32_t look = 0; look < CAR_LOOK_COUNT; ++look) {
        const Color c = game::CarLookColor(look);
        colours.insert({c.r, c.g, c.b});
        // Starting from 0, this demands a positive first scale and a strictly larger one for each
        // later look.
        EXPECT_GT(game::CarLookScale(look), lastScale);
        lastScale = game::CarLookScale(look);
        const auto wagon = game::BuildWagonMesh(look);
        vertexCounts.insert(wagon->vertexCount());
        // Within the part's share of the road: one path unit along, about a lane across.
        EXPECT_LT(wagon->bounds().size().z, 0.95f);
        EXPECT_LT(wagon->bounds().size().x, 0.8f);
        EXPECT_GT(game::BuildHammerHeadMesh(look)->vertexCount(), 0);
    }
    EXPECT_EQ(colours.size(), static_cast<size_t>(CAR_LOOK_COUNT));
    // Vertex counts may coincide between looks, so only four different ones are required, while
    // colours must all differ.
    EXPECT_GE(vertexCounts.size(), 4u);
    EXPECT_EQ(game::CarLookColor(CAR_LOOK_COUNT + 1), game::CarLookColor(1)); // levels wrap round
}

TEST(CarLevelLabel, TheLabelStandsOverItsPartWhereTheCameraSeesIt) {
    HeadlessHost host;
    SceneObject* root = Instantiate(game::MakeCarPartTemplate(720));
    root->transform().SetPosition({2, 0, 3});
    auto* part = root->GetComponent<BreakableHandler>();
    const auto* label = part->levelLabel()->GetComponent<CarLevelLabel>();
    ASSERT_NE(label, nullptr);

    // The label works out its visibility while a frame runs, so each change of camera below is
    // followed by a step before the checks.
    host.Step();
    EXPECT_FALSE(label->visible()); // no camera
    EXPECT_FALSE(part->levelLabel()->enabled());

    SceneObject* cameraObject = SceneObject::Create("Camera");
    cameraObject->transform().SetPosition({2, 8, -5});
    cameraObject->transform().LookAt({2, 0, 3});
    auto* camera = cameraObject->AddComponent<Camera>();
    host.Step();
    EXPECT_TRUE(label->visible());
    EXPECT_TRUE(part->levelLabel()->enabled());
    // The expected spot is the point at the label's height above the part, projected by the same
    // camera; the centre of the label's rectangle must match it within half a pixel.
    const Vector3 screen = camera->WorldToScreenPoint(Vector3{2, label->height, 3});
    const Vector2 at = RectTransform::Of(part->levelLabel()->sceneObject()).ScreenRect().center();
    EXPECT_NEAR(at.x, screen.x, 0.5f);
    EXPECT_NEAR(at.y, screen.y, 0.5f);

    // Behind the camera: hidden.
    cameraObject->transform().LookAt({2, 16, -20});
    // From (2, 8, -5) the camera now faces along (0, 8, -15), while the part lies at (0, -8, 8)
    // from it. Their dot product is -64 - 120 = -184, and a negative value means behind.
    host.Step();
    EXPECT_FALSE(label->visible());
}

TEST(CarModels, TheAddEffectIsAShortBurst) {
    HeadlessHost host;
    SceneObject* effect = Instantiate(game::MakeCarAddEffectTemplate());
    auto* sparks = effect->GetComponent<ParticleSystem>();
    ASSERT_NE(sparks, nullptr);
    host.Step();
    EXPECT_GT(sparks->particleCount(), 0);
    host.StepSeconds(1.5);
    // Reaching zero needs both an end to the emission and the death of every particle already
    // released, all within about 1.5 seconds.
    EXPECT_EQ(sparks->particleCount(), 0);
}

} // namespace
