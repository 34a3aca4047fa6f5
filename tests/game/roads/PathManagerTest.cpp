#include "game/roads/PathManager.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/log/LogCapture.h"
#include "engine/math/Mathf.h"
#include "game/persistence/LevelProgressSaver.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>

namespace game {
namespace {

using engine::HeadlessHost;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector3;

/// A closed ring of `count` points one unit apart: along x from (0, 0, 0), then back along z = 1 (even
/// counts only, at least 4).
std::vector<Vector3> Ring(int count) {
    std::vector<Vector3> points;
    const int half = count / 2;
    for (int i = 0; i < half; ++i) {
        points.push_back({static_cast<float>(i) + 10, 0, 0});
    }
    for (int i = half - 1; i >= 0; --i) {
        points.push_back({static_cast<float>(i) + 10, 0, 1});
    }
    return points;
}

void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

/// Drives the head every frame, as the car does.
class Driver : public engine::Component {
public:
    explicit Driver(float speed) : speed_(speed) {}

protected:
    void Update() override { PathManager::instance->MoveAlongPath(speed_); }

private:
    float speed_;
};

struct PathManagerTest : ::testing::Test {
    HeadlessHost host;
    PathManager* manager = engine::SceneObject::Create("Path")->AddComponent<PathManager>();
};

TEST_F(PathManagerTest, FreshStageStartsTheCarAtPointZeroWithAnEmptySavedPosition) {
    EXPECT_FALSE(manager->PathIsValid());
    EXPECT_EQ(manager->GetCurrentPathPos(0), Vector3::Zero());
    int raised = 0;
    manager->NewPathGeneratedEvent.Subscribe([&raised] { ++raised; });
    manager->GeneratePath(Ring(20));
    EXPECT_TRUE(manager->PathIsValid());
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(manager->currentPathPoint(), 0.0f);
    ASSERT_NE(manager->pathData(), nullptr);
    EXPECT_EQ(manager->pathData()->currentCarPos, Vector3::Zero());
}

TEST_F(PathManagerTest, PathPosInterpolatesAcrossTheWrapFromTheLastPointToTheFirst) {
    const std::vector<Vector3> ring = Ring(20);
    manager->GeneratePath(ring);
    ExpectNear(manager->GetPathPos(19.5f), Vector3::Lerp(ring[19], ring[0], 0.5f));
    ExpectNear(manager->GetPathPos(3.25f), Vector3::Lerp(ring[3], ring[4], 0.25f));
    // Out-of-range points clamp to the path's ends.
    ExpectNear(manager->GetPathPos(-2.0f), ring[0]);
    ExpectNear(manager->GetPathPos(25.0f), ring[19]);
}

TEST_F(PathManagerTest, PartsFollowTheHeadAtTheDelayOffsetWrappingBelowZero) {
    const std::vector<Vector3> ring = Ring(20);
    manager->GeneratePath(ring);
    manager->pathDelayOffset = 1;
    manager->SetCurrentPathPoint(0.5f);
    ExpectNear(manager->GetCurrentPathPos(2), manager->GetPathPos(18.5f));
    ExpectNear(manager->GetCurrentPathPos(0), Vector3::Lerp(ring[0], ring[1], 0.5f));
    // The head's position is what the saved record holds.
    ExpectNear(manager->pathData()->currentCarPos, Vector3::Lerp(ring[0], ring[1], 0.5f));
}

TEST_F(PathManagerTest, MovingAdvancesByGameTimeAndWrapsAtTheEnd) {
    manager->GeneratePath(Ring(20));
    manager->sceneObject().AddComponent<Driver>(3.0f);
    host.StepFrames(30); // 0.5 s
    EXPECT_NEAR(manager->currentPathPoint(), 1.5f, 1e-3f);

    manager->SetCurrentPathPoint(19.0f);
    host.StepFrames(30);
    EXPECT_NEAR(manager->currentPathPoint(), 0.5f, 1e-3f);
}

TEST_F(PathManagerTest, CarIsAheadOfRoadLooksAtTheTailAndAcrossTheWrap) {
    manager->GeneratePath(Ring(20));
    manager->pathDelayOffset = 1;
    manager->SetCarPartCount(3); // the tail is 2 points behind the head
    struct Case {
        float tail;
        int road;
        bool ahead;
    };
    for (const Case c : {Case{18.5f, 18, true}, Case{17.0f, 18, false}, Case{1.0f, 18, true},
                         Case{18.0f, 18, false}, Case{3.0f, 1, true}, Case{19.0f, 1, false}}) {
        manager->SetCurrentPathPoint(c.tail + 2);
        EXPECT_EQ(manager->CarIsAheadOfRoad(c.road), c.ahead) << "tail " << c.tail << " road " << c.road;
    }
    // A count below one is the head alone.
    manager->SetCarPartCount(0);
    manager->SetCurrentPathPoint(18.5f);
    EXPECT_TRUE(manager->CarIsAheadOfRoad(18));
}

TEST_F(PathManagerTest, PathPointInvertsPathPosAndPutsAPointJustBehindZeroOnTheLastStretch) {
    const std::vector<Vector3> ring = Ring(20);
    manager->GeneratePath(ring);
    for (const float point : {0.0f, 0.25f, 4.0f, 9.5f, 10.75f, 19.5f}) {
        EXPECT_NEAR(manager->GetPathPoint(manager->GetPathPos(point)), point, 1e-4f) << point;
    }
    // Just behind point 0, on the stretch from point 19.
    EXPECT_NEAR(manager->GetPathPoint(Vector3::Lerp(ring[19], ring[0], 0.9f)), 19.9f, 1e-4f);
    // Far from every point: point 0.
    EXPECT_EQ(manager->GetPathPoint({-50, 0, 3}), 0.0f);
}

TEST_F(PathManagerTest, PathPointStaysOnItsOwnLaneWhereTheLoopRunsAlongsideItself) {
    // The ring's two lanes are one unit apart: point 3 sits right beside point 16. Taking the first
    // point within reach would put a car on point 16 back at 3 + 1 = 4, on the other lane.
    const std::vector<Vector3> ring = Ring(20);
    manager->GeneratePath(ring);
    EXPECT_NEAR(manager->GetPathPoint(ring[16]), 16.0f, 1e-4f);
    EXPECT_NEAR(manager->GetPathPoint(Vector3::Lerp(ring[16], ring[17], 0.5f)), 16.5f, 1e-4f);
}

/// The whole-loop scan the search must agree with, bit for bit: nearest stretch, earlier one on a tie
/// within 1e-6, 0 when no point is within 1.
float ScanPathPoint(const std::vector<Vector3>& path, const Vector3& pos) {
    const size_t count = path.size();
    bool near = false;
    for (const Vector3& point : path) {
        near = near || Vector3::Distance(pos, point) <= 1.0f;
    }
    if (!near) {
        return 0;
    }
    float best = std::numeric_limits<float>::infinity();
    float bestPoint = 0;
    for (size_t k = 0; k < count; ++k) {
        const Vector3 segment = path[(k + 1) % count] - path[k];
        const float length2 = segment.SqrMagnitude();
        const float t =
            length2 > 0 ? engine::Mathf::Clamp01(Vector3::Dot(pos - path[k], segment) / length2) : 0.0f;
        const float distance = Vector3::Distance(pos, path[k] + segment * t);
        if (distance < best - 1e-6f) {
            best = distance;
            bestPoint = static_cast<float>(k) + t;
        }
    }
    const float wrapped = std::fmod(bestPoint, static_cast<float>(count));
    return wrapped >= static_cast<float>(count) ? wrapped - static_cast<float>(count) : wrapped;
}

TEST_F(PathManagerTest, PathPointIsExactlyTheWholeLoopScansOnAWindingLoopTiesIncluded) {
    // A loop of road cells that winds back alongside itself (lanes one cell apart), far from the origin as
    // the outer rings are, with a repeated point (a zero-length stretch); it spans several search blocks.
    std::vector<Vector3> loop;
    for (int x = 0; x <= 30; ++x) {
        loop.push_back({100.0f + x, 0, -60});
    }
    for (int lane = 1; lane <= 6; ++lane) {
        const float z = -60.0f + static_cast<float>(lane);
        for (int i = 0; i <= 30; ++i) {
            const float x = lane % 2 == 1 ? 130.0f - static_cast<float>(i) : 100.0f + static_cast<float>(i);
            loop.push_back({x, 0, z});
        }
    }
    loop.push_back(loop.back());
    std::vector<Vector3> probes;
    // Every point (corners: the end of one stretch and the start of the next), the midpoints between
    // lanes (two stretches exactly as near), quarter steps around the loop, points a little off it and
    // points out of reach.
    for (size_t k = 0; k < loop.size(); ++k) {
        const Vector3& a = loop[k];
        const Vector3& b = loop[(k + 1) % loop.size()];
        probes.push_back(a);
        for (float t : {0.25f, 0.5f, 0.75f}) {
            probes.push_back(Vector3::Lerp(a, b, t));
        }
        probes.push_back(a + Vector3{0, 0, 0.5f});
        probes.push_back(a + Vector3{0.3f, 0.2f, -0.5f});
        probes.push_back(a + Vector3{0, 0, 0.5000001f});
        probes.push_back(a + Vector3{0.7f, 0, 0.9f});
        probes.push_back(a + Vector3{0, 3, 0});
    }
    probes.push_back({0, 0, 0});
    probes.push_back({99.0f, 0, -61.0f});
    // Each probe asked twice running (the second answer is a remembered one), and all of them again, last
    // first, on the loop driven the other way, where an answer remembered from the first loop is wrong.
    std::vector<Vector3> reversed(loop.rbegin(), loop.rend());
    for (const std::vector<Vector3>* points : {&loop, &reversed}) {
        manager->GeneratePath(*points);
        if (points == &reversed) {
            std::reverse(probes.begin(), probes.end());
        }
        for (const Vector3& probe : probes) {
            const float expected = ScanPathPoint(*points, probe);
            for (int ask = 0; ask < 2; ++ask) {
                EXPECT_EQ(std::bit_cast<std::uint32_t>(manager->GetPathPoint(probe)),
                          std::bit_cast<std::uint32_t>(expected))
                    << probe.ToString() << " expected " << expected << " asked " << ask + 1;
            }
        }
    }
}

TEST_F(PathManagerTest, RebuildThatInsertsCellsBeforeTheCarKeepsItsWorldPosition) {
    // A 12-point ring, then the same ring with a two-cell bump pushed in before the car.
    std::vector<Vector3> ring = Ring(12);
    manager->GeneratePath(ring);
    manager->SetCurrentPathPoint(8.5f);
    const Vector3 before = manager->GetCurrentPathPos(0);

    // (11, 0, 0) gives way to a detour through (10, -1), (11, -1) and (12, -1).
    std::vector<Vector3> bumped = ring;
    bumped.erase(bumped.begin() + 1);
    bumped.insert(bumped.begin() + 1, {{10, 0, -1}, {11, 0, -1}, {12, 0, -1}});
    manager->GeneratePath(bumped);
    EXPECT_NEAR(manager->currentPathPoint(), 10.5f, 1e-4f);
    ExpectNear(manager->GetCurrentPathPos(0), before);
}

TEST_F(PathManagerTest, PosesInbetweenSampleEveryIntervalUpToTheEnd) {
    manager->GeneratePath(Ring(20));
    const auto points = [&](float from, float to) {
        std::vector<float> out;
        for (const Vector3& pos :
             manager->GetPathPosesInbetween(manager->GetPathPos(from), manager->GetPathPos(to), 0.5f)) {
            out.push_back(manager->GetPathPoint(pos));
        }
        return out;
    };
    const auto near = [](const std::vector<float>& actual, const std::vector<float>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i) {
            EXPECT_NEAR(actual[i], expected[i], 1e-4f) << i;
        }
    };
    near(points(3.2f, 4.1f), {3.5f, 4.0f});
    near(points(3.2f, 3.4f), {});
    near(points(18.7f, 0.6f), {19.0f, 19.5f, 0.0f, 0.5f});
}

TEST_F(PathManagerTest, PosesInbetweenStopAtAThousandWithAnError) {
    // A long open line, so that a sweep can span more than a thousand half-points.
    std::vector<Vector3> line;
    for (int i = 0; i < 1200; ++i) {
        line.push_back({static_cast<float>(i), 0, 0});
    }
    manager->GeneratePath(line);
    LogCapture log(LogLevel::Error);
    const auto& poses = manager->GetPathPosesInbetween({0.25f, 0, 0}, {700, 0, 0}, 0.5f);
    EXPECT_EQ(poses.size(), 1000u);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "(0.25, 0.00, 0.00) (700.00, 0.00, 0.00) 0.25 700"));
}

