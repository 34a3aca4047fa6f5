/*
 * Drives buff claims through a headless host and checks their effect on a stat manager that sits
 * on the same scene object. A test claims a buff, steps simulated time and reads a stat for a base
 * of 10, so a multiplier of 2 reads as 20. The multiplier starts at 1; a running speed claim adds
 * 1 to it and a damage claim adds 2. A capacity claim switches a flag instead, and a car-part
 * claim raises an event and has no duration. Timed effects end by game time, so the host must be
 * stepped before one can be seen to end.
 */
#include "game/economy/BuffManager.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "engine/time/Time.h"
#include "game/economy/StatManager.h"

#include <gtest/gtest.h>

#include <functional>

#include <limits>

using namespace engine;
using game::BuffManager;
using game::StatManager;
using game::StatType;

namespace {

// Members initialise in declaration order: the host has to come first because the scene objects
// are created in its context, and both managers share one object.
struct BuffManagerTest : ::testing::Test {
    HeadlessHost host;
    SceneObject* managers = SceneObject::Create("Managers");
    BuffManager* buffs = managers->AddComponent<BuffManager>();
    StatManager* stats = managers->AddComponent<StatManager>();

    float Speed() const { return stats->GetStat(10, StatType::SpeedStat); }
    float Damage() const { return stats->GetStat(10, StatType::DamageStat); }
    float Income() const { return stats->GetStat(10, StatType::IncomeStat); }
};

struct TimedBuffCase {
    const char* name;
    std::function<void(BuffManager&, float)> claim;
    StatType type;
    float buffedStat; // of a base of 10
};

TEST_F(BuffManagerTest, EachTimedBuffChangesOnlyItsStatUntilItsGameTimeIsOver) {
    const std::vector<TimedBuffCase> cases{
        {"speed", [](BuffManager& b, float seconds) { b.OnSpeedClaimed(seconds); }, StatType::SpeedStat, 20},
        {"damage", [](BuffManager& b, float seconds) { b.OnDamageClaimed(seconds); }, StatType::DamageStat,
         30},
        {"income", [](BuffManager& b, float seconds) { b.OnIncomeClaimed(seconds); }, StatType::IncomeStat,
         30},
    };
    for (const TimedBuffCase& c : cases) {
        // The cases share one fixture, so a case has to run out before the next claim; otherwise
        // the check that the other stats stay at 10 would see the earlier buff.
        c.claim(*buffs, 2);
        host.Step();
        for (StatType type : {StatType::SpeedStat, StatType::DamageStat, StatType::IncomeStat}) {
            EXPECT_EQ(stats->GetStat(10, type), type == c.type ? c.buffedStat : 10)
                << c.name << " buff, stat " << static_cast<int>(type);
        }
        EXPECT_FALSE(stats->GetInfiniteMassStat()) << c.name;

        // One frame and 1.9 s stay short of the 2 s claimed; 0.2 s more goes past it.
        host.StepSeconds(1.9);
        EXPECT_EQ(stats->GetStat(10, c.type), c.buffedStat) << c.name << " still running";
        host.StepSeconds(0.2);
        EXPECT_EQ(stats->GetStat(10, c.type), 10) << c.name << " over";
    }
}

TEST_F(BuffManagerTest, CapacityBuffLiftsThePileLimitUntilItEnds) {
    buffs->OnMassClaimed(2);
    EXPECT_TRUE(stats->GetInfiniteMassStat());
    EXPECT_EQ(Speed(), 10);
    host.StepSeconds(1.9);
    EXPECT_TRUE(stats->GetInfiniteMassStat());
    host.StepSeconds(0.2);
    EXPECT_FALSE(stats->GetInfiniteMassStat());
    EXPECT_FALSE(buffs->isCapacityBuffActive);
}

TEST_F(BuffManagerTest, OverlappingMultiplierClaimsStackAndEachEndsOnItsOwn) {
    buffs->OnSpeedClaimed(2);
    buffs->OnDamageClaimed(2);
    host.StepSeconds(1);
    buffs->OnSpeedClaimed(2);
    buffs->OnDamageClaimed(2);
    host.Step();
    EXPECT_EQ(Speed(), 30);  // 1 + 1 + 1
    EXPECT_EQ(Damage(), 50); // 1 + 2 + 2

    host.StepSeconds(1.1); // the first claims are over, the second ones run on
    EXPECT_EQ(Speed(), 20);
    EXPECT_EQ(Damage(), 30);

    host.StepSeconds(1);
    EXPECT_EQ(Speed(), 10);
    EXPECT_EQ(Damage(), 10);
}

TEST_F(BuffManagerTest, BuffsCountScaledGameTime) {
    Time::SetTimeScale(0.5f);
    buffs->OnIncomeClaimed(1);
    host.StepSeconds(1.5); // 0.75 s of game time
    EXPECT_EQ(Income(), 30);
    // In all 2.2 s at half speed, which is 1.1 s of game time and past the 1 s claimed.
    host.StepSeconds(0.7);
    EXPECT_EQ(Income(), 10);

    Time::SetTimeScale(0);
    buffs->OnIncomeClaimed(1);
    host.StepSeconds(5);
    EXPECT_EQ(Income(), 30); // paused game time holds the buff
}

TEST_F(BuffManagerTest, CarPartClaimAddsItsPartsAtOnceAndStartsNoTimer) {
    int added = 0;
    buffs->carPartAddAmount = 3;
    // The handler refers to the local counter, so it is unsubscribed before the counter goes out
    // of scope. Three parts mean three calls, made before the claim returns.
    const engine::SubscriptionId id = buffs->CarPartBuffClaimedEvent.Subscribe([&added] { ++added; });

    buffs->OnCarPartClaimed();
    EXPECT_EQ(added, 3);
    host.StepSeconds(3);
    EXPECT_EQ(added, 3);
    buffs->CarPartBuffClaimedEvent.Unsubscribe(id);
    EXPECT_EQ(Speed(), 10);
    EXPECT_EQ(Damage(), 10);
    EXPECT_EQ(Income(), 10);
    EXPECT_FALSE(stats->GetInfiniteMassStat());
}

TEST_F(BuffManagerTest, CarPartClaimWithoutACarIsReportedAndHarmless) {
    LogCapture log;
    buffs->OnCarPartClaimed();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "BuffManager | a car-part buff was claimed"));
}

TEST_F(BuffManagerTest, DurationThatIsNoNumberEndsTheBuffOnTheNextFrame) {
    LogCapture log;
    // Neither value could be counted down to zero. The effect is still given at once, and both
    // buffs are over within two frames.
    buffs->OnSpeedClaimed(std::numeric_limits<float>::quiet_NaN());
    buffs->OnMassClaimed(std::numeric_limits<float>::infinity());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "BuffManager | buff duration"));
    EXPECT_EQ(Speed(), 20);
    host.StepFrames(2);
    EXPECT_EQ(Speed(), 10);
    EXPECT_FALSE(stats->GetInfiniteMassStat());
}

TEST_F(BuffManagerTest, OneShotDurationGivesTheEffectForAFrame) {
    buffs->OnDamageClaimed(0);
    EXPECT_EQ(Damage(), 30);
    host.StepFrames(2);
    EXPECT_EQ(Damage(), 10);
}

} // namespace
