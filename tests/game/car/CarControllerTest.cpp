/*
 * Steps a car frame by frame and checks how it speeds up, stops, spaces its parts along the path,
 * adds and merges parts, gains speed upgrades and comes back from a save. Most tests build a
 * CarStage, wait until the car is placed, change the car or press the finger, then step and read
 * the state. The car's first two parts have no merge level, so entry i of a level list belongs to
 * part i + 2. The save tests keep their record in the fixture's folder, where a stage finds it
 * when it loads.
 */
#include "game/car/CarController.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/LogCapture.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/Text.h"
#include "game/car/CarModels.h"
#include "game/persistence/SaveUtility.h"
#include "tests/game/car/CarFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace engine;
using game::CarController;
using game::CarControllerSaveData;
using game::CarPart;
using game::MergeableCarPart;
using game::test::CarStage;
using game::test::CarStageOptions;
using game::test::SmallStage;

namespace {

// One frame at 60 frames a second. The ramp and distance checks multiply by it, so they hold only
// while the host steps by the same amount.
constexpr float DT = 1.0f / 60.0f;

/// The way from path point `behind` forward to path point `ahead` on a loop of `count` points.
float ForwardGap(float behind, float ahead, float count) {
    // A gap across the loop's start is negative here, since std::fmod keeps the sign: from 19 to 1
    // on 20 points, -18 becomes 2.
    float gap = std::fmod(ahead - behind, count);
    return gap < 0 ? gap + count : gap;
}

// --- Driving ---

TEST(CarController, HoldingTheFingerRampsTheSpeedAndReleasingStopsItAtOnce) {
    CarStage s(SmallStage());
    s.WaitUntilPlaced();
    CarController& car = *s.car;
    const float target = car.moveSpeed;
    // The speed gained per frame is a share of the target, so the ramp lasts 1 / acceleration
    // seconds for a slow car and a fast one alike.
    const float step = target * car.acceleration * DT;

    s.PressFinger(); // the touch starts this frame and drives from the next one
    EXPECT_EQ(car.GetCarSpeed(), 0);
    EXPECT_FALSE(car.isMoving);
    const float startPoint = s.path->currentPathPoint();

    s.host.Step();
    EXPECT_TRUE(car.isMoving);
    EXPECT_NEAR(car.GetCarSpeed(), step, 1e-5f);
    s.host.StepFrames(9);
    EXPECT_NEAR(car.GetCarSpeed(), 10 * step, 1e-4f);
    // Full speed 1 / acceleration seconds after the finger went down, whatever the target.
    s.host.StepFrames(18);
    EXPECT_LT(car.GetCarSpeed(), target);
    s.host.StepFrames(3);
    EXPECT_FLOAT_EQ(car.GetCarSpeed(), target);
    s.host.StepFrames(10);
    EXPECT_FLOAT_EQ(car.GetCarSpeed(), target);

    // The head moved by the sum of the frames' speeds: 30 frames of ramp, then full speed.
    float driven = 0;
    // The 41 frames are the 1 + 9 + 18 + 3 + 10 stepped above, so a change there must be repeated
    // in this bound. With a ramp of 30 frames the speeds add up to 15.5 + 11 = 26.5 frames of full
    // speed.
    for (int frame = 1; frame <= 41; ++frame) {
        driven += std::min(static_cast<float>(frame) * step, target) * DT;
    }
    EXPECT_NEAR(ForwardGap(startPoint, s.path->currentPathPoint(), static_cast<float>(s.path->path().size())),
                driven, 0.02f);

    // There is no ramp down: the speed is already 0 when this returns. The place is then compared
    // without a tolerance, because a stopped car must not creep at all.
    s.ReleaseFinger();
    EXPECT_EQ(car.GetCarSpeed(), 0);
    EXPECT_FALSE(car.isMoving);
    const float stoppedAt = s.path->currentPathPoint();
    const Vector3 frontAt = car.GetEnginePos()->position();
    s.host.StepFrames(20);
    EXPECT_EQ(s.path->currentPathPoint(), stoppedAt);
    EXPECT_EQ(car.GetEnginePos()->position(), frontAt);

    // Holding again ramps from 0.
    s.PressFinger();
    s.host.Step();
    EXPECT_NEAR(car.GetCarSpeed(), step, 1e-5f);
}

TEST(CarController, TheEngineSoundStartsWithTheCarAndRevsWhileItDrives) {
    CarStage s(SmallStage(), game::test::SmallCatalog(), CarStageOptions{.withAudio = true});
    s.WaitUntilPlaced();
    const AudioSource* engine = s.audio->GetSource(game::AudioManager::SoundEffectType::EngineIdle);
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_FLOAT_EQ(engine->pitch(), 1.0f);

    // The pitch glides at the car's acceleration: there in 1 / acceleration seconds.
    s.PressFinger();
    s.host.StepFrames(16);
    EXPECT_GT(engine->pitch(), 1.05f);
    EXPECT_LT(engine->pitch(), 1.2f);
    s.host.StepFrames(16);
    EXPECT_NEAR(engine->pitch(), 1.2f, 1e-4f);
    s.ReleaseFinger();
    // Unlike the speed, which drops to 0 at once, the pitch takes as long to come down as it took
    // to rise.
    s.host.StepFrames(32);
    EXPECT_NEAR(engine->pitch(), 1.0f, 1e-4f);
}

TEST(CarController, TheSpeedStatScalesTheTargetButNotTheRampTime) {
    CarStage s(SmallStage());
    s.WaitUntilPlaced();
    s.buffs->OnSpeedClaimed(100); // doubles the speed
    s.PressFinger();
    // The unbuffed car also gets 31 frames to reach full speed, so twice moveSpeed by now shows
    // that the ramp was not stretched.
    s.host.StepFrames(31);
    EXPECT_FLOAT_EQ(s.car->GetCarSpeed(), 2 * s.car->moveSpeed);
}

TEST(CarController, PartsFollowAtTheirSpacingAndFaceTheirTravel) {
    CarStage s(SmallStage());
    s.WaitUntilPlaced();
    s.car->AddNewCarPart(CarController::AUTO_LEVEL);
    s.car->AddNewCarPart(CarController::AUTO_LEVEL);
    s.PressFinger();
    s.host.StepSeconds(3);

    const auto& parts = s.Parts();
    ASSERT_EQ(parts.size(), 5u);
    const float count = static_cast<float>(s.path->path().size());
    for (size_t i = 0; i < parts.size(); ++i) {
        const Vector3 at = parts[i]->transform().position();
        EXPECT_LT(Vector3::Distance(at, s.path->GetCurrentPathPos(static_cast<int32_t>(i))), 1e-4f)
            << "part " << i;
        if (i > 0) {
            // The spacing is measured along the path because a corner shortens the straight line
            // between two parts. The 0.5 in the facing check is the cosine of 60 degrees, the most
            // a part may point away from the one ahead.
            const Vector3 ahead = parts[i - 1]->transform().position();
            EXPECT_NEAR(ForwardGap(s.path->GetPathPoint(at), s.path->GetPathPoint(ahead), count),
                        s.path->pathDelayOffset, 1e-3f)
                << "part " << i;
            // Turned towards the part it follows (a corner between them bends the line a little).
            EXPECT_GT(Vector3::Dot(parts[i]->transform().forward(), (ahead - at).Normalized()), 0.5f)
                << "part " << i;
        }
    }
}

TEST(CarController, PartsStayInPlaceWhenTheRoadIsRebuiltAndFollowTheNewRoad) {
    CarStage s(SmallStage(), game::test::CatalogWithHealth(1e6f));
    s.WaitUntilPlaced();
    s.PressFinger();
    s.host.StepSeconds(1.5);
    s.ReleaseFinger();

    // Two neighbouring breakables beside a straight stretch well behind the tail: the road can take
    // their cells at once (one cell alone would be a dead end).
    const auto& loop = s.roads->roads();
    // The size is copied because loop is a reference, and the check after the rebuild needs the
    // old length.
    const size_t n = loop.size();
    std::vector<game::BreakableObject*> targets;
    for (size_t back = 3; back < n / 2 && targets.empty(); ++back) {
        // Counts back from the tail, round the loop's start if need be. n is added before back is
        // subtracted because size_t cannot go below 0: tail 1, n 20 and back 3 give 18.
        const size_t k = (static_cast<size_t>(s.TailPathPoint()) + n - back) % n;
        const size_t next = (k + 1) % n;
        game::BreakableObject* first = s.BreakableIn(s.LeftOfRoad(k));
        game::BreakableObject* second = s.BreakableIn(s.LeftOfRoad(next));
        if (s.IsStraight(k) && s.IsStraight(next) && first != nullptr && second != nullptr) {
            targets = {first, second};
        }
    }
    ASSERT_EQ(targets.size(), 2u);

    std::vector<Vector3> before;
    for (const auto& part : s.Parts()) {
        before.push_back(part->transform().position());
    }
    // Read before the cells are freed, so that a rebuild is noticed however soon it comes.
    const int32_t generations = s.roads->generationCount();
    for (game::BreakableObject* target : targets) {
        target->DestroyBreakableObject();
    }
    ASSERT_TRUE(s.host.StepUntil([&] { return s.roads->generationCount() > generations; }, 120));
    ASSERT_GT(s.path->path().size(), n);
    s.host.StepFrames(2);
    for (size_t i = 0; i < before.size(); ++i) {
        // World positions are compared, not path points, because the numbering of the points can
        // shift when new cells join the loop.
        EXPECT_LT(Vector3::Distance(s.Parts()[i]->transform().position(), before[i]), 1e-3f) << "part " << i;
    }

    // Driving on, the parts keep their spacing on the new loop.
    s.PressFinger();
    s.host.StepSeconds(4);
    const float count = static_cast<float>(s.path->path().size());
    for (size_t i = 1; i < s.Parts().size(); ++i) {
        const float behind = s.path->GetPathPoint(s.Parts()[i]->transform().position());
        const float ahead = s.path->GetPathPoint(s.Parts()[i - 1]->transform().position());
        EXPECT_NEAR(ForwardGap(behind, ahead, count), s.path->pathDelayOffset, 1e-3f) << "part " << i;
    }
}

TEST(CarController, AutoMoveDrivesWithoutTouchAndForceStopFreezesTheCar) {
    CarStage s(SmallStage());
    s.WaitUntilPlaced();
    s.car->autoMove = true;
    s.host.StepFrames(10);
    EXPECT_GT(s.car->GetCarSpeed(), 0);
    EXPECT_TRUE(s.car->GetIsMoving());

    s.car->ForceToStopCar(true);
    // A forced stop keeps the speed instead of setting it to 0, so both place and speed are stored
    // here and must be unchanged ten frames later.
    const float frozenAt = s.path->currentPathPoint();
    const float frozenSpeed = s.car->GetCarSpeed();
    s.host.StepFrames(10);
    EXPECT_EQ(s.path->currentPathPoint(), frozenAt);
    EXPECT_EQ(s.car->GetCarSpeed(), frozenSpeed);
    EXPECT_FALSE(s.car->isMoving);
    EXPECT_TRUE(s.car->GetIsMoving()); // autoMove keeps the hammers going
    // isMoving is already false, so autoMove alone was holding GetIsMoving at true.
    s.car->autoMove = false;
    EXPECT_FALSE(s.car->GetIsMoving());

    // Released, the car counts as moving until its next update looks at the finger.
    s.car->ForceToStopCar(false);
    EXPECT_TRUE(s.car->isMoving);
    s.host.Step();
    EXPECT_FALSE(s.car->isMoving);
    EXPECT_EQ(s.car->GetCarSpeed(), 0);
}

TEST(CarController, TheSpaceKeyTogglesAutoMoveOnlyInDevelopmentBuilds) {
    for (const bool development : {true, false}) {
        CarStage s(SmallStage(), game::test::SmallCatalog(),
                   CarStageOptions{.developmentBuild = development});
        s.WaitUntilPlaced();
        // The key is down for one frame and then up. autoMove must still be on five frames later,
        // so it is the press that toggles it, not the holding.
        Input::InjectKey(Key::Space, true);
        s.host.Step();
        Input::InjectKey(Key::Space, false);
        s.host.StepFrames(5);
        EXPECT_EQ(s.car->autoMove, development);
        EXPECT_EQ(s.car->GetCarSpeed() > 0, development);
        if (development) {
            Input::InjectKey(Key::Space, true);
            s.host.Step();
            EXPECT_FALSE(s.car->autoMove);
        }
    }
}

TEST(CarController, TheCarWaitsForTheLevelAndThePath) {
    CarStage s(SmallStage(), game::test::SmallCatalog(), CarStageOptions{.startLevel = false});
    EXPECT_FALSE(s.car->partsPlaced());
    s.WaitUntilPlaced();
    // The parts can be placed before the level starts, which lets the two conditions be tested
    // apart: even with autoMove on, the speed stays 0 until StartGame.
    s.car->autoMove = true;
    s.host.StepFrames(10);
    EXPECT_EQ(s.car->GetCarSpeed(), 0); // the level has not started
    s.game->StartGame();
    s.host.StepFrames(2);
    EXPECT_GT(s.car->GetCarSpeed(), 0);
}

// --- Adding and merging ---

struct MergeProbe {
    int merged = 0;