struct SavedPathTest : ::testing::Test {
    engine::test::TempFolder folder;
    HeadlessHost host{engine::HeadlessHostConfig{.dataFolder = folder.Path()}};
    LevelProgressSaver* saver = engine::SceneObject::Create("Saver")->AddComponent<LevelProgressSaver>();

    std::string SavedText() const {
        std::ifstream in(folder.Path() + "/LevelProgressSave_CurrentPathPoint.pelko");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(SavedPathTest, HeadPositionIsQueuedAndWrittenAsTheRecordsJson) {
    auto* manager = engine::SceneObject::Create("Path")->AddComponent<PathManager>();
    host.Step();
    manager->GeneratePath(Ring(20));
    manager->SetCurrentPathPoint(2.5f);
    manager->GetCurrentPathPos(1); // a following part is not saved
    EXPECT_FALSE(saver->IsPending(PathManager::CURRENT_PATH_POINT_DATA));
    manager->GetCurrentPathPos(0);
    EXPECT_TRUE(saver->IsPending("CurrentPathPoint"));
    saver->SavePendingData();
    EXPECT_EQ(SavedText(), R"({"currentCarPos":{"x":12.5,"y":0.0,"z":0.0}})");
}

TEST_F(SavedPathTest, ReopenedStagePutsTheCarBackAtItsSavedPosition) {
    ASSERT_TRUE(saver->SaveLevelData(PathData{{}, {15.5f, 0, 1}}, "CurrentPathPoint"));
    auto* manager = engine::SceneObject::Create("Path")->AddComponent<PathManager>();
    host.Step();
    manager->GeneratePath(Ring(20)); // (15, 0, 1) is point 14, (16, 0, 1) point 13
    EXPECT_NEAR(manager->currentPathPoint(), 13.5f, 1e-4f);
}

} // namespace
} // namespace game
