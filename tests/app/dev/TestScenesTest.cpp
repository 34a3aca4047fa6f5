/*
 * Loads two development scenes on a headless host and checks what they report about physics
 * queries and touches. For the overlap scene, the expected answer comes from testing each collider
 * of the bench directly, and the bench's readouts are compared with it as the two probes move. For
 * the touch scene, touches are injected, the host steps, and the probe's list of fingers is read.
 * Each test makes its own host, loads its scene and steps once before it reads the scene's static
 * instance.
 */
#include "app/dev/OverlapTestScene.h"
#include "app/dev/TouchTestScene.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace engine;
using app::dev::FingerReadout;
using app::dev::MaskCase;
using app::dev::OverlapTestBench;
using app::dev::QueryReadout;
using app::dev::TouchTestProbe;
namespace TouchTestNames = app::dev::TouchTestNames;

namespace {

// --- The overlap test ---

/// What the physics model says a query must find: every collider of the bench checked one by one.
std::vector<std::string> Expected(const WorldShape& query, const MaskCase& mask) {
    // Collide overrides the global switch and UseGlobal follows it at the moment of the call; with
    // any other setting, triggers are left out.
    const bool hitTriggers =
        mask.triggers == QueryTriggerInteraction::Collide ||
        (mask.triggers == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers());
    std::vector<std::string> names;
    for (const Ref<Collider>& ref : OverlapTestBench::instance->colliders()) {
        const Collider& collider = *ref;
        // Shifting by the layer brings its bit to the lowest place. With mask 0b101, layer 2 gives
        // 1 and is kept, while layer 1 gives 0b10, whose lowest bit is 0, and is skipped.
        if (((mask.mask >> collider.sceneObject().layer()) & 1) == 0 ||
            (collider.isTrigger && !hitTriggers)) {
            continue;
        }
        if (ShapesOverlap(query, collider.worldShape())) {
            names.push_back(collider.sceneObject().name());
        }
    }
    // The callers compare whole vectors, so order matters: the bench's hit lists must be sorted by
    // name too. Equal names are kept, so two colliders sharing a name count twice.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(OverlapTestScene, HasAColliderOnEveryNamedLayerAndATrigger) {
    HeadlessHost host;
    SceneManager::LoadScene(app::dev::OverlapTestSceneBuilder());
    host.Step();
    const OverlapTestBench& bench = *OverlapTestBench::instance;
    // A set, so that several colliders on one layer still count as one.
    std::set<int> layers;
    int triggers = 0;
    for (const Ref<Collider>& collider : bench.colliders()) {
        layers.insert(collider->sceneObject().layer());
        triggers += collider->isTrigger ? 1 : 0;
    }
    for (int layer = 0; layer < LayerTable::LAYER_COUNT; ++layer) {
        // Works in both directions: a named layer without a collider fails, and so does a collider
        // on a layer without a name.
        EXPECT_EQ(layers.count(layer) == 1, !LayerMask::LayerToName(layer).empty()) << "layer " << layer;
    }
    EXPECT_EQ(triggers, 1);
    EXPECT_EQ(bench.readouts().size(), bench.masks().size());
}

TEST(OverlapTestScene, EveryReadoutIsWhatThePhysicsModelFinds) {
    HeadlessHost host;
    SceneManager::LoadScene(app::dev::OverlapTestSceneBuilder());
    host.Step();
    OverlapTestBench& bench = *OverlapTestBench::instance;
    // Over colliders, between them, on the trigger, and out in the open.
    const std::vector<Vector3> places{{-1.3f, 0, 2.6f}, {0, 0, 2.6f}, {0, 0, 0},      {1.3f, 0, -1.3f},
                                      {2.6f, 0, -2.6f}, {8, 0, 8},    {0.9f, 0, 0.6f}};
    // Two empty lists compare equal, so this total shows that the comparisons below were made on
    // real hits.
    int found = 0;
    for (const Vector3& place : places) {
        bench.MoveSphereProbe(place);
        bench.MoveBoxProbe(place + Vector3{0.4f, 0, -0.3f});
        // The shapes are built from where the probes stand after the move, and no step follows.
        // The move itself must therefore bring the readouts up to date.
        const WorldShape sphere =
            WorldShape::Sphere(bench.sphereProbe()->position(), OverlapTestBench::SPHERE_RADIUS);
        const WorldShape box =
            WorldShape::Box(bench.boxProbe()->position(), Vector3::One() * OverlapTestBench::BOX_HALF_EXTENT,
                            Quaternion::Euler(0, OverlapTestBench::BOX_TURN_DEGREES, 0));
        ASSERT_EQ(bench.readouts().size(), bench.masks().size());
        for (const QueryReadout& readout : bench.readouts()) {
            EXPECT_EQ(readout.sphereHits, Expected(sphere, readout.mask))
                << readout.mask.name << " at " << place.x << "," << place.z;
            EXPECT_EQ(readout.boxHits, Expected(box, readout.mask))
                << readout.mask.name << " at " << place.x << "," << place.z;
            found += static_cast<int>(readout.sphereHits.size() + readout.boxHits.size());
        }
    }
    EXPECT_GT(found, 0) << "the places must reach some colliders";
    // The masks tell the layers apart: "nothing" finds nothing, the trigger is dropped without triggers.
    bench.MoveSphereProbe({0, 0, 2.6f}); // on the trigger box
    // Returns a copy of the current readout, so it must be called again after each move. The name
    // has to be one of the bench's masks, because the search result is dereferenced directly.
    const auto readout = [&](const std::string& name) {
        return *std::find_if(bench.readouts().begin(), bench.readouts().end(),
                             [&](const QueryReadout& r) { return r.mask.name == name; });
    };
    EXPECT_TRUE(readout("nothing").sphereHits.empty());
    EXPECT_EQ(readout("everything").sphereHits, std::vector<std::string>{"TransparentFX box (trigger)"});
    EXPECT_TRUE(readout("everything, no triggers").sphereHits.empty());
}

// --- The touch test ---

TEST(TouchTestScene, ReadsEachFingersPositionPhaseAndTheElementUnderIt) {
    HeadlessHost host;
    // The touch positions below are chosen for this size, with y growing upwards: 90 is near the
    // bottom and 900 is on the top bar.
    Screen::SetSize(540, 960);
    SceneManager::LoadScene(app::dev::TouchTestSceneBuilder());
    host.Step();
    const TouchTestProbe& probe = *TouchTestProbe::instance;

    Input::InjectTouch(1, TouchPhase::Began, {100, 90});  // the left button (lower-left corner)
    Input::InjectTouch(2, TouchPhase::Began, {270, 420}); // the centre panel, through its label
    Input::InjectTouch(3, TouchPhase::Began, {270, 700}); // the play area
    host.Step();
    ASSERT_EQ(probe.fingers().size(), 3u);
    const std::vector<std::string> under{TouchTestNames::LEFT_BUTTON, TouchTestNames::CENTRE_PANEL,
                                         TouchTestNames::NOTHING};
    // Fingers are listed in the order they began, so index 0 holds finger 1.
    for (size_t i = 0; i < 3; ++i) {
        const FingerReadout& finger = probe.fingers()[i];
        EXPECT_EQ(finger.fingerId, static_cast<int>(i + 1));
        EXPECT_EQ(finger.phase, TouchPhase::Began);
        EXPECT_EQ(finger.element, under[i]) << "finger " << finger.fingerId;
    }
    EXPECT_EQ(probe.fingers()[0].position, (Vector2{100, 90}));

    Input::InjectTouch(3, TouchPhase::Moved, {500, 900}); // onto the top bar
    host.Step();
    EXPECT_EQ(probe.fingers()[2].phase, TouchPhase::Moved);
    EXPECT_EQ(probe.fingers()[2].element, TouchTestNames::TOP_BAR);
    // Finger 1 had no event in this step, which turns its phase from Began to Stationary.
    EXPECT_EQ(probe.fingers()[0].phase, TouchPhase::Stationary);

    Input::InjectTouch(1, TouchPhase::Ended, {100, 90});
    host.Step();
    host.Step();
    // A lifted finger stays listed as it ended until the next touch begins.
    EXPECT_EQ(probe.fingers()[0].phase, TouchPhase::Ended);
    Input::InjectTouch(4, TouchPhase::Began, {10, 10});
    host.Step();
    // The new touch drops the ended finger 1 and joins the list, leaving 2, 3 and 4. The count of
    // begun touches still includes the dropped one, hence 4.
    ASSERT_EQ(probe.fingers().size(), 3u);
    EXPECT_EQ(probe.fingers()[0].fingerId, 2);
    EXPECT_EQ(probe.touchesBegun(), 4);
}

} // namespace
