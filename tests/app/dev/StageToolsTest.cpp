// The development tools on a stage built by the game's installers: what the gizmos show, and the debug
// joystick driving the car.

#include "app/dev/DevTools.h"
#include "app/dev/Gizmos.h"

#include "engine/physics/Physics.h"
#include "game/car/BreakableHandler.h"
#include "game/car/CarController.h"
#include "game/collect/CollectableJobHandler.h"
#include "game/collect/ExchangeManager.h"
#include "game/flow/GameManager.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridManager.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadManager.h"
#include "tests/game/scenes/StageFixtures.h"
#include "tests/support/StageHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace engine;
using app::dev::DevTools;
using app::dev::GizmoFrame;
using app::dev::GizmoKind;
using app::dev::GizmoToggles;

namespace {

/// The game's stage, started and with its level running, and the tools of a development run.
class StageTools : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use the stage's instances without checking them.
        ASSERT_TRUE(stage.StepUntilReady());
        // The car's parts are waited for before the level starts, and the frame after StartGame
        // lets the start take effect before a test looks at the stage.
        ASSERT_TRUE(stage.host.StepUntil([] { return game::CarController::instance->partsPlaced(); }, 30));
        game::GameManager::instance->StartGame();
        stage.host.Step();
    }

    /// Steps frames as a development run does: the frame, then the tools.
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) {
            stage.host.Step();
            tools.AfterFrame();
        }
    }

    static float PathPoint() { return game::PathManager::instance->currentPathPoint(); }

    /// Sturdy breakables: no hit reroutes the road, so path points can be compared across frames.
    static game::BreakableCatalog SturdyCatalog() {
        game::BreakableCatalog catalog = game::test::SmallCatalog();
        for (game::BreakableKindDef& kind : catalog.kinds) {
            kind.maxHealth = 1e6f;
        }
        return catalog;
    }

    // Members are built in this order and destroyed in reverse, so the tools exist only while the
    // stage and its engine do.
    game::test::StageHarness stage{game::test::SmallStage(), SturdyCatalog()};
    DevTools tools{{}};
};

bool Near(const Vector3& a, const Vector3& b, float within = 1e-3f) {
    // Compares by distance, for points that were computed separately and may differ by rounding.
    return (a - b).Magnitude() <= within;
}

TEST_F(StageTools, GizmosShowTheRoadTheCarAndTheRangesOfTheStage) {
    const GizmoFrame frame = app::dev::CollectGizmos(GizmoToggles::All());

    const game::RoadManager& road = *game::RoadManager::instance;
    std::vector<Vector2Int> cells;
    for (const Ref<game::GridCell>& cell : road.roads()) {
        cells.push_back(cell->gridPosition());
    }
    ASSERT_FALSE(cells.empty());
    // Compared as ordered lists, so the right cells in the wrong order fail too.
    EXPECT_EQ(frame.roadCells, cells) << "every road cell, in driving order";
    EXPECT_EQ(frame.CountOf(GizmoKind::RoadCells), 2 * cells.size()) << "an outline and an index per cell";

    // The path closes: one line per point, the last back to the first.
    const std::vector<Vector3>& path = game::PathManager::instance->path();
    std::vector<const app::dev::GizmoLine*> pathLines;
    for (const auto& line : frame.lines) {
        if (line.kind == GizmoKind::RoadPath) {
            pathLines.push_back(&line);
        }
    }
    ASSERT_EQ(pathLines.size(), path.size());
    EXPECT_TRUE(Near(pathLines.back()->from, path.back()) && Near(pathLines.back()->to, path.front()));

    const auto sphereOf = [&](GizmoKind kind) {
        for (const auto& sphere : frame.spheres) {
            if (sphere.kind == kind) {
                return sphere;
            }
        }
        // Reports a missing sphere without stopping, since a fatal check cannot be used where a
        // value is returned. The default sphere then lets the remaining checks run.
        ADD_FAILURE() << "no sphere for " << app::dev::GizmoName(kind);
        return app::dev::GizmoSphere{};
    };
    const game::PathManager& pathManager = *game::PathManager::instance;
    EXPECT_TRUE(Near(sphereOf(GizmoKind::CarPathPoint).centre,
                     pathManager.GetPathPos(pathManager.currentPathPoint())));
    const game::CollectableJobHandler& pickUp = *game::CollectableJobHandler::instance;
    EXPECT_EQ(sphereOf(GizmoKind::PickUpRange).radius, pickUp.collectRange);
    EXPECT_TRUE(Near(sphereOf(GizmoKind::PickUpRange).centre, pickUp.firstCarPart->position()));
    const game::ExchangeManager& station = *game::ExchangeManager::instance;
    EXPECT_EQ(sphereOf(GizmoKind::StationStop).radius, game::ExchangeManager::CAR_STOP_DISTANCE);
    EXPECT_TRUE(Near(sphereOf(GizmoKind::StationStop).centre, station.CarStopPos()->position()));

    // What is off shows nothing.
    GizmoToggles onlyPath;
    // Fresh toggles are all off, so with this one switched on any sphere, box, label or extra line
    // would come from a gizmo that should be silent.
    onlyPath.Set(GizmoKind::RoadPath, true);
    const GizmoFrame pathOnly = app::dev::CollectGizmos(onlyPath);
    EXPECT_EQ(pathOnly.lines.size(), path.size());
    EXPECT_TRUE(pathOnly.spheres.empty() && pathOnly.boxes.empty() && pathOnly.labels.empty());
}

