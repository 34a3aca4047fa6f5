/*
 * Checks how a stat is worked out from a base value and the multipliers of the buff manager, and
 * that the plain base comes back when no buff manager exists. The fixture creates only the stat
 * manager; tests add a buff manager later or destroy it again, so the stat manager has to cope
 * with one that comes and goes.
 */
#include "game/economy/StatManager.h"
#include "engine/backend/HeadlessHost.h"
#include "game/economy/BuffManager.h"

#include <gtest/gtest.h>

using namespace engine;
using game::BuffManager;
using game::StatManager;
using game::StatType;

namespace {

struct StatManagerTest : ::testing::Test {
    // Declared before the stat manager because members are initialised in this order and creating
    // a scene object needs a running host.
    HeadlessHost host;
    StatManager* stats = SceneObject::Create("StatManager")->AddComponent<StatManager>();
};

TEST_F(StatManagerTest, WithoutBuffsEveryStatIsItsBaseValue) {
    // The cast 7 is none of the three named stats; such a type must also hand back the base.
    const std::vector<StatType> types{StatType::SpeedStat, StatType::DamageStat, StatType::IncomeStat,
                                      static_cast<StatType>(7)};
    const std::vector<float> bases{0.0f, 1.0f, 243.0f, -2.5f};

    // A scene with no buff manager at all, then one whose buffs are idle.
    for (int withBuffManager = 0; withBuffManager < 2; ++withBuffManager) {
        if (withBuffManager == 1) {
            SceneObject::Create("BuffManager")->AddComponent<BuffManager>();
        }
        for (StatType type : types) {
            for (float base : bases) {
                EXPECT_EQ(stats->GetStat(base, type), base)
                    << "type " << static_cast<int>(type) << ", buff manager " << withBuffManager;
            }
        }
        EXPECT_FALSE(stats->GetInfiniteMassStat());
    }
}

TEST_F(StatManagerTest, EachStatReadsOnlyItsOwnMultiplier) {
    auto* buffs = SceneObject::Create("BuffManager")->AddComponent<BuffManager>();
    // Three different multipliers, so that a mix-up would show: 3 becomes 6, 15 or 21 depending on
    // which one is read.
    buffs->carSpeedBuffMultiplier = 2;
    buffs->damageBuffMultiplier = 5;
    buffs->incomeBuffMuliplier = 7;
    buffs->isCapacityBuffActive = true;

    EXPECT_EQ(stats->GetStat(3, StatType::SpeedStat), 6);
    EXPECT_EQ(stats->GetStat(3, StatType::DamageStat), 15);
    EXPECT_EQ(stats->GetStat(3, StatType::IncomeStat), 21);
    EXPECT_EQ(stats->GetStat(3, static_cast<StatType>(-1)), 3);
    EXPECT_TRUE(stats->GetInfiniteMassStat());
}

TEST_F(StatManagerTest, StatsFallBackToBaseOnceTheBuffManagerIsGone) {
    auto* buffs = SceneObject::Create("BuffManager")->AddComponent<BuffManager>();
    buffs->OnDamageClaimed(100);
    buffs->OnMassClaimed(100);
    // The claim triples damage, 2 to 6. Without this check the fallback below could pass with no
    // buff ever applied.
    ASSERT_EQ(stats->GetStat(2, StatType::DamageStat), 6);

    Destroy(&buffs->sceneObject()); // the scene that held it is left
    // A frame has to run for the destruction to take effect before the stats are read again.
    host.Step();
    EXPECT_EQ(stats->GetStat(2, StatType::DamageStat), 2);
    EXPECT_FALSE(stats->GetInfiniteMassStat());

    // The next scene's manager starts clean.
    SceneObject::Create("BuffManager")->AddComponent<BuffManager>();
    EXPECT_EQ(stats->GetStat(2, StatType::DamageStat), 2);
    EXPECT_FALSE(stats->GetInfiniteMassStat());
}

} // namespace
