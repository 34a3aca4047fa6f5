/*
 * Checks how a BreakableObject reacts to damage: TakeDamage adds to the damage taken, throws the
 * collectables newly earned, shows the stage reached, and on reaching the health hides the model
 * and switches the collider off. SetTakenDamage restores the same state without throwing anything.
 * PaymentProbes records the drops, so the tests read amounts, prices and target roads from there.
 * Most tests build a lone object through Make; the grid tests build a whole stage, because cells,
 * roads and the destroyed event need a GridManager. The last group covers the flash, the break
 * particle and the turning of models.
 */
#include "game/demolition/BreakableObject.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/log/LogCapture.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "game/demolition/BreakableFactory.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridManager.h"
#include "game/roads/RoadElement.h"
#include "game/toolkit/PelkoMaterialOverrider.h"
#include "tests/game/grid/GridManagerFixture.h"
#include "tests/game/scenes/StageFixtures.h"
#include "tests/support/PaymentProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using namespace engine;
using game::BreakableKindDef;
using game::BreakableObject;
using game::CollectableMeshType;
using game::GridCell;
using game::RoadElement;

namespace {

using game::test::Drop;

/// Health 150, 10 collectables of price 3, four stages.
BreakableKindDef Tower() {
    return {.id = "tower",
            .maxHealth = 150,
            .collectableAmount = 10,
            .collectablePrice = 3,
            .collectableType = CollectableMeshType::Set4_Building3,
            .damageStages = 4};
}

/// The yaw of the model about the vertical axis, in degrees within [0, 360).
float YawOf(const BreakableObject& breakable) {
    const Vector3 forward = breakable.model->localRotation() * Vector3::Forward();
    const float degrees = std::atan2(forward.x, forward.z) * Mathf::Rad2Deg;
    // Adding 360 brings negative angles into range, so -90 becomes 270. The extra 0.001 is added
    // before the wrap and removed after it, so that a yaw of -0.0005 left by rounding stays next
    // to 0 and does not jump to 359.9995.
    return std::fmod(degrees + 360.0f + 0.001f, 360.0f) - 0.001f;
}

// Members are built in order of declaration: the host must exist before the probes, which live on
// scene objects, and drops refers to the list inside the probes.
struct BreakableObjectTest : ::testing::Test {
    HeadlessHost host;
    game::test::PaymentProbes probes;
    std::vector<Drop>& drops = probes.drops->drops;

    /// A breakable of the kind on its own (no cell, no grid), started.
    BreakableObject& Make(const BreakableKindDef& kind, Vector3 position = {}) {
        SceneObject* object = SceneObject::Create(kind.id);
        // Placed before the breakable is added, because a kind that turns towards the centre works
        // out its turn from the position.
        object->transform().SetPosition(position);
        BreakableObject& made = *game::AddBreakableObject(*object, kind);
        host.Step();
        return made;
    }

    /// The index of the one stage shown, or -1 when none or several are.
    static int ShownStage(const BreakableObject& breakable) {
        int shown = -1;
        for (size_t i = 0; i < breakable.parts.size(); ++i) {
            if (breakable.parts[i]->activeSelf()) {
                if (shown >= 0) {
                    // A second active stage is reported like none at all, so a stage left switched
                    // on by mistake fails the comparison with the expected index.
                    return -1;
                }
                shown = static_cast<int>(i);
            }
        }
        return shown;
    }

    std::vector<int32_t> DropAmounts() const {
        std::vector<int32_t> amounts;
        for (const Drop& drop : drops) {
            amounts.push_back(drop.amount);
        }
        return amounts;
    }
};

// --- Damage, stages and collectables ---

TEST_F(BreakableObjectTest, SixHitsOf27GiveTheCollectablesAndStagesOfTheirThresholds) {
    BreakableObject& tower = Make(Tower());
    int hitEvents = 0;
    tower.HitTakenEvent.Subscribe([&] { ++hitEvents; });
    // One collectable is earned per 15 damage (150 / 10). The third hit brings the damage to 81:
    // 81 / 15 is 5.4, so 5 are earned, 2 more than the 3 at 54, and 81 / 37.5 is 2.16, so stage 2
    // shows. The sixth reaches 162, where the total is held at 10 and one last piece drops.
    struct Expected {
        int32_t drop;
        int32_t collectables;
        int32_t stage;
    };
    // Stage thresholds 37.5, 75 and 112.5; a damage equal to a collectable threshold (135) counts.
    const Expected expected[] = {{1, 1, 0}, {2, 3, 1}, {2, 5, 2}, {2, 7, 2}, {2, 9, 3}, {1, 10, 3}};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i + 1);
        tower.TakeDamage(27, nullptr);
        ASSERT_EQ(drops.size(), i + 1);
        EXPECT_EQ(drops.back().amount, expected[i].drop);
        EXPECT_EQ(tower.collectableCount(), expected[i].collectables);
        EXPECT_EQ(tower.pieceCount(), expected[i].stage);
        EXPECT_EQ(ShownStage(tower), expected[i].stage);
        EXPECT_EQ(tower.IsValidTarget(), i < 5);
    }
    EXPECT_EQ(hitEvents, 6);
    EXPECT_FALSE(tower.coll()->enabled());
    // Destruction sets the damage to the health plus one, not to the 162 actually dealt.
    EXPECT_FLOAT_EQ(tower.takenDamageAmount, 151);
    EXPECT_FALSE(tower.model->sceneObject().activeSelf());
    EXPECT_FALSE(tower.ground->activeSelf());
    // The pieces are of the kind and its price, thrown from half a unit above the object.
    EXPECT_EQ(drops.front().type, CollectableMeshType::Set4_Building3);
    EXPECT_EQ(drops.front().price, 3);
    EXPECT_EQ(drops.front().spawnPos, (Vector3{0, 0.5f, 0}));
}