TEST_F(StageTools, ProbesAndQueriesAreKeptOnlyWhileTheirGizmosAreOn) {
    // Sums the probes kept by all hammers on the car; parts of other kinds are skipped by the
    // cast.
    const auto probeCount = [] {
        size_t count = 0;
        for (const Ref<game::CarPart>& part : game::CarController::instance->GetCarParts()) {
            if (const auto* hammer = dynamic_cast<const game::BreakableHandler*>(part.Get())) {
                count += hammer->lastProbes().size();
            }
        }
        return count;
    };
    // The car is driven during both halves of the test, so the counts of zero come from the gizmos
    // being off and not from a car at rest.
    tools.joystick().Hold(1);
    Step(30);
    EXPECT_EQ(probeCount(), 0u);
    EXPECT_TRUE(Physics::world().recordedQueries().empty()) << "nothing is recorded with the gizmos off";

    tools.gizmos().Set(GizmoKind::HammerProbes, true);
    tools.gizmos().Set(GizmoKind::OverlapQueries, true);
    Step(30);
    // Fatal, because with no probes the loop below would have nothing to check and would pass
    // emptily.
    ASSERT_GT(probeCount(), 0u);
    const GizmoFrame frame = app::dev::CollectGizmos(tools.gizmos());
    size_t probes = 0;
    for (const auto& sphere : frame.spheres) {
        if (sphere.kind != GizmoKind::HammerProbes) {
            continue;
        }
        ++probes;
        EXPECT_EQ(sphere.radius, game::BreakableHandler::PROBE_RADIUS);
        // Every probe shown is a query the physics world ran in the last frames.
        bool queried = false;
        for (const RecordedQuery& query : Physics::world().recordedQueries()) {
            // A probe is matched by its centre, and only to queries young enough to be shown: the
            // age is the current frame number less the query's own.
            queried = queried || (Time::frameCount() - query.frame < app::dev::QUERY_FRAMES_SHOWN &&
                                  Near(query.volume.center, sphere.centre));
        }
        EXPECT_TRUE(queried);
    }
    EXPECT_EQ(probes, probeCount());
    // The query gizmos show the recent queries only.
    EXPECT_GE(frame.CountOf(GizmoKind::OverlapQueries), probes);
    for (const RecordedQuery& query : Physics::world().recordedQueries()) {
        EXPECT_LE(query.frame, Time::frameCount());
    }

    tools.gizmos() = GizmoToggles{};
    // The tools run after the host's frame, so the first of these frames may still record; the
    // second is the first to run wholly with the gizmos off.
    Step(2);
    EXPECT_TRUE(Physics::world().recordedQueries().empty()) << "switching the gizmos off stops the recording";
    EXPECT_EQ(probeCount(), 0u);
}

TEST_F(StageTools, TheJoystickDrivesForwardAndBackAndHandsTheCarBack) {
    game::CarController& car = *game::CarController::instance;
    const float loop = static_cast<float>(game::PathManager::instance->path().size());
    const auto travelled = [loop](float from, float to) {
        // Path points wrap round at the end of the loop, so the shorter way is taken. On a loop of
        // 40, going from 39 to 1 gives -38, which is below -20 and becomes +2. This holds for
        // moves shorter than half the loop.
        float d = std::fmod(to - from, loop);
        if (d > loop / 2) {
            d -= loop;
        } else if (d < -loop / 2) {
            d += loop;
        }
        return d;
    };
    app::dev::DebugJoystick& stick = tools.joystick();
    stick.maxSpeed = 4;

    float start = PathPoint();
    stick.Hold(0.5f);
    Step(61); // the first frame hands the speed over; then one second of driving
    // Half of the top speed 4 is 2 path points per second, and 60 of the 61 frames make one
    // second.
    EXPECT_NEAR(travelled(start, PathPoint()), 2.0f, 0.1f);
    EXPECT_TRUE(car.GetIsMoving());

    start = PathPoint();
    stick.Hold(-1);
    Step(31);
    // One frame to hand over and 30 at -4 points per second give -2. The wider tolerance leaves
    // room for the handover frame, which may still run forward.
    EXPECT_NEAR(travelled(start, PathPoint()), -2.0f, 0.15f);

    start = PathPoint();
    stick.Hold(0.02f); // inside the dead zone: the car stands
    Step(20);
    // The handover frame may still drive at -4, about 4 / 60 = 0.07 points, which is why the
    // tolerance is 0.1 and not zero.
    EXPECT_NEAR(travelled(start, PathPoint()), 0.0f, 0.1f);
    EXPECT_FALSE(car.GetIsMoving());

    stick.Release();
    Step(2);
    EXPECT_FALSE(car.devDriveSpeed.has_value()) << "released, the finger drives again";
    start = PathPoint();
    Step(30);
    // Exact equality, unlike the checks above: the start is read after the release has taken
    // effect, so not even a small drift is allowed.
    EXPECT_EQ(PathPoint(), start) << "no finger, no driving";
}

} // namespace
