#include "game/camera/CameraController.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/log/LogCapture.h"
#include "game/car/CarController.h"
#include "game/car/CarControllerSaveData.h"
#include "game/car/CarPart.h"
#include "game/car/MergeableCarPart.h"
#include "game/flow/GameManager.h"
#include "game/persistence/LevelProgressSaver.h"
#include "game/roads/PathManager.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace game {
namespace {

using engine::Camera;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using engine::Vector3;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// The road round a 12 x 12 square centred on the origin, one point per unit.
std::vector<Vector3> SquareLoop() {
    std::vector<Vector3> points;
    for (int i = -6; i < 6; ++i) {
        points.push_back({static_cast<float>(i), 0, -6});
    }
    for (int i = -6; i < 6; ++i) {
        points.push_back({6, 0, static_cast<float>(i)});
    }
    for (int i = 6; i > -6; --i) {
        points.push_back({static_cast<float>(i), 0, 6});
    }
    for (int i = 6; i > -6; --i) {
        points.push_back({-6, 0, static_cast<float>(i)});
    }
    return points;
}

engine::Template WagonTemplate() {
    return {"Wagon", [](SceneObject& wagon) { wagon.AddComponent<MergeableCarPart>(); }};
}

/// A stage with a path manager, a car of two fixed and `mergeableParts` level-0 wagons, and a camera rig
/// looking down at the road. The camera can be made before the car, to put its start routine first.
struct CameraControllerTest : ::testing::Test {
    engine::test::TempFolder folder;
    engine::HeadlessHost host{engine::HeadlessHostConfig{.dataFolder = folder.Path()}};
    PathManager* path = SceneObject::Create("Path")->AddComponent<PathManager>();
    CarController* car = nullptr;
    Camera* lens = nullptr;
    CameraController* camera = nullptr;

    void MakeCar(int mergeableParts) {
        SceneObject* root = engine::Instantiate(engine::Template{
            "Car", [mergeableParts](SceneObject& object) {
                SceneObject::Create("Front", &object.transform())->AddComponent<CarPart>();
                SceneObject::Create("Second", &object.transform())->AddComponent<CarPart>();
                for (int i = 0; i < mergeableParts; ++i) {
                    SceneObject::Create("Wagon", &object.transform())->AddComponent<MergeableCarPart>();
                }
                object.AddComponent<CarController>()->carPartTemplate = WagonTemplate();
            }});
        car = root->GetComponent<CarController>();
    }

    /// The rig, its lens at the initial size; `configure` sets the designer values before Start.
    void MakeCamera(const std::function<void(CameraController&)>& configure = {}, bool withLens = true) {
        SceneObject* rig = SceneObject::Create("CameraRig");
        rig->transform().SetPosition({0, 30, -30});
        rig->transform().SetEulerAngles({50, 30, 0});
        if (withLens) {
            lens = rig->AddComponent<Camera>();
            lens->SetOrthographic(true);
            lens->SetOrthographicSize(CameraController::INITIAL_CAMERA_ZOOM);
        }
        camera = rig->AddComponent<CameraController>();
        camera->zoomPerCarPart = 3;
        camera->zoomAmount = 1;
        camera->zoomSpeed = 2;
        camera->followSpeed = 2;
        camera->cameraDistance = 20;
        camera->yOffset = 1.5f;
        if (configure) {
            configure(*camera);
        }
    }

    void LayPath() { path->GeneratePath(SquareLoop()); }

    /// Lays the road and runs until the car stands on it and the first zoom, if any, is over.
    void StartStage() {
        LayPath();
        ASSERT_TRUE(host.StepUntil([this] { return car->partsPlaced(); }, 10));
        FinishZoom();
    }

    /// Runs until no zoom is running; the number of frames it took.
    int FinishZoom(int maxFrames = 600) {
        host.Step(); // the part change of this frame may start a zoom only in its routine phase
        int frames = 1;
        while (camera->zoomRoutine() && frames < maxFrames) {
            host.Step();
            ++frames;
        }
        EXPECT_FALSE(camera->zoomRoutine()) << "the zoom never ended";
        return frames;
    }