// A single hit may cross several thresholds. 243 / 15 would be 16, but the total is held at 10,
// and these come as one drop of 10, not one drop per stage. The stages between are skipped and
// only the last is shown.
TEST_F(BreakableObjectTest, OneHitOf243GivesEverythingShowsTheLastStageAndDestroys) {
    BreakableObject& tower = Make(Tower());
    tower.TakeDamage(243, nullptr);
    EXPECT_EQ(DropAmounts(), std::vector<int32_t>{10});
    EXPECT_EQ(tower.pieceCount(), 3);
    EXPECT_EQ(ShownStage(tower), 3);
    EXPECT_FALSE(tower.IsValidTarget());
    EXPECT_FALSE(tower.coll()->enabled());
}

TEST_F(BreakableObjectTest, HitsOnADestroyedOrExhaustedObjectGiveNothing) {
    BreakableObject& tower = Make(Tower());
    int hitEvents = 0;
    tower.HitTakenEvent.Subscribe([&] { ++hitEvents; });
    // Damage restored up to the health leaves the collider on: the next hit only destroys.
    tower.SetTakenDamage(150);
    EXPECT_TRUE(tower.coll()->enabled());
    tower.TakeDamage(10, nullptr);
    EXPECT_FALSE(tower.coll()->enabled());
    tower.TakeDamage(10, nullptr);
    EXPECT_TRUE(drops.empty());
    // Neither hit counts as taken: the first finds the health already used up, the second finds
    // the object destroyed.
    EXPECT_EQ(hitEvents, 0);
}

TEST_F(BreakableObjectTest, RestoredDamageShowsItsStageAndCountsItsCollectablesWithoutThrowingThem) {
    BreakableObject& tower = Make(Tower());
    // 80 / 15 is 5.3 and 80 / 37.5 is 2.1, hence 5 collectables and stage 2. The 5 are counted as
    // given, so the next hit does not pay them again.
    tower.SetTakenDamage(80);
    EXPECT_EQ(tower.pieceCount(), 2);
    EXPECT_EQ(ShownStage(tower), 2);
    EXPECT_EQ(tower.collectableCount(), 5);
    EXPECT_TRUE(drops.empty());
    tower.TakeDamage(10, nullptr); // 90: 6 collectables, one more than before
    EXPECT_EQ(DropAmounts(), std::vector<int32_t>{1});
}

TEST_F(BreakableObjectTest, CellMultipliersScaleHealthAndAmountOnlyWhenAboveZero) {
    struct Case {
        float healthMultiplier;
        float amountMultiplier;
        float health;
        float amount;
    };
    // Zero and negative multipliers leave the kind's value as it is, and the two are judged
    // separately: the last case ignores -1 for the health yet halves the amount.
    for (const Case c : {Case{0, 0, 150, 10}, Case{2, 1.5f, 300, 15}, Case{-1, 0.5f, 150, 5}}) {
        SCOPED_TRACE(c.healthMultiplier);
        SceneObject* cellObject = SceneObject::Create("Cell");
        auto* cell = cellObject->AddComponent<GridCell>();
        // The lookup finds no neighbour, which lets the cell stand without a grid.
        cell->LinkNeighbours({0, 0}, [](Vector2Int) { return nullptr; });
        cell->maxHealthMultiplier = c.healthMultiplier;
        cell->collectableAmountMultiplier = c.amountMultiplier;
        SceneObject* object = SceneObject::Create("tower", &cellObject->transform());
        BreakableObject& tower = *game::AddBreakableObject(*object, Tower());
        // The multipliers reach the tower through this link; the getters below depend on it.
        cell->LinkSceneElement(tower);
        EXPECT_FLOAT_EQ(tower.GetMaxHealth(), c.health);
        EXPECT_FLOAT_EQ(tower.GetCollectableAmount(), c.amount);
        tower.SetTakenDamage(c.health);
        EXPECT_EQ(tower.collectableCount(), static_cast<int32_t>(c.amount));
    }
}

