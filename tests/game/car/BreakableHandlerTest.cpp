/*
 * Drives a simulated car round a loop of road lined with breakable houses and checks what its
 * hammers do to them: damage per pass, events, hit sound, arm movement, spin, and the change of
 * hammer after a merge. Most tests build a stage whose houses have huge health, wait until the car
 * is placed, set the hammer levels and let a Drive carry the front past a chosen house. Damage is
 * then read from the house itself. The wait comes first because the tests then use the path, the
 * parts and the road.
 */
#include "game/car/BreakableHandler.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics.h"
#include "game/car/HammerIdentifier.h"
#include "tests/game/car/CarFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace engine;
using game::BreakableHandler;
using game::BreakableObject;
using game::CarController;
using game::HammerIdentifier;
using game::StageDef;
using game::test::CarStage;
using game::test::CarStageOptions;
using game::test::CatalogWithHealth;

namespace {

/// Two rings of houses round a 6 x 6 centre: the first loop has 20 cells, long enough for a car of seven
/// parts to pass a house before its front comes round to it again.
StageDef WideStage() {
    std::vector<std::string> map(10, std::string(10, 'A'));
    for (size_t row = 2; row < 8; ++row) {
        map[row] = "AA......AA";
    }
    return {.name = "Wide",
            .theme = game::DebrisSet::Plain,
            .gridSide = 10,
            .centreSide = 6,
            .legend = {{"A", "house_blue"}},
            .map = std::move(map),
            .levelGridData = {.name = "Wide_LayerData", .gridLayerData = {{1, 1.0f, 1.0f}, {2, 1.0f, 1.0f}}}};
}

// std::fmod keeps the sign of the difference, so a gap across the start of the loop comes out
// negative and needs one more count: from 18 to 3 on 20 points, -15 becomes 5.
float ForwardGap(float behind, float ahead, float count) {
    float gap = std::fmod(ahead - behind, count);
    return gap < 0 ? gap + count : gap;
}

/// Drives the car by itself and follows how far its front has gone.
struct Drive {
    CarStage& s;
    float travelled = 0;
    float last;

    // Takes the present path point as the zero of travelled, so build it only after the car has
    // been placed.
    explicit Drive(CarStage& stage) : s(stage), last(stage.path->currentPathPoint()) {
        s.car->autoMove = true;
    }