    /// Where the camera belongs for the car's parts now, worked out from the parts themselves.
    Vector3 ExpectedFollowPoint() const {
        Vector3 sum;
        for (const auto& part : car->GetCarParts()) {
            sum += part->transform().position();
        }
        const Vector3 centre = sum / static_cast<float>(car->GetCarParts().size());
        return centre - camera->transform().forward() * camera->cameraDistance +
               Vector3{0, camera->yOffset, 0};
    }

    float Size() const { return lens->orthographicSize(); }
    bool Zooming() const { return static_cast<bool>(camera->zoomRoutine()); }
};

// --- Follow ---

TEST_F(CameraControllerTest, StandingCarIsCaughtUpWithAtFollowSpeedFromAFixedDirection) {
    MakeCar(3);
    MakeCamera();
    StartStage();
    const engine::Quaternion rotation = camera->transform().rotation();
    const Vector3 target = ExpectedFollowPoint();
    ASSERT_GT((camera->transform().position() - target).Magnitude(), 1.0f) << "the test needs a gap to close";
    const std::optional<Vector3> computed = camera->GetFollowTarget();
    ASSERT_TRUE(computed.has_value());
    ExpectNear(*computed, target);

    const Vector3 before = camera->transform().position();
    host.Step();
    ExpectNear(camera->transform().position(), Vector3::Slerp(before, target, 2.0f / 60.0f));

    host.StepSeconds(8);
    ExpectNear(camera->transform().position(), target, 1e-3f);
    EXPECT_EQ(camera->transform().rotation(), rotation);
}

TEST_F(CameraControllerTest, FollowRateIsTheHigherOfFollowSpeedAndTheCarsSpeed) {
    struct Case {
        float followSpeed;
        float carSpeed;
        float t;
    };
    const Case cases[] = {
        {1, 0, 1.0f / 60}, // a standing car
        {1, 12, 0.2f},     // the car is the faster
        {6, 3, 0.1f},      // the follow speed is the faster
        {1, 120, 1.0f},    // clamped: the camera lands on the point
    };
    MakeCar(2);
    MakeCamera();
    StartStage();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "followSpeed " << c.followSpeed << ", car speed " << c.carSpeed);
        camera->followSpeed = c.followSpeed;
        // No game manager: the car does not drive, so its speed stays as set.
        car->currentSpeed = c.carSpeed;
        camera->transform().SetPosition({-25, 40, -60});
        const Vector3 before = camera->transform().position();
        host.Step();
        ExpectNear(camera->transform().position(), Vector3::Slerp(before, ExpectedFollowPoint(), c.t));
    }
}

TEST_F(CameraControllerTest, DrivingCarIsFollowedWhereItStandsAfterThisFramesMove) {
    auto* game = SceneObject::Create("GameManager")->AddComponent<GameManager>();
    MakeCamera(); // made before the car: its frame hooks come first
    MakeCar(3);
    StartStage();
    game->isLevelActive = true;
    car->autoMove = true;
    host.StepSeconds(1); // up to full speed
    for (int frame = 0; frame < 3; ++frame) {
        const Vector3 before = camera->transform().position();
        const Vector3 carBefore = car->GetCarParts()[0]->transform().position();
        host.Step();
        ASSERT_GT((car->GetCarParts()[0]->transform().position() - carBefore).Magnitude(), 0.01f);
        const float t = std::max(camera->followSpeed, car->GetCarSpeed()) / 60.0f;
        ExpectNear(camera->transform().position(), Vector3::Slerp(before, ExpectedFollowPoint(), t), 1e-5f);
    }
}

TEST_F(CameraControllerTest, FollowGoesOnWithoutALensButZoomsNothing) {
    LogCapture log;
    MakeCar(4);
    MakeCamera({}, false);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "CameraController | no camera on 'CameraRig'"));
    StartStage();
    host.StepSeconds(8);
    ExpectNear(camera->transform().position(), ExpectedFollowPoint(), 1e-3f);
    car->AddNewCarPart(CarController::AUTO_LEVEL);
    EXPECT_FALSE(camera->zoomRoutine());
}