TEST_F(BreakableObjectTest, AFractionalAmountGivesUpToTheNextWholeCollectable) {
    // 12.5 collectables over 100 health: one per 8 damage, the thirteenth only past the health.
    BreakableKindDef kind = Tower();
    kind.maxHealth = 100;
    BreakableObject& tower = Make(kind);
    SceneObject* cellObject = SceneObject::Create("Cell");
    auto* cell = cellObject->AddComponent<GridCell>();
    cell->LinkNeighbours({0, 0}, [](Vector2Int) { return nullptr; });
    cell->collectableAmountMultiplier = 1.25f;
    // Linked after the tower has started, so the multiplier must also take effect on a running
    // object.
    cell->LinkSceneElement(tower);
    tower.SetTakenDamage(99);
    EXPECT_EQ(tower.collectableCount(), 12);
    // 104 is exactly 13 times 8. At 1000 the division would give 125, but the count stays at 12.5
    // rounded up.
    tower.SetTakenDamage(104);
    EXPECT_EQ(tower.collectableCount(), 13);
    tower.SetTakenDamage(1000);
    EXPECT_EQ(tower.collectableCount(), 13);
}

// --- The grid ---

struct BreakableInStageTest : BreakableObjectTest {
    game::StageSceneObjects built;

    BreakableInStageTest() {
        // The base fixture is complete by now, so the host and the probes exist before the stage
        // is built. The step afterwards starts the managers and breakables, as the tests use
        // GridManager::instance at once.
        built = game::test::BuildStageScene(host.engine().activeScene(), game::test::TwoRingStage(),
                                            game::test::SmallCatalog(), game::test::GridStageManagers());
        host.Step();
    }
};

TEST_F(BreakableInStageTest, DestroyingTwiceTellsTheGridOnce) {
    BreakableObject& house = *game::test::BreakableAt(built, {-3, 2});
    int destroyedEvents = 0;
    game::GridManager::instance->BreakableObjectDestroyedEvent.Subscribe([&](GridCell* cell) {
        EXPECT_EQ(cell, built.CellAt({-3, 2}));
        ++destroyedEvents;
    });
    house.DestroyBreakableObject();
    // The second call must change nothing: no further event, and the damage stays at health plus
    // one.
    house.DestroyBreakableObject();
    EXPECT_EQ(destroyedEvents, 1);
    EXPECT_FLOAT_EQ(house.takenDamageAmount, house.GetMaxHealth() + 1);
    // It stays in its cell, hidden, until the road takes the cell.
    EXPECT_EQ(built.CellAt({-3, 2})->GetCellElement(), &house);
}

TEST_F(BreakableInStageTest, CollectablesGoToTheRoadUnderTheHammerAndToNoneElsewhere) {
    GridCell& roadCell = *built.CellAt({-3, 1});
    // The cell is emptied first and the road linked only after a step has started it, so the cell
    // holds the road when the hammer strikes.
    roadCell.ChangeCellElement(nullptr); // the house there is taken by the road
    SceneObject* tile = SceneObject::Create("Road", &roadCell.transform());
    auto* road = tile->AddComponent<RoadElement>();
    host.Step();
    roadCell.LinkSceneElement(*road);

    SceneObject* hammer = SceneObject::Create("Hammer");
    // Off the middle of the cell and above it, to show that the road is found from the cell under
    // the hammer and not from an exact position.
    hammer->transform().SetPosition(roadCell.transform().position() + Vector3{0.3f, 0.4f, -0.2f});
    BreakableObject& house = *game::test::BreakableAt(built, {-3, 2});
    house.TakeDamage(10, &hammer->transform());
    // The hammer is now over a cell without a road, and the third hit has no hammer at all; both
    // drops must carry a null road.
    hammer->transform().SetPosition(built.CellAt({0, 0})->transform().position());
    house.TakeDamage(10, &hammer->transform());
    house.TakeDamage(10, nullptr);

    ASSERT_EQ(drops.size(), 3u);
    EXPECT_EQ(drops[0].road, road);
    EXPECT_EQ(drops[0].spawnPos, house.transform().position() + (Vector3{0, 0.5f, 0}));
    EXPECT_EQ(drops[1].road, nullptr);
    EXPECT_EQ(drops[2].road, nullptr);
}