    void Step() {
        s.host.Step();
        const float now = s.path->currentPathPoint();
        travelled += ForwardGap(last, now, static_cast<float>(s.path->path().size()));
        last = now;
    }
    /// Drives until the front has gone `distance` in all.
    void Until(float distance) {
        // The distance is the total since the Drive was built, not an extra stretch, so a second
        // call must pass a larger total. The frame cap turns a stuck car into a failure instead of
        // an endless loop.
        for (int frame = 0; frame < 20000 && travelled < distance; ++frame) {
            Step();
        }
        ASSERT_GE(travelled, distance);
    }
};

/// A straight road entry at least two cells ahead of the front with a standing house on its left.
size_t StraightEntryWithHouse(const CarStage& s) {
    const size_t n = s.roads->roads().size();
    // Stopping at half the loop leaves room for the tail to pass the house before the front
    // returns; with 20 entries k runs from 2 to 9.
    for (size_t k = 2; k < n / 2; ++k) {
        const BreakableObject* house = s.BreakableIn(s.LeftOfRoad(k));
        if (s.IsStraight(k) && house != nullptr && house->IsValidTarget()) {
            return k;
        }
    }
    ADD_FAILURE() << "no straight road entry with a house beside it";
    return 0;
}

struct PassCase {
    std::string name;
    std::vector<int32_t> levels;
    float moveSpeed;
    bool damageBuff;
    float perPass;
};

TEST(BreakableHandler, EachPartHitsEachBreakableOncePerPass) {
    // perPass adds up 3 to the power of each part's level, so {2, 1, 0} gives 9 + 3 + 1 = 13 and
    // five level-2 parts give 5 * 9 = 45; the buffed case expects three times that.
    const std::vector<PassCase> cases{
        {"three levels", {2, 1, 0}, 3, false, 9 + 3 + 1},
        {"five level-2 parts", {2, 2, 2, 2, 2}, 3, false, 45},
        {"five level-2 parts with a damage buff", {2, 2, 2, 2, 2}, 3, true, 135},
        // A frame covers more than one probe interval; every mark passed is probed.
        {"a fast car", {0, 0, 0}, 50, false, 3},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A health of one million keeps the house standing through both passes, so its damage can
        // add up.
        CarStage s(WideStage(), CatalogWithHealth(1e6f));
        s.WaitUntilPlaced();
        s.SetLevels(c.levels);
        s.car->moveSpeed = c.moveSpeed;
        if (c.damageBuff) {
            s.buffs->OnDamageClaimed(1000);
        }
        const size_t k = StraightEntryWithHouse(s);
        BreakableObject* house = s.BreakableIn(s.LeftOfRoad(k));
        int hits = 0;
        int recorded = 0;
        house->HitTakenEvent.Subscribe([&] { ++hits; });
        s.grid->BreakablebjectHitEvent.Subscribe([&](BreakableObject* hit) { recorded += hit == house; });

        const float n = static_cast<float>(s.path->path().size());
        // The spacing counts once per gap, and seven parts have six gaps. With the front this far
        // beyond the house the last part is level with it; the 2.5 points added below let it get
        // past.
        const float carLength = s.path->pathDelayOffset * static_cast<float>(s.Parts().size() - 1);
        const float toHouse = ForwardGap(s.path->currentPathPoint(), static_cast<float>(k), n);
        ASSERT_LT(toHouse + carLength + 2.5f, n - 1.5f) << "the front would reach the house again";

        Drive drive(s);
        drive.Until(toHouse + carLength + 2.5f); // the whole car has passed the house once
        EXPECT_FLOAT_EQ(house->takenDamageAmount, c.perPass);
        EXPECT_EQ(hits, static_cast<int>(c.levels.size()));
        EXPECT_EQ(recorded, hits);

        // One more n in the total brings the car to the same spot a lap later, so the damage and
        // the hit count should be exactly double.
        drive.Until(toHouse + carLength + 2.5f + n); // and once more, a lap later
        EXPECT_FLOAT_EQ(house->takenDamageAmount, 2 * c.perPass);
        EXPECT_EQ(hits, 2 * static_cast<int>(c.levels.size()));
    }
}

TEST(BreakableHandler, AHitThatDestroysTheBreakableIsNotRecordedAsAHit) {
    CarStage s(WideStage(), CatalogWithHealth(1e6f));
    s.WaitUntilPlaced();
    const size_t k = StraightEntryWithHouse(s);
    BreakableObject* house = s.BreakableIn(s.LeftOfRoad(k));
    house->maxHealth = 0.5f; // one blow of a level-0 hammer
    // The blow may free the house, so a Ref tells whether it still exists. The cell is fetched
    // beforehand because the destroyed event names the cell, not the house.
    const Ref<BreakableObject> houseRef(house);
    game::GridCell* cell = house->GetOwnerCell();
    int recorded = 0;
    int destroyed = 0;
    int hits = 0;
    house->HitTakenEvent.Subscribe([&] { ++hits; });
    s.grid->BreakablebjectHitEvent.Subscribe([&](BreakableObject* hit) { recorded += hit == house; });
    s.grid->BreakableObjectDestroyedEvent.Subscribe([&](game::GridCell* gone) { destroyed += gone == cell; });

    Drive drive(s);
    drive.Until(static_cast<float>(k) + 3);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(destroyed, 1);
    // The road takes the freed cell, and the breakable goes with it.
    EXPECT_TRUE(!houseRef || !houseRef->IsValidTarget());
    EXPECT_EQ(recorded, 0);
}

TEST(BreakableHandler, OnlyTheLeadPartsHitsPlayTheHitSound) {
    CarStage s(WideStage(), CatalogWithHealth(1e6f), CarStageOptions{.withAudio = true});
    s.WaitUntilPlaced();
    s.SetLevels({0, 0, 0});
    // The levels begin at part 2, behind two parts without one, so this is the foremost hammer.
    auto* lead = dynamic_cast<BreakableHandler*>(s.Parts()[2].Get());
    lead->hitLayers = 0; // the lead part hits nothing; the two behind it still do
    const size_t k = StraightEntryWithHouse(s);
    BreakableObject* house = s.BreakableIn(s.LeftOfRoad(k));

    Drive drive(s);
    drive.Until(static_cast<float>(k) + 6.5f);
    // Two level-0 parts deal 1 each, and the sound time stays at its starting value of minus
    // infinity.
    EXPECT_FLOAT_EQ(house->takenDamageAmount, 2);
    EXPECT_EQ(s.audio->lastHitSoundPlayTime, -std::numeric_limits<float>::infinity());

    lead->hitLayers = Physics::AllLayers;
    // Another 20 points are one lap of this stage. The lead part hits again, so three parts add 3
    // to the earlier 2.
    drive.Until(static_cast<float>(k) + 6.5f + 20);
    EXPECT_FLOAT_EQ(house->takenDamageAmount, 5);
    EXPECT_GT(s.audio->lastHitSoundPlayTime, 0);
}

TEST(BreakableHandler, ArmsSwingOutWhileDrivingAndInWhenTheCarStops) {
    CarStage s(WideStage(), CatalogWithHealth(1e6f));
    s.WaitUntilPlaced();
    s.SetLevels({1, 0});
    s.host.Step(); // the new part starts
    std::vector<BreakableHandler*> hammers;
    for (size_t i = 2; i < s.Parts().size(); ++i) {
        hammers.push_back(dynamic_cast<BreakableHandler*>(s.Parts()[i].Get()));
    }
    const auto armX = [](const BreakableHandler* h) {
        return h->hammerHolder()->transform().localPosition().x;
    };
    for (const BreakableHandler* h : hammers) {
        EXPECT_FALSE(h->hammerState());
        EXPECT_FLOAT_EQ(armX(h), BreakableHandler::HAMMER_IN_X);
    }

    s.PressFinger();
    s.host.Step();
    for (const BreakableHandler* h : hammers) {
        EXPECT_TRUE(h->hammerState());
    }
    // hammerState changes at once, but the arm needs HAMMER_MOVE_SECONDS to slide; the extra 0.05
    // seconds make sure it has arrived.
    s.host.StepSeconds(BreakableHandler::HAMMER_MOVE_SECONDS + 0.05);
    for (const BreakableHandler* h : hammers) {
        EXPECT_FLOAT_EQ(armX(h), BreakableHandler::HAMMER_OUT_X);
    }
    s.host.StepSeconds(3);

    // Taken while the car still drives, so a blow dealt during the stop or while the arms swing in
    // would show as a difference. The raw pointers are read again later, which needs the houses to
    // survive.
    std::map<const BreakableObject*, float> damage;
    for (const auto& cell : s.objects.cells) {
        if (const auto* b = dynamic_cast<const BreakableObject*>(cell->GetCellElement())) {
            damage[b] = b->takenDamageAmount;
        }
    }
    s.ReleaseFinger();
    for (const BreakableHandler* h : hammers) {
        EXPECT_FALSE(h->hammerState());
    }
    s.host.StepSeconds(BreakableHandler::HAMMER_MOVE_SECONDS + 0.05);
    for (const BreakableHandler* h : hammers) {
        EXPECT_FLOAT_EQ(armX(h), BreakableHandler::HAMMER_IN_X);
    }
    s.host.StepSeconds(1);
    for (const auto& [b, before] : damage) {
        EXPECT_EQ(b->takenDamageAmount, before) << "a standing car hit something";
    }
}

TEST(BreakableHandler, TheHammerSpinsFasterWithEachSpeedUpgrade) {
    CarStage s(WideStage(), CatalogWithHealth(1e6f));
    s.WaitUntilPlaced();
    auto* part = dynamic_cast<BreakableHandler*>(s.Parts()[2].Get());
    Drive drive(s);
    drive.Step();
    const auto spinOfOneFrame = [&] {
        const Quaternion before = part->hammer()->transform().localRotation();
        drive.Step();
        return Quaternion::Angle(before, part->hammer()->transform().localRotation());
    };
    // The factors fit 1 + counter / 10, with the car's speed counter at 1 and, after the upgrade,
    // at 2. Dividing by 60 leaves one frame's share of rotSpeed.
    EXPECT_NEAR(spinOfOneFrame(), 1.1f * part->rotSpeed / 60, 0.01f);
    s.car->AddSpeedUpgrade();
    EXPECT_NEAR(spinOfOneFrame(), 1.2f * part->rotSpeed / 60, 0.01f);
}

TEST(BreakableHandler, AMergeSwitchesToTheHammerAndDamageOfTheNewLook) {
    CarStage s(WideStage(), CatalogWithHealth(1e6f));
    s.WaitUntilPlaced();
    s.SetLevels({1, 1});
    // This pointer stays good across the merge because the front part of a pair survives and takes
    // the higher level: 3 damage at level 1, 9 at level 2.
    auto* part = dynamic_cast<BreakableHandler*>(s.Parts()[2].Get());
    EXPECT_FLOAT_EQ(part->damage, 3);
    s.car->MergeCarParts();
    ASSERT_EQ(s.Levels(), (std::vector<int32_t>{2}));
    EXPECT_FLOAT_EQ(part->damage, 9);
    const auto* identifier = part->looks()[2]->GetComponentInChildren<HammerIdentifier>();
    ASSERT_NE(identifier, nullptr);
    EXPECT_EQ(part->hammerHolder(), &identifier->sceneObject());
    EXPECT_EQ(part->hammer(), identifier->hammer.Get());
    EXPECT_EQ(part->hammer(), &identifier->transform().GetChild(0)->sceneObject());
}

TEST(BreakableHandler, AddingAPartWhileDrivingHitsNothingAwayFromTheCar) {
    CarStage s(WideStage(), CatalogWithHealth(1e6f));
    s.WaitUntilPlaced();
    s.SetLevels({0, 0, 0});
    Drive drive(s);
    drive.Until(6);

    std::map<const BreakableObject*, float> damage;
    for (const auto& cell : s.objects.cells) {
        if (const auto* b = dynamic_cast<const BreakableObject*>(cell->GetCellElement())) {
            damage[b] = b->takenDamageAmount;
        }
    }
    // A top-level part goes in at index 2; every part behind it moves back one place.
    s.car->SpawnNewCarPart(5);
    drive.Step();
    drive.Step();
    for (const auto& [b, before] : damage) {
        float nearest = std::numeric_limits<float>::infinity();
        for (const auto& part : s.Parts()) {
            nearest =
                std::min(nearest, Vector3::Distance(part->transform().position(), b->transform().position()));
        }
        // Houses within 3 units may rightly be struck by the moving car, so only those farther
        // from the nearest part must keep their old damage.
        if (nearest > 3) {
            EXPECT_EQ(b->takenDamageAmount, before) << "a breakable far from the car was hit";
        }
    }
}

TEST(HammerIdentifier, TheHammerIsTheArmsFirstChild) {
    HeadlessHost host;
    SceneObject* arm = SceneObject::Create("Arm");
    SceneObject* head = SceneObject::Create("Head", &arm->transform());
    SceneObject::Create("Other", &arm->transform());
    // The children are created before the component, because its hammer is read right after
    // AddComponent with no frame in between. An arm without children leaves it null.
    auto* identifier = arm->AddComponent<HammerIdentifier>();
    EXPECT_EQ(identifier->hammer.Get(), head);
    auto* bare = SceneObject::Create("Bare")->AddComponent<HammerIdentifier>();
    EXPECT_EQ(bare->hammer.Get(), nullptr);
}

} // namespace