TEST_F(CameraControllerTest, WithoutACarTheCameraStaysWhereItIs) {
    LogCapture log;
    MakeCamera();
    LayPath();
    host.StepFrames(5);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "CameraController | no CarController in the stage"));
    EXPECT_FALSE(camera->GetFollowTarget().has_value());
    EXPECT_EQ(camera->transform().position(), (Vector3{0, 30, -30}));
    EXPECT_EQ(Size(), CameraController::INITIAL_CAMERA_ZOOM);
}

// --- Zoom target ---

TEST_F(CameraControllerTest, OnlyCompleteGroupsOfMergeablePartsAddToTheSize) {
    MakeCamera();
    camera->zoomPerCarPart = 3;
    camera->zoomAmount = 1;
    const std::pair<int32_t, float> cases[] = {
        {0, 9}, {1, 9}, {2, 9}, {4, 9}, {5, 10}, {7, 10}, {8, 11}, {9, 11}, {10, 11}, {11, 12},
    };
    for (const auto& [parts, size] : cases) {
        EXPECT_EQ(camera->GetTargetZoom(parts), size) << parts << " parts";
    }
    camera->zoomAmount = 2.5f;
    EXPECT_EQ(camera->GetTargetZoom(8), 14.0f);
    // A car short of its two fixed parts has no wagons, not a negative number of them.
    camera->zoomPerCarPart = 1;
    EXPECT_EQ(camera->GetTargetZoom(0), 9.0f);
}

TEST_F(CameraControllerTest, AddedWagonsZoomOutOnlyWhenTheyCompleteAGroup) {
    MakeCar(7);
    MakeCamera(); // 3 wagons per step, 1 unit per step
    StartStage();
    EXPECT_EQ(Size(), 11.0f); // 7 div 3 = 2 steps

    car->AddNewCarPart(CarController::AUTO_LEVEL); // the eighth
    EXPECT_FALSE(camera->zoomRoutine());
    host.StepFrames(40);
    EXPECT_EQ(Size(), 11.0f);

    car->AddNewCarPart(CarController::AUTO_LEVEL); // the ninth completes a group
    EXPECT_EQ(camera->zoomTarget(), 12.0f);
    FinishZoom();
    EXPECT_EQ(Size(), 12.0f);
}

TEST_F(CameraControllerTest, MergeBelowAGroupBoundaryZoomsBackIn) {
    MakeCar(6); // all level 0, so they merge
    MakeCamera();
    StartStage();
    EXPECT_EQ(Size(), 11.0f);
    car->MergeCarParts(); // 5 wagons: one step less
    ASSERT_EQ(car->GetCarParts().size(), 7u);
    EXPECT_EQ(camera->zoomTarget(), 10.0f);
    FinishZoom();
    EXPECT_EQ(Size(), 10.0f);
}

// --- Zoom routine ---

TEST_F(CameraControllerTest, ZoomBlendsLinearlyOverOneOverZoomSpeedAndEndsOnTheTarget) {
    MakeCar(2);
    MakeCamera([](CameraController& c) { c.zoomPerCarPart = 1; }); // 2 wagons: 9 -> 11, zoomSpeed 2
    LayPath();
    ASSERT_TRUE(host.StepUntil([this] { return Zooming(); }, 10));
    EXPECT_EQ(camera->zoomTarget(), 11.0f);
    EXPECT_EQ(Size(), 9.0f); // the first step stands at the start size
    host.StepFrames(15);
    EXPECT_NEAR(Size(), 10.0f, 1e-4f); // half of 0.5 s
    int frames = 15;
    while (camera->zoomRoutine() && frames < 100) {
        host.Step();
        ++frames;
    }
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 32);
    EXPECT_EQ(Size(), 11.0f);
    EXPECT_EQ(camera->zoomTarget(), std::nullopt);
}