// --- Flash, particle and models ---

TEST_F(BreakableObjectTest, AHitFlashesTheShownStageAndAStageChangePlaysTheBreakParticle) {
    BreakableObject& tower = Make(Tower());
    ASSERT_NE(tower.materialOverrider(), nullptr);
    EXPECT_EQ(&tower.materialOverrider()->sceneObject(), tower.parts[0].Get());

    // 10 damage stays below the first stage threshold of 37.5, so the hit flashes the model but
    // plays no break particle.
    tower.TakeDamage(10, nullptr);
    EXPECT_TRUE(tower.materialTween().IsActive());
    EXPECT_FALSE(tower.breakParticle()->isPlaying());
    host.Step(); // the flash starts lit and fades over a quarter second
    EXPECT_GT(tower.materialOverrider()->GetPulse(), 0.5f);
    host.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(tower.materialOverrider()->GetPulse(), 0);

    tower.TakeDamage(30, nullptr); // 40: stage 1
    EXPECT_TRUE(tower.breakParticle()->isPlaying());
    ASSERT_NE(tower.materialOverrider(), nullptr);
    // The overrider has moved on to the newly shown part; a flash on the old one would be
    // invisible.
    EXPECT_EQ(&tower.materialOverrider()->sceneObject(), tower.parts[1].Get());
    host.Step();
    EXPECT_GT(tower.materialOverrider()->GetPulse(), 0.5f);
}

TEST_F(BreakableObjectTest, ModelsTurnTowardsTheCentreAlongAGridAxis) {
    struct Case {
        Vector3 position;
        bool diagonal;
        Vector3 right;
    };
    const float d = std::sqrt(0.5f);
    // The model's right axis points away from the centre along the longer of x and z: (1,0,3)
    // gives +z. On a tie such as (2,0,2) x wins, unless diagonals are allowed, when the axis keeps
    // both parts at 0.7071.
    const Case cases[] = {
        {{3, 0, 0}, false, {1, 0, 0}},    {{-3, 0, 0}, false, {-1, 0, 0}}, {{1, 0, 3}, false, {0, 0, 1}},
        {{-1, 0, -3}, false, {0, 0, -1}}, {{2, 0, 2}, true, {d, 0, d}},    {{2, 0, 2}, false, {1, 0, 0}},
        {{-2, 0, 2}, false, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position.ToString());
        BreakableKindDef kind = Tower();
        kind.rotateTowardsCenter = true;
        kind.canRotateDiagonal = c.diagonal;
        const BreakableObject& tower = Make(kind, c.position);
        const Vector3 right = tower.model->right();
        EXPECT_NEAR(right.x, c.right.x, 1e-4f);
        EXPECT_NEAR(right.y, c.right.y, 1e-4f);
        EXPECT_NEAR(right.z, c.right.z, 1e-4f);
        EXPECT_NEAR(tower.model->up().y, 1, 1e-4f); // turned about the vertical only
    }
}

// Sixteen towers are made because one or two could share a turn by chance.
TEST_F(BreakableObjectTest, WithoutAnAngleRangeModelsTakeRandomQuarterTurns) {
    std::set<int> yaws;
    for (int i = 0; i < 16; ++i) {
        const float yaw = YawOf(Make(Tower()));
        const int quarter = static_cast<int>(std::lround(yaw / 90.0f));
        EXPECT_NEAR(yaw, quarter * 90.0f, 1e-3f);
        // A yaw just under 360 rounds to quarter 4, which is the same turn as quarter 0.
        yaws.insert(quarter % 4);
    }
    EXPECT_GT(yaws.size(), 1u);
}

TEST_F(BreakableObjectTest, StageChangesResetOrAddTheTurnAsTheStageAsks) {
    BreakableKindDef kind = Tower();
    kind.updateRotationOnPieceRemoval = true;
    // Equal limits pin the random angle to 30 degrees, so the yaw can be predicted.
    kind.minRandomAngle = 30;
    kind.maxRandomAngle = 30;
    BreakableObject& tower = Make(kind);
    EXPECT_NEAR(YawOf(tower), 0, 1e-3f); // stage 0 starts unturned
    tower.TakeDamage(40, nullptr);       // stage 1 adds its turn
    EXPECT_NEAR(YawOf(tower), 30, 1e-3f);
    tower.TakeDamage(40, nullptr); // stage 2 resets, then turns
    EXPECT_NEAR(YawOf(tower), 30, 1e-3f);
    // The damage goes 40, 80, 120, one stage further each time. Without the reset the turns would
    // add up to 60 and then 90.
    tower.TakeDamage(40, nullptr);
    EXPECT_NEAR(YawOf(tower), 30, 1e-3f);
}

} // namespace