    // The handler holds this pointer and is not removed again, so the probe must stay where it was
    // built and no merge may come after its end.
    explicit MergeProbe(CarController& car) {
        car.CarPartsMergedEvent.Subscribe([this] { ++merged; });
    }
};

TEST(CarController, MergingJoinsTheHighestEqualPairAndKeepsThePathsCountOfParts) {
    CarStage s(SmallStage());
    s.WaitUntilPlaced();
    s.SetLevels({3, 2, 2, 1, 1});
    MergeProbe probe(*s.car);
    // Parts 3 and 4 are the two of level 2. They merge before the pair of level 1 because their
    // level is higher.
    const Ref<CarPart> survivor = s.Parts()[3];
    const Ref<CarPart> merged = s.Parts()[4];

    s.car->MergeCarParts();
    // One call makes one merge: the new 3 stands next to another 3, yet the two join only at the
    // next call.
    EXPECT_EQ(s.Levels(), (std::vector<int32_t>{3, 3, 1, 1}));
    EXPECT_EQ(s.Parts()[3], survivor); // the front of the pair carries on at the new level
    EXPECT_EQ(probe.merged, 1);
    EXPECT_EQ(s.path->CarPartCount(), 6);
    s.host.Step();
    EXPECT_EQ(merged.Get(), nullptr);

    s.car->MergeCarParts();
    EXPECT_EQ(s.Levels(), (std::vector<int32_t>{4, 1, 1}));
    EXPECT_EQ(probe.merged, 2);

    s.car->MergeCarParts();
    EXPECT_EQ(s.Levels(), (std::vector<int32_t>{4, 2}));
    EXPECT_FALSE(s.car->IsCarPartsMergable());
    s.car->MergeCarParts(); // nothing to merge: no event
    EXPECT_EQ(s.Levels(), (std::vector<int32_t>{4, 2}));
    EXPECT_EQ(probe.merged, 3);
}

TEST(CarController, MergeabilityNeedsTwoNeighboursOfOneLevel) {
    CarStage s(SmallStage());
    s.WaitUntilPlaced();
    EXPECT_FALSE(s.car->IsCarPartsMergable()); // a single mergeable part
    s.SetLevels({5, 3, 1});
    EXPECT_FALSE(s.car->IsCarPartsMergable());
    // The new 1 goes behind the 1 at the end, which makes the first pair of equal neighbours.
    s.car->SpawnNewCarPart(1);
    EXPECT_TRUE(s.car->IsCarPartsMergable());
}

// One spawn: the levels from front to back before it, the level asked for (AUTO_LEVEL lets the car
// choose), and the whole list afterwards, which shows both the level given and the place taken.
struct SpawnCase {
    std::vector<int32_t> levels;
    int32_t spawnLevel;
    std::vector<int32_t> expected;
};

TEST(CarController, ANewPartGetsItsLevelFromTheTopAndLastPartsAndGoesBehindItsEquals) {
    // The expected lists run from high to low, so a part's place follows from its level: under a
    // top of 10 the 1 asked for becomes a 3 and lands before the old 1.
    const std::vector<SpawnCase> cases{
        {{9, 0}, CarController::AUTO_LEVEL, {9, 0, 0}}, // top 9 allows 2, the last part caps it at 0
        {{9, 3}, CarController::AUTO_LEVEL, {9, 3, 2}}, // top 9 allows 2, below the last part's 3
        {{3, 3}, CarController::AUTO_LEVEL, {3, 3, 0}}, // below the first threshold
        {{6, 5, 5, 2}, 5, {6, 5, 5, 5, 2}},             // the merge reward: top level - 1
        {{10, 1}, 1, {10, 3, 1}},                       // at least what the top level allows
        {{2, 1}, 4, {4, 2, 1}},                         // a level above all goes to the front
    };
    for (const SpawnCase& c : cases) {
        CarStage s(SmallStage());
        s.WaitUntilPlaced();
        s.SetLevels(c.levels);
        MergeableCarPart* part = s.car->SpawnNewCarPart(c.spawnLevel);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(s.Levels(), c.expected)
            << "spawn " << c.spawnLevel << " after " << ::testing::PrintToString(c.levels);
        // This compares with the level of the returned part, not with the smallest number in the
        // list: the fourth case asks for 5 while its list ends in 2.
        EXPECT_EQ(s.car->GetLowestLevel(), part->GetMergeLevel());
    }
}

TEST(CarController, AddingAPartAnnouncesItAndShowsTheEffectForASecond) {
    CarStage s(SmallStage());
    s.WaitUntilPlaced();
    int added = 0;
    s.car->NewCarPartAddedEvent.Subscribe([&] { ++added; });
    s.car->AddNewCarPart(CarController::AUTO_LEVEL);
    EXPECT_EQ(added, 1);
    ASSERT_EQ(s.Parts().size(), 4u);
    const Transform& newPart = s.Parts()[3]->transform();
    const Transform* effect = newPart.Find("CarAddEffect");
    ASSERT_NE(effect, nullptr);
    // The Ref reads as null once the object is gone. The plain effect pointer must not be used
    // after the wait below.
    const Ref<SceneObject> effectObject(&effect->sceneObject());
    s.host.StepSeconds(0.9);
    EXPECT_NE(effectObject.Get(), nullptr);
    s.host.StepSeconds(0.2);
    EXPECT_EQ(effectObject.Get(), nullptr);

    // Spawning alone raises nothing.
    s.car->SpawnNewCarPart(CarController::AUTO_LEVEL);
    EXPECT_EQ(added, 1);
}

TEST(CarController, ACarPartBuffAddsItsPartsAtTheCarsOwnLevel) {
    CarStage s(SmallStage());
    s.WaitUntilPlaced();
    s.buffs->carPartAddAmount = 2;
    s.buffs->OnCarPartClaimed();
    // The two added parts take level 0 like the one already there; with the two leading parts that
    // makes the five counted for the path.
    EXPECT_EQ(s.Levels(), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(s.path->CarPartCount(), 5);
}

TEST(CarController, TheCarCountsItsPartsForThePathAndAgainstItsLimit) {
    CarStage s(SmallStage());
    s.WaitUntilPlaced();
    s.car->maxCarParts = 4;
    EXPECT_TRUE(s.car->IsNewCarPartAddable());
    s.car->AddNewCarPart(CarController::AUTO_LEVEL);
    EXPECT_FALSE(s.car->IsNewCarPartAddable());
    EXPECT_EQ(s.path->CarPartCount(), 4);
    s.car->AddNewCarPart(CarController::AUTO_LEVEL); // the caller asks first; the car does not refuse
    EXPECT_EQ(s.Parts().size(), 5u);
}

// --- Looks ---

TEST(MergeableCarPart, ALevelShowsItsLookWrappingRoundAndItsNumberFromOne) {
    HeadlessHost host;
    SceneObject* root = SceneObject::Create("Part");
    std::vector<Ref<SceneObject>> looks;
    for (int i = 0; i < 4; ++i) {
        looks.emplace_back(SceneObject::Create("Look" + std::to_string(i), &root->transform()));
    }
    SceneObject* labelObject = SceneObject::Create("Label", &root->transform());
    auto* label = labelObject->AddComponent<Text>();
    auto* part = root->AddComponent<MergeableCarPart>(nullptr, looks, label, 2);
    EXPECT_TRUE(looks[2]->activeSelf()); // the designer's start level is shown from the start
    EXPECT_EQ(label->text(), "3");
    int changes = 0;
    part->MergeLevelChangedEvent.Subscribe([&] { ++changes; });

    // The look is the level modulo 4, so 7 shows look 3 and 4 shows look 0. Negative levels must
    // wrap too: in C++ -1 % 4 is -1, which is no valid index, while the expected look is 3. The
    // label is the level plus 1.
    for (const auto& [level, look, text] :
         {std::tuple{7, 3, "8"}, std::tuple{0, 0, "1"}, std::tuple{4, 0, "5"}, std::tuple{-1, 3, "0"}}) {
        part->SetMergeLevel(level);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(looks[static_cast<size_t>(i)]->activeSelf(), i == look)
                << "level " << level << " look " << i;
        }
        EXPECT_EQ(label->text(), text);
        EXPECT_EQ(part->GetMergeLevel(), level);
    }
    // The handler was added after the part was created, so the start level is not counted, only
    // the four SetMergeLevel calls.
    EXPECT_EQ(changes, 4);
}

TEST(MergeableCarPart, DamageTriplesPerLevel) {
    // The damage is 3 to the power of the level, so level 0 still deals 1 and level 5 deals 243.
    for (const auto& [level, damage] :
         {std::pair{0, 1.0f}, std::pair{1, 3.0f}, std::pair{2, 9.0f}, std::pair{5, 243.0f}}) {
        EXPECT_FLOAT_EQ(MergeableCarPart::GetDamageValue(level), damage);
    }
}

// --- Speed ---

TEST(CarController, SpeedUpgradesAddAShrinkingSeries) {
    CarStage s(SmallStage());
    s.WaitUntilPlaced();
    CarController& car = *s.car;
    const float base = car.moveSpeed;
    // An upgrade at counter m adds 0.9^m / 3, and m starts at 1: first 0.3, then 0.27, then 0.243.
    car.AddSpeedUpgrade();
    EXPECT_NEAR(car.moveSpeed - base, 0.3f, 1e-5f);
    car.AddSpeedUpgrade();
    EXPECT_NEAR(car.moveSpeed - base, 0.57f, 1e-5f);
    car.AddSpeedUpgrade();
    EXPECT_NEAR(car.moveSpeed - base, 0.813f, 1e-5f);
    EXPECT_EQ(car.GetMoveSpeedMultiplier(), 4);
    // The terms from m = 1 onwards approach 0.3 / (1 - 0.9) = 3, a ceiling that no number of
    // upgrades reaches; the 23 made here give about 2.73.
    for (int i = 0; i < 20; ++i) {
        car.AddSpeedUpgrade();
    }
    EXPECT_LT(car.moveSpeed - base, 3.0f);
}

TEST(CarController, ModifyingTheSpeedCounterAddsWholeTermsAndNeverSlowsTheCar) {
    CarStage s(SmallStage());
    s.WaitUntilPlaced();
    CarController& car = *s.car;
    const float base = car.moveSpeed;
    // The counter moves by the exact amount, but the speed grows by whole terms, so a half still
    // earns a full one.
    car.ModifyMoveSpeedMultiplier(0.5f); // one term from m = 1
    EXPECT_NEAR(car.moveSpeed - base, 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(car.GetMoveSpeedMultiplier(), 1.5f);
    // Lowering the counter leaves the speed already gained. Later terms are worked out from the
    // lower counter, so the next one is a full 1 / 3 again.
    car.ModifyMoveSpeedMultiplier(-1.5f);
    EXPECT_NEAR(car.moveSpeed - base, 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(car.GetMoveSpeedMultiplier(), 0.0f);
    car.ModifyMoveSpeedMultiplier(2); // m = 0: 0.9^0 / 3 + 0.9^1 / 3
    EXPECT_NEAR(car.moveSpeed - base, 0.3f + (1 + 0.9f) / 3, 1e-5f);

    LogCapture log;
    // NaN is turned down with one logged error, and the counter keeps its 2.
    car.ModifyMoveSpeedMultiplier(std::nanf(""));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_FLOAT_EQ(car.GetMoveSpeedMultiplier(), 2.0f);
}

// --- Saving ---

struct SavedCar : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so no record passes from one test to another.
    // As a member, the folder also outlives the stages built in a test body.
    test::TempFolder folder;

    CarStageOptions Options() const { return {.dataFolder = folder.Path()}; }
    std::string SaveFile() const { return folder.Path() + "/LevelProgressSave_CarController.pelko"; }
    // Call this before building the stage, or the car may already have read or replaced the
    // record. The stream closes at the end of the function, which writes the text out.
    void Plant(const std::string& text) const {
        std::ofstream out(SaveFile(), std::ios::trunc);
        out << text;
    }
};

TEST_F(SavedCar, ARestoredCarComesBackWithItsSpeedLevelsAndPlace) {
    std::vector<int32_t> levels;
    float speed = 0;
    Vector3 front;
    {
        // The first stage lives in a block of its own, so it is gone before the second one loads
        // from the same folder.
        CarStage s(SmallStage(), game::test::SmallCatalog(), Options());
        s.WaitUntilPlaced();
        s.car->AddNewCarPart(3);
        s.car->AddNewCarPart(CarController::AUTO_LEVEL);
        s.car->AddNewCarPart(CarController::AUTO_LEVEL);
        // The levels are {3, 0, 0, 0} at this point; the merge turns the first two zeros into a 1,
        // which gives {3, 1, 0}.
        s.car->MergeCarParts();
        s.car->AddSpeedUpgrade();
        s.car->AddSpeedUpgrade();
        s.PressFinger();
        s.host.StepSeconds(1);
        s.ReleaseFinger();
        s.host.StepSeconds(1.5); // the path's place is flushed within a second
        levels = s.Levels();
        speed = s.car->moveSpeed;
        front = s.car->GetEnginePos()->position();
        EXPECT_EQ(levels, (std::vector<int32_t>{3, 1, 0}));
    }
    CarStage s(SmallStage(), game::test::SmallCatalog(), Options());
    // Read before the wait, after which the saved upgrades are in the speed: a counter of 3 stands
    // for two upgrades, 0.3 + 0.27 = 0.57.
    const float base = s.car->moveSpeed;
    s.WaitUntilPlaced();
    EXPECT_EQ(s.Levels(), levels);
    EXPECT_FLOAT_EQ(s.car->GetMoveSpeedMultiplier(), 3);
    EXPECT_NEAR(s.car->moveSpeed, speed, 1e-5f);
    EXPECT_NEAR(s.car->moveSpeed - base, 0.57f, 1e-5f);
    EXPECT_LT(Vector3::Distance(s.car->GetEnginePos()->position(), front), 1e-3f);
    for (size_t i = 0; i < s.Parts().size(); ++i) {
        EXPECT_LT(Vector3::Distance(s.Parts()[i]->transform().position(),
                                    s.path->GetCurrentPathPos(static_cast<int32_t>(i))),
                  1e-4f);
    }
}

TEST_F(SavedCar, AFirstStartWritesTheDefaultRecord) {
    CarStage s(SmallStage(), game::test::SmallCatalog(), Options());
    s.WaitUntilPlaced();
    // No record was planted, so this one was written by the car itself. The name is given without
    // folder and extension.
    const std::optional<CarControllerSaveData> saved =
        game::SaveUtility::LoadFromDisk<CarControllerSaveData>("LevelProgressSave_CarController");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, CarControllerSaveData{});
    EXPECT_EQ(saved->mergelevels, (std::vector<int32_t>{0}));
}

TEST_F(SavedCar, ADamagedRecordIsReportedAndTheCarStartsAfresh) {
    // The text breaks off inside the list. The multiplier of 3 stands before the break, yet the
    // car starts with 1, so a damaged record is dropped as a whole.
    Plant("{\"speedMultiplier\": 3, \"mergelevels\": [2, 1");
    LogCapture log;
    CarStage s(SmallStage(), game::test::SmallCatalog(), Options());
    s.WaitUntilPlaced();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "LoadFromDisk errored out: "));
    EXPECT_EQ(s.Levels(), (std::vector<int32_t>{0}));
    EXPECT_EQ(s.car->GetMoveSpeedMultiplier(), 1);
    // The broken file is replaced by a good one.
    EXPECT_TRUE(game::SaveUtility::LoadFromDisk<CarControllerSaveData>("LevelProgressSave_CarController"));
}

TEST_F(SavedCar, LevelsOutOfOrderAreRepairedWithAWarning) {
    Plant(R"({"speedMultiplier": 1, "mergelevels": [1, 3, -2]})");
    // The capture must be open before the stage is built, or messages logged while loading would
    // be missed.
    LogCapture log;
    CarStage s(SmallStage(), game::test::SmallCatalog(), Options());
    s.WaitUntilPlaced();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "CarController | the saved merge levels [1, 3, -2]"));
    // The levels are sorted from high to low and the negative one is lifted to 0, so the car keeps
    // three mergeable parts.
    EXPECT_EQ(s.Levels(), (std::vector<int32_t>{3, 1, 0}));
}

TEST_F(SavedCar, ASavedCounterOfOneAddsNoSpeed) {
    Plant(R"({"speedMultiplier": 1, "mergelevels": [0]})");
    CarStage s(SmallStage(), game::test::SmallCatalog(), Options());
    // The counter starts at 1, so a saved 1 stands for no upgrades and the speed must match
    // exactly after loading.
    const float base = s.car->moveSpeed;
    s.WaitUntilPlaced();
    EXPECT_EQ(s.car->moveSpeed, base);
}

} // namespace