TEST_F(CameraControllerTest, NewTargetDuringAZoomRestartsTheBlendFromTheCurrentSize) {
    MakeCar(1);
    MakeCamera([](CameraController& c) {
        c.zoomPerCarPart = 1;
        c.zoomSpeed = 1; // one second per zoom
    });
    StartStage(); // 9 -> 10
    car->AddNewCarPart(CarController::AUTO_LEVEL);
    host.StepFrames(30);
    const float halfWay = Size();
    ASSERT_NEAR(halfWay, 10.5f, 1e-3f);

    car->AddNewCarPart(CarController::AUTO_LEVEL); // now 12
    EXPECT_EQ(camera->zoomTarget(), 12.0f);
    EXPECT_EQ(Size(), halfWay);
    host.Step();
    // One frame into a fresh one-second blend from where it stood, not a continued one.
    EXPECT_NEAR(Size(), halfWay + (12.0f - halfWay) / 60.0f, 1e-4f);
    const int frames = FinishZoom();
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 61);
    EXPECT_EQ(Size(), 12.0f);
}

TEST_F(CameraControllerTest, TargetReachedMidBlendStopsTheZoomHeadingElsewhere) {
    MakeCar(2);
    MakeCamera([](CameraController& c) {
        c.zoomPerCarPart = 1;
        c.zoomSpeed = 30; // two frames: 9, 10, 11
    });
    LayPath();
    ASSERT_TRUE(host.StepUntil([this] { return Zooming(); }, 10));
    EXPECT_EQ(camera->zoomTarget(), 11.0f);
    host.Step();
    ASSERT_EQ(Size(), 10.0f) << "the test needs the blend to stand on 10 exactly";

    car->MergeCarParts(); // one wagon: the target is 10, where the lens stands
    EXPECT_FALSE(camera->zoomRoutine());
    host.StepFrames(5);
    EXPECT_EQ(Size(), 10.0f);
}

TEST_F(CameraControllerTest, ZoomEndsExactlyOnTheTargetFromAFarStartingSize) {
    MakeCar(1);
    MakeCamera([](CameraController& c) {
        c.zoomPerCarPart = 1;
        c.zoomAmount = 0.3f;
    });
    // From here the plain blend misses 9.3 by rounding at its last step, and would never end.
    lens->SetOrthographicSize(1000.1f);
    StartStage();
    EXPECT_EQ(Size(), 0.3f + 9.0f);
}

TEST_F(CameraControllerTest, BrokenDesignerValuesAreReportedAndTheCameraStaysUsable) {
    LogCapture log;
    MakeCar(7);
    MakeCamera([](CameraController& c) {
        c.zoomPerCarPart = 0;
        c.zoomSpeed = 0;
    });
    StartStage();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "CameraController | zoomPerCarPart is 0, not positive"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "CameraController | zoomSpeed is 0, not positive"));
    EXPECT_EQ(Size(), 9.0f); // no steps at all

    camera->zoomPerCarPart = 3;
    car->AddNewCarPart(CarController::AUTO_LEVEL); // 8 wagons: 11, at once for a zoom speed of 0
    EXPECT_LE(FinishZoom(), 2);
    EXPECT_EQ(Size(), 11.0f);
}

TEST_F(CameraControllerTest, DisabledCameraCatchesUpWithThePartsWhenEnabledAgain) {
    LogCapture log;
    MakeCar(2);
    MakeCamera();
    StartStage();
    EXPECT_EQ(Size(), 9.0f);
    camera->SetEnabled(false);
    car->AddNewCarPart(CarController::AUTO_LEVEL);
    host.StepFrames(3);
    EXPECT_FALSE(camera->zoomRoutine());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    camera->SetEnabled(true);
    EXPECT_EQ(camera->zoomTarget(), 10.0f);
    FinishZoom();
    EXPECT_EQ(Size(), 10.0f);
}

// --- Restoring ---

TEST_F(CameraControllerTest, RestoredLongCarStartsZoomedOutWhicheverStartsFirst) {
    LevelProgressSaver* saver = SceneObject::Create("Saver")->AddComponent<LevelProgressSaver>();
    CarControllerSaveData saved;
    saved.mergelevels = {2, 1, 1, 0, 0, 0, 0};
    ASSERT_TRUE(saver->SaveLevelData(saved, CarController::SAVE_NAME));
    // The camera's start routine goes first, before the car has restored its wagons.
    MakeCamera();
    MakeCar(1);
    host.StepFrames(2);
    StartStage();
    ASSERT_EQ(car->GetCarParts().size(), 9u);
    EXPECT_EQ(Size(), 11.0f); // 7 restored wagons: 2 steps
}

} // namespace
} // namespace game
